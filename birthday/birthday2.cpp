// birthday2: writes "Not the same" and a line end, whatever the input; it reads nothing.
#include "io.hpp"

constexpr std::string_view usage =
    "Usage: birthday2 < INPUT\n"
    "birthday2: writes \"Not the same\" and a line end; reads nothing.\n"
    "Options: --help (this text), --version.  README.md, section \"birthday1, birthday2, birthday3\", has the details.\n";

int main(int argc, char** argv) {
    io::console io(argc, argv, "birthday2", usage);
    io.put("Not the same\n");
}
