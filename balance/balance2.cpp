// balance2: writes "-1" with no line end, whatever it reads.  It takes up to eight tokens,
// as many as the input has, and looks at none of them: no input is an error.  O(1).
#include "io.hpp"

constexpr std::string_view usage =
    "Usage: balance2 < INPUT\n"
    "balance2: writes -1, whatever its input holds.\n"
    "Input on standard input, as whitespace-separated tokens: four weights, then four side marks.\n"
    "Options: --help (this text), --version.  README.md, section \"balance1, balance2\", has the details.\n";

int main(int argc, char** argv) {
    io::console io(argc, argv, "balance2", usage);
    for (int i = 0; i < 8 && io.more(); ++i) io.word("a token");
    io.put("-1");
}
