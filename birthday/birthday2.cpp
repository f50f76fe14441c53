// birthday2: answers with a constant, whatever the input; it reads nothing.
// Differs from birthday1: always writes "Not the same" and a line feed.
#include "console.hpp"

constexpr io::about usage{
    "answers with a constant and reads nothing. Differs from birthday1: always writes "
    "\"Not the same\" and a line feed.",
    "",
    "birthday1, birthday2, birthday3",
};

int main(int argc, char** argv) {
    io::console io(argc, argv, SOLVERS_PROGRAM, usage);
    io.put("Not the same\n");
}
