// birthday1: reads four integers x1 x2 x3 x4 and writes "Same birthday!" exactly when
// x3 - x1 is 13, else "Not the same", with no line end.  x2 and x4 are read but never matter.
// The difference is taken in 64 bits, so it is exact for every 32-bit input.  O(1).
#include "console.hpp"

constexpr io::about usage{
    "reads four integers and writes \"Same birthday!\" when the third minus the first "
    "is 13, else \"Not the same\".",
    "four integers",
    "birthday1, birthday2, birthday3",
};

int main(int argc, char** argv) {
    io::console io(argc, argv, SOLVERS_PROGRAM, usage);
    std::int64_t x1 = io.i32("integer 1");
    io.i32("integer 2");
    std::int64_t x3 = io.i32("integer 3");
    io.i32("integer 4");
    io.put(x3 - x1 == 13 ? "Same birthday!" : "Not the same");
}
