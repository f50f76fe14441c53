// The console that every solver reads and writes through: strict tokens from standard input,
// buffered answers to standard output, and one way to end a run that cannot go on.
//
// A token is a maximal run of bytes other than the C-locale blanks (space, \t, \n, \v, \f,
// \r); an integer token is an optional '+' or '-' and decimal digits, nothing else, and it
// must fit its range exactly.  Answers written before a read reach standard output before the
// solver waits for more input.
//
// Input outside a solver's domain ends the run through expected() or fail(): pending output
// first, then one line "PROGRAM: line L, column C: ..." on standard error, exit status 1.  A
// failed allocation ends the same way, at any point of the run: the console installs a
// process-wide new-handler before it allocates anything, and a static pointer to itself for
// that handler, so there is one console per process.
//
// Cost: O(1) amortised per input byte.  Memory: the output buffer and the scanner's
// (output.hpp, scanner.hpp) and the longest word; an integer takes O(1) memory however long
// its token is.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>

#include "digits.hpp"
#include "output.hpp"
#include "report.hpp"
#include "scanner.hpp"
#include "system.hpp"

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

// What a token was expected to be, for a message: a fixed text, or a callable that builds it
// (called only when there is a message to write, so that a table's reader can name the cell
// without building its name for every cell it reads).
template <class What>
std::string describe(const What& what) {
    if constexpr (std::is_invocable_v<const What&>) return std::string(what());
    else return std::string(std::string_view(what));
}

class console {
public:
    // `program` is the name the solver is installed as (SOLVERS_PROGRAM, set by the build).
    // Turns the signals of a limit into failed writes (sys::ignore_limit_signals()), handles the
    // command line (see arguments()), then sets up the buffers.
    console(int argc, char** argv, const char* program, const about& said)
        : memory_watch((sys::ignore_limit_signals(), program)),
          prog((arguments(argc, argv, program, said), program)),
          out(prog),
          in(prog, out) {
        active = this;
    }
    ~console() { active = nullptr; }  // what is left of the output is written by its own destructor
    console(const console&) = delete;
    console& operator=(const console&) = delete;

    // ---- Tokens ----

    // Whether another token follows (reading on as far as that takes).
    bool more() { return in.more(); }

    // The next token; `what` names it in the message when the input has ended.  The view
    // points into the input buffer, followed there by at least 16 readable bytes, and stays
    // valid until the buffer moves, which it does only when reading reaches its end.
    template <class What>
    std::string_view word(const What& what) {
        if (std::string_view t; in.peek(t)) return in.take(t);
        if (!in.next_word()) expected(what);
        return in.last();
    }

    // Has `keep` called just before the input buffer moves, while the views of the words read
    // so far are still valid, so that a caller holding them can copy them out; an empty one
    // stops that.
    void before_move(std::function<void()> keep) { in.before_move(std::move(keep)); }

    // Whether the next token is `w`; `what` names it as for word().  A token and a `w` of up to
    // 8 bytes are compared as one 8-byte load, with no branch on the token's bytes or length, so
    // that a random mix of words costs no mispredicted branch: 20 % less time on "select,
    // 6*10^6 random, 10^6 names" than with word() and a compare.
    template <class What>
    bool word_is(std::string_view w, const What& what) {
        std::string_view t;
        if (w.size() > 8 || !in.peek(t)) return word(what) == w;
        in.take(t);
        std::uint64_t bytes, pattern = 0, mask = 0;
        std::memcpy(&bytes, t.data(), 8);  // the padding behind the input keeps this in the buffer
        std::memcpy(&pattern, w.data(), w.size());
        std::memset(&mask, 0xFF, w.size());
        return (t.size() == w.size()) & ((bytes & mask) == pattern);
    }

    // ---- Integers ----

    // The next token as an integer in [lo, hi]; anything else ends the run with a message
    // naming `what` and, when the token is an integer out of range, the range.  A token of up
    // to `quick` digits (1 or 2) takes a quicker test; see digits::plain_integer().
    template <std::size_t quick = 1, class What>
    std::int64_t integer(std::int64_t lo, std::int64_t hi, const What& what) {
        if (std::int64_t v; short_integer<quick>(lo, hi, v)) return v;
        return integer_slow(lo, hi, what);
    }
    template <class What>
    std::int32_t i32(const What& what) {
        return static_cast<std::int32_t>(
            integer(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), what));
    }
    // As i32(), for a field that holds one or two digits at random.
    template <class What>
    std::int32_t small_i32(const What& what) {
        return static_cast<std::int32_t>(
            integer<2>(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), what));
    }
    template <class What>
    std::int64_t i64(const What& what) {
        return integer(std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(), what);
    }

    // ---- Output ----

    template <class T>
    void put(const T& v) {
        out.put(v);
    }
    void flush() { out.flush(); }

    // ---- Ending the run ----

    // "PROGRAM: line L, column C: expected WHAT, found "TOKEN"" about the last token read, or
    // "PROGRAM: line L: expected WHAT, found end of input" when there was none.
    template <class What>
    [[noreturn]] void expected(const What& what) {
        std::string m = "expected ";
        m += describe(what);
        m += ", found ";
        if (in.out_of_tokens()) m += "end of input";
        else report::quote(m, in.last());
        fail(m);
    }

    template <class What>
    [[noreturn]] void range_error(std::int64_t lo, std::int64_t hi, const What& what) {
        expected(describe(what) + " from " + std::to_string(lo) + " to " + std::to_string(hi));
    }

    // A word as messages show it: quoted, escaped and cut as a token in "found ..." is.
    static std::string quoted(std::string_view t) {
        std::string m;
        report::quote(m, t);
        return m;
    }

    // "PROGRAM: line L, column C: MESSAGE" about the last token read (without the column once
    // the input has ended).
    [[noreturn]] void fail(std::string_view message) { fail_at(message, !in.out_of_tokens()); }

