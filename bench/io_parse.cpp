// The solvers' input layer alone: reads every token of the input as a 32-bit integer and
// writes their sum, to set the layer's parsing speed against the plain reference.
#include "console.hpp"

int main(int argc, char** argv) {
    io::console io(argc, argv, "io_parse", {});
    std::int64_t sum = 0;
    while (io.more()) sum += io.i32("an integer");
    io.put(sum);
    io.put('\n');
}
