// gridcount: reads two integers x and y and writes (x - 1) * (y - 1) + 1 and a line end.
// The count is exact for every pair of 32-bit integers: |x - 1|, |y - 1| <= 2^31 + 1, so the
// product stays below 2^62 + 2^32 + 2 and 64 bits hold it.  O(1) time and memory.
#include "console.hpp"

constexpr io::about usage{
    "reads two integers x and y and writes (x - 1) * (y - 1) + 1.",
    "two integers x y",
    "gridcount",
};

int main(int argc, char** argv) {
    io::console io(argc, argv, SOLVERS_PROGRAM, usage);
    std::int64_t x = io.i32("integer x");
    std::int64_t y = io.i32("integer y");
    io.put((x - 1) * (y - 1) + 1);
    io.put('\n');
}