private:
    // No argument changes what a solver computes.  "--help" alone writes the usage text made
    // from `said` and "--version" alone the name and version, both to standard output with
    // status 0; anything else is a usage error: one line on standard error and status 2, before
    // any input is read.
    static void arguments(int argc, char** argv, std::string_view program, const about& said) {
        if (argc < 2) return;
        std::string_view a = argv[1];
        if (argc == 2 && a == "--help") answer(program, help(program, said));
        if (argc == 2 && a == "--version") answer(program, std::string(program) + " " SOLVERS_VERSION "\n");
        // The first argument that cannot stand where it is.
        if (argc > 2 && (a == "--help" || a == "--version")) a = argv[2];
        // Quoted as a token is, and cut so that the line fits 80 columns (for a program's name
        // of up to 29 bytes; a longer one leaves the argument 16).
        constexpr std::string_view before = ": unexpected argument ", after = " (see --help)\n";
        std::size_t around = program.size() + before.size() + after.size() - 1;
        std::string m = std::string(program) + std::string(before);
        report::quote(m, a, around <= 64 ? 80 - around : 16);
        m += after;
        sys::write_all(sys::stream::error, m.data(), m.size());
        std::_Exit(2);
    }

    [[noreturn]] static void answer(std::string_view program, const std::string& text) {
        write_output(program, text.data(), text.size());
        std::_Exit(0);
    }

    // The usage text, each paragraph wrapped to 80 columns.
    static std::string help(std::string_view program, const about& said) {
        std::string p(program);
        std::string text = "Usage: " + p + (said.reads.empty() ? "\n" : " < INPUT\n");
        text += wrapped(p + ": " + std::string(said.answers));
        if (!said.reads.empty())
            text +=
                wrapped("Input on standard input, as whitespace-separated tokens: " + std::string(said.reads) + ".");
        text += "Options: --help (this text), --version.\n";
        text += wrapped("Details: the README, section \"" + std::string(said.section) + "\".");
        text += "The README is installed as " SOLVERS_README ".\n";
        return text;
    }
    // The words of `paragraph` in lines of at most 80 bytes where the words allow, each line
    // ended; a line end in it counts as a blank, and the blanks between two words on a line are
    // kept as they are.
    static std::string wrapped(std::string_view paragraph) {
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

    // A plain integer token in [lo, hi], wholly in the buffer: takes it into v.  Anything else
    // is left to integer_slow(), which reads it again and says what is wrong.
    template <std::size_t quick>
    bool short_integer(std::int64_t lo, std::int64_t hi, std::int64_t& v) {
        std::string_view t;
        if (!in.peek(t) || !digits::plain_integer<quick>(t, v) || v < lo || v > hi) return false;
        in.take(t);
        return true;
    }

    template <class What>
    [[gnu::noinline]] std::int64_t integer_slow(std::int64_t lo, std::int64_t hi, const What& what) {
        std::int64_t v = 0;
        switch (in.next_integer(v)) {
        case integer_read::value:
            if (v >= lo && v <= hi) return v;
            [[fallthrough]];
        case integer_read::too_big:
            range_error(lo, hi, what);
        case integer_read::malformed:
        case integer_read::end_of_input:
            break;
        }
        expected(what);
    }

    // Allocates nothing: the new-handler calls it when memory has run out.
    [[noreturn]] void fail_at(std::string_view message, bool at_token) {
        out.flush();
        report::error_line m;
        m << prog << ": line " << (in.out_of_tokens() ? in.last_line() : in.place().line);
        if (at_token) m << ", column " << in.place().column;
        m << ": " << message;
        m.end();
    }

    // Installs the new-handler, first of all: until the console is set up, a failed
    // allocation is reported at line 1, where the input then stands.
    struct out_of_memory {
        explicit out_of_memory(const char* program) {
            name = program;
            std::set_new_handler(handler);
        }
        static void handler() {
            constexpr std::string_view message = "not enough memory for the input";
            if (active) active->fail_at(message, false);
            report::error_line m;
            m << name << ": line 1: " << message;
            m.end();
        }
        inline static const char* name = "";
    };

    inline static console* active = nullptr;

    out_of_memory memory_watch;
    std::string_view prog;
    output out;
    scanner in;
};

}  // namespace io
