// The command line of a solver.  No argument changes what a solver computes: "--help" alone
// writes the usage text made from the solver's `about` and "--version" alone the name and
// version, both to standard output with status 0; anything else is a usage error, one line on
// standard error and status 2.  Either way the run ends before any input is read.
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>

#include "detail/output.hpp"
#include "detail/report.hpp"
#include "detail/system.hpp"

#ifndef SOLVERS_VERSION
#define SOLVERS_VERSION "unknown"
#endif
// Where the README is once installed (set by the build).
#ifndef SOLVERS_README
#define SOLVERS_README "README.md"
#endif

namespace io {

// What "--help" says of a program: what it answers (the text after "NAME: "), the tokens it
// reads (empty for a program that reads nothing) and the README section that describes it.
struct about {
    std::string_view answers, reads, section;
};

namespace detail {

// The words of `paragraph` in lines of at most 80 bytes where the words allow, each line
// ended; a line end in it counts as a blank, and the blanks between two words on a line are
// kept as they are.
inline std::string wrapped(std::string_view paragraph) {
    constexpr std::size_t width = 80;
    std::string text, word;
    std::size_t line = 0, gap = 0;
    auto place_word = [&] {
        if (line > 0 && line + gap + word.size() > width) {
            text += '\n';
            line = 0;
        } else if (line > 0) {
            text.append(gap, ' ');
            line += gap;
        }
        text += word;
        line += word.size();
        word.clear();
        gap = 0;
    };
    for (char c : paragraph) {
        if (c != ' ' && c != '\n') {
            word += c;
            continue;
        }
        if (!word.empty()) place_word();
        ++gap;
    }
    if (!word.empty()) place_word();
    return text + '\n';
}

// The usage text, each paragraph wrapped to 80 columns.
inline std::string help(std::string_view program, const about& said) {
    std::string p(program);
    std::string text = "Usage: " + p + (said.reads.empty() ? "\n" : " < INPUT\n");
    text += wrapped(p + ": " + std::string(said.answers));
    if (!said.reads.empty())
        text += wrapped("Input on standard input, as whitespace-separated tokens: " + std::string(said.reads) + ".");
    text += "Options: --help (this text), --version.\n";
    text += wrapped("Details: the README, section \"" + std::string(said.section) + "\".");
    text += "The README is installed as " SOLVERS_README ".\n";
    return text;
}

[[noreturn]] inline void answer(std::string_view program, const std::string& text) {
    write_output(program, text.data(), text.size());
    std::_Exit(0);
}

// Returns when there is no argument; otherwise answers or refuses as above and ends the run.
inline void take_arguments(int argc, char** argv, std::string_view program, const about& said) {
    if (argc < 2) return;
    std::string_view a = argv[1];
    if (argc == 2 && a == "--help") answer(program, help(program, said));
    if (argc == 2 && a == "--version") answer(program, std::string(program) + " " SOLVERS_VERSION "\n");
    // The first argument that cannot stand where it is.
    if (argc > 2 && (a == "--help" || a == "--version")) a = argv[2];
    // Quoted as a token is, and cut so that the line fits 80 columns (for a program's name of
    // up to 29 bytes; a longer one leaves the argument 16).
    constexpr std::string_view before = ": unexpected argument ", after = " (see --help)\n";
    std::size_t around = program.size() + before.size() + after.size() - 1;
    std::string m = std::string(program) + std::string(before);
    report::quote(m, a, around <= 64 ? 80 - around : 16);
    m += after;
    sys::write_all(sys::stream::error, m.data(), m.size());
    std::_Exit(2);
}

}  // namespace detail
}  // namespace io
