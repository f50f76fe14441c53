// balance2: writes "-1" with no line end, whatever it reads.
// Differs from balance1: always writes -1, and looks at none of its eight tokens.  It reads up to
// eight tokens, as many as the input has, and keeps none of them, so nothing it meets is an
// error: a closed or unreadable standard input (a directory, say) ends the reading as the end of
// the input does, and a token of any length costs no memory.  The reading stops at the first byte
// of the eighth token, so eight tokens sent through a pipe left open are answered at once.
// O(1) memory; time linear in the bytes read.
#include "console.hpp"

constexpr io::about usage{
    "reads the weights and marks of balance1 but answers with a constant. Differs from "
    "balance1: always writes -1, and looks at none of its eight tokens.",
    "four weights, then four side marks",
    "balance1, balance2",
};

int main(int argc, char** argv) {
    io::console io(argc, argv, SOLVERS_PROGRAM, usage);
    io.skim(8);
    io.put("-1");
}
