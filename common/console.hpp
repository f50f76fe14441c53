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
// failed allocation ends the same way, at any point of the run (see out_of_memory), so there is
// one console per process.  The command line is handled first (detail/arguments.hpp).
//
// Cost: O(1) amortised per input byte.  Memory: the output buffer and the scanner's
// (detail/output.hpp, detail/scanner.hpp) and the longest word; an integer takes O(1) memory
// however long its token is.
//
// Byte order: word_is() compares 8 bytes of a token with a pattern and a mask built byte by
// byte, each byte where the load puts that byte of the token, so that they agree on either order.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>

#include "cpu.hpp"
#include "detail/arguments.hpp"
#include "detail/digits.hpp"
#include "detail/output.hpp"
#include "detail/report.hpp"
#include "detail/scanner.hpp"
#include "detail/slack.hpp"
#include "detail/system.hpp"

namespace io {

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
    console(int argc, char** argv, const char* program, const about& said)
        : start(argc, argv, program, said), prog(program), out(prog), in(prog, out) {
        out_of_memory::reporter = this;
    }
    ~console() { out_of_memory::reporter = nullptr; }  // the output's own destructor writes what is left
    console(const console&) = delete;
    console& operator=(const console&) = delete;

    // ---- Tokens ----

    // Whether another token follows (reading on as far as that takes).
    bool more() { return in.more(); }

    // The next token; `what` names it in the message when the input has ended.  The view
    // points into the input buffer, with the slack (detail/slack.hpp) around it there, and
    // stays valid until the buffer moves, which it does only when reading reaches its end (see
    // input_watch).
    template <class What>
    std::string_view word(const What& what) {
        if (std::string_view t; in.peek(t)) return in.take(t);
        if (!in.next_word()) expected(what);
        return in.last();
    }

    // Reads past up to `count` tokens, looking at none of them and keeping none: a token of any
    // length costs no memory, and a failed read ends the reading as the end of the input does
    // (from then on) rather than the run.  The reading stops at the first byte of the last of them, so that
    // they are answered at once when they come through a pipe left open.
    void skim(std::size_t count) { in.skim(count); }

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
        static_assert(slack >= 8);
        std::memcpy(&bytes, t.data(), 8);  // the slack behind the word keeps this in the buffer
        // The pattern and the mask are built in registers, each byte of `w` where the load puts
        // that byte of the token.  Copied into memory, they were narrower stores that the 8-byte
        // loads of them had to wait for (a failed store forwarding, on each word): 4 % less
        // processor time this way on "select, 1.2*10^7 random, 2*10^6 names".
        for (std::size_t i = 0; i < w.size(); ++i) {
            unsigned at = 8 * static_cast<unsigned>(std::endian::native == std::endian::big ? 7 - i : i);
            pattern |= std::uint64_t{static_cast<unsigned char>(w[i])} << at;
            mask |= std::uint64_t{0xFF} << at;
        }
        return (t.size() == w.size()) & ((bytes & mask) == pattern);
    }

    // The bytes that standard input holds when it is a regular file, which bound the tokens
    // still to come (a reader may size its tables by them); 0 when nothing bounds them (a pipe,
    // a terminal).
    static std::uint64_t input_bound() { return detail::sys::input_size(); }

    // ---- Integers ----

    // The next token as an integer in [lo, hi]; anything else ends the run with a message
    // naming `what` and, when the token is an integer out of range, the range.  A token of up
    // to `quick` digits (1 or 2) takes a quicker test; see detail::digits::plain_integer().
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

    // ---- Ending the run ----

    // "PROGRAM: line L, column C: expected WHAT, found "TOKEN"" about the last token read, or
    // "PROGRAM: line L: expected WHAT, found end of input" when there was none.
    template <class What>
    [[noreturn]] void expected(const What& what) {
        std::string m = "expected ";
        m += describe(what);
        m += ", found ";
        if (in.out_of_tokens()) m += "end of input";
        else detail::report::quote(m, in.last());
        fail(m);
    }

    template <class What>
    [[noreturn]] void range_error(std::int64_t lo, std::int64_t hi, const What& what) {
        expected(describe(what) + " from " + std::to_string(lo) + " to " + std::to_string(hi));
    }

    // A word as messages show it: quoted, escaped and cut as a token in "found ..." is.
    static std::string quoted(std::string_view t) {
        std::string m;
        detail::report::quote(m, t);
        return m;
    }

    // "PROGRAM: line L, column C: MESSAGE" about the last token read (without the column once
    // the input has ended).
    [[noreturn]] void fail(std::string_view message) { fail_at(message, !in.out_of_tokens()); }

