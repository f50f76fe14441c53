// balance2: writes "-1" with no line end, whatever it reads.  It reads up to eight tokens, as
// many as the input has, and neither looks at nor keeps any of them, so nothing it meets is an
// error: a closed or unreadable standard input (a directory, say) ends the reading as the end of
// the input does, and a token of any length costs no memory.  The reading stops at the first byte
// of the eighth token, so eight tokens sent through a pipe left open are answered at once.
// O(1) memory; time linear in the bytes read.
#include "console.hpp"

constexpr io::about usage{
    "writes -1, whatever its input holds.",
    "four weights, then four side marks",
    "balance1, balance2",
};

int main(int argc, char** argv) {
    io::console io(argc, argv, SOLVERS_PROGRAM, usage);
    io.skim(8);
    io.put("-1");
}
