// birthday2: writes "Not the same" and a line end, whatever the input; it reads nothing.
#include "console.hpp"

constexpr io::about usage{
    "writes \"Not the same\" and a line end; reads nothing.",
    "",
    "birthday1, birthday2, birthday3",
};

int main(int argc, char** argv) {
    io::console io(argc, argv, SOLVERS_PROGRAM, usage);
    io.put("Not the same\n");
}