private:
    template <class Owner>
    friend class input_watch;

    // A plain integer token in [lo, hi], wholly in the buffer: takes it into v.  Anything else
    // is left to integer_slow(), which reads it again and says what is wrong.
    template <std::size_t quick>
    bool short_integer(std::int64_t lo, std::int64_t hi, std::int64_t& v) {
        std::string_view t;
        if (!in.peek(t) || !detail::digits::plain_integer<quick>(t, v) || v < lo || v > hi) return false;
        in.take(t);
        return true;
    }

    template <class What>
    SOLVERS_NOINLINE std::int64_t integer_slow(std::int64_t lo, std::int64_t hi, const What& what) {
        std::int64_t v = 0;
        switch (in.next_integer(v)) {
        case detail::integer_read::value:
            if (v >= lo && v <= hi) return v;
            [[fallthrough]];
        case detail::integer_read::too_big:
            range_error(lo, hi, what);
        case detail::integer_read::malformed:
        case detail::integer_read::end_of_input:
            break;
        }
        expected(what);
    }

    // Allocates nothing: the new-handler calls it when memory has run out.
    [[noreturn]] void fail_at(std::string_view message, bool at_token) {
        out.flush();
        detail::report::error_line m;
        m << prog << ": line " << (in.out_of_tokens() ? in.last_line() : in.place().line);
        if (at_token) m << ", column " << in.place().column;
        m << ": " << message;
        m.end();
    }

    // What is done before the buffers are set up, in this order: the signals of a limit turn
    // into failed writes (sys::ignore_limit_signals()), before anything is written; the
    // new-handler is installed, before anything is allocated; then the command line.
    struct before_buffers {
        before_buffers(int argc, char** argv, const char* program, const about& said) {
            detail::sys::ignore_limit_signals();
            out_of_memory::program = program;
            std::set_new_handler(out_of_memory::handler);
            detail::take_arguments(argc, argv, program, said);
        }
    };

    // The new-handler, which takes no argument: it reaches the console that is alive through
    // `reporter` (set and cleared by the console itself), and before there is one reports at
    // line 1, where the input then stands.
    struct out_of_memory {
        static void handler() {
            constexpr std::string_view message = "not enough memory for the input";
            if (reporter) reporter->fail_at(message, false);
            detail::report::error_line m;
            m << program << ": line 1: " << message;
            m.end();
        }
        inline static const char* program = "";
        inline static console* reporter = nullptr;
    };

    before_buffers start;
    std::string_view prog;
    detail::output out;
    detail::scanner in;
};

// While it lives, owner.*keep() is called just before the input buffer moves, while the views
// of the words read so far are still valid, so that an owner that holds such views across
// reads can copy out those it still needs.  One at a time; it must not outlive the console.
template <class Owner>
class input_watch {
public:
    input_watch(console& io, Owner& owner, void (Owner::*keep)()) : in(io.in), who(owner), call(keep) {
        in.set_move_hook({[](void* w) { static_cast<input_watch*>(w)->fire(); }, this});
    }
    ~input_watch() { in.set_move_hook({}); }
    input_watch(const input_watch&) = delete;
    input_watch& operator=(const input_watch&) = delete;

private:
    void fire() { (who.*call)(); }
    detail::scanner& in;
    Owner& who;
    void (Owner::*call)();
};

}  // namespace io
