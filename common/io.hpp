// Strict token input and buffered output for the solvers: the one piece of code they share.
//
// Input is read from standard input with read(2) in large chunks.  A token is a maximal run of
// bytes other than the C-locale blanks (space, \t, \n, \v, \f, \r); an integer token is an
// optional '+' or '-' and decimal digits, nothing else, and it must fit its range exactly.
// Before every read(2) the pending output is written, so an answer already computed never
// waits behind input that has not arrived yet.
//
// Input outside a solver's domain ends the run through expected() or fail(): pending output
// first, then one line "PROGRAM: line L: ..." on standard error, exit status 1.  A failed
// allocation ends the same way, through the new-handler.
//
// Cost: O(1) amortised per input byte; memory is the two buffers (1 MiB each, touched only as
// far as used) plus the longest token.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <concepts>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>

namespace io {

#ifndef SOLVERS_VERSION
#define SOLVERS_VERSION "unknown"
#endif

// No argument changes what a solver computes.  "--help" writes `usage` and "--version" the
// name and version, both to standard output with status 0; any other argument is a usage
// error: one line on standard error and status 2, before any input is read.
inline void arguments(int argc, char** argv, const char* program, std::string_view usage) {
    if (argc < 2) return;
    std::string_view a = argv[1];
    std::string text;
    int status = 0;
    if (a == "--help") {
        text = usage;
    } else if (a == "--version") {
        text = std::string(program) + " " SOLVERS_VERSION "\n";
    } else {
        text = std::string(program) + ": unexpected argument \"" + std::string(a) +
               "\" (the input is read from standard input; see --help)\n";
        status = 2;
    }
    int fd = status == 0 ? 1 : 2;
    for (std::size_t done = 0; done < text.size();) {
        ssize_t w = ::write(fd, text.data() + done, text.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) std::_Exit(1);
        done += static_cast<std::size_t>(w);
    }
    std::_Exit(status);
}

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
    // Handles the command line first (arguments(), below), then sets up the buffers.
    console(int argc, char** argv, const char* program, std::string_view usage)
        : prog((arguments(argc, argv, program, usage), program)), in(std::make_unique_for_overwrite<char[]>(chunk + 1)),
          out(std::make_unique_for_overwrite<char[]>(chunk)) {
        in[0] = ' ';
        active = this;
        std::set_new_handler([] { active->fail_at("not enough memory for the input", false); });
    }
    ~console() { flush(); }
    console(const console&) = delete;
    console& operator=(const console&) = delete;

    // Whether another token follows (reading on as far as that takes).
    bool more() { return skip_blanks(); }

    // The next token; `what` names it in the message when the input has ended.  The view
    // stays valid until the next read.
    template <class What>
    std::string_view word(const What& what) {
        if (!next()) expected(what);
        return last;
    }

    // The next token as an integer in [lo, hi]; anything else ends the run with a message
    // naming `what` and, when the token is an integer out of range, the range.
    template <class What>
    std::int64_t integer(std::int64_t lo, std::int64_t hi, const What& what) {
        // Fast path, on local copies of the cursor: up to 18 digits straight from the buffer (no
        // overflow is possible), ended by a blank that is really in the input.  Everything
        // else, refills included, goes the general way.
        const char* b = in.get();
        const char* s = b + pos;
        std::uint64_t at = line;
        while (is_blank(*s) && s != b + len) at += *s++ == '\n';
        const char* p = s + (*s == '-' || *s == '+');
        const char* digits = p;
        std::uint64_t m = 0;
        for (unsigned d; (d = static_cast<unsigned char>(*p) - unsigned{'0'}) <= 9; ++p) m = m * 10 + d;
        if (p != digits && p - digits <= 18 && is_blank(*p) && p != b + len) {
            line = token_line = at;
            pos = static_cast<std::size_t>(p - b);
            last = std::string_view(s, static_cast<std::size_t>(p - s));
            auto v = static_cast<std::int64_t>(m);
            if (*s == '-') v = -v;
            if (v >= lo && v <= hi) return v;
            range_error(lo, hi, what);
        }
        return integer_slow(lo, hi, what);
    }
    template <class What>
    std::int32_t i32(const What& what) {
        return static_cast<std::int32_t>(
            integer(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), what));
    }
    template <class What>
    std::int64_t i64(const What& what) {
        return integer(std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(), what);
    }

    // "PROGRAM: line L, column C: expected WHAT, found "TOKEN"" about the last token read, or
    // "PROGRAM: line L: expected WHAT, found end of input" when there was none.
    template <class What>
    [[noreturn]] void expected(const What& what) {
        std::string m = "expected ";
        m += describe(what);
        m += ", found ";
        if (ended) m += "end of input";
        else quote(m, last);
        fail_at(m, !ended);
    }

    template <class What>
    [[noreturn]] void range_error(std::int64_t lo, std::int64_t hi, const What& what) {
        expected(describe(what) + " from " + std::to_string(lo) + " to " + std::to_string(hi));
    }

    // A word as messages show it: quoted, escaped and cut as a token in "found ..." is.
    static std::string quoted(std::string_view t) {
        std::string m;
        quote(m, t);
        return m;
    }

    // "PROGRAM: line L, column C: MESSAGE" about the last token read (without the column once
    // the input has ended).
    [[noreturn]] void fail(std::string_view message) { fail_at(message, !ended); }

    // Builds its line without allocating: the new-handler calls it when memory has run out.
    [[noreturn]] void fail_at(std::string_view message, bool at_token) {
        flush();
        std::uint64_t at = ended ? line - (last_byte == '\n' && line > 1) : token_line;
        char m[512];
        std::size_t n = 0;
        auto add = [&](std::string_view part) {
            std::size_t k = std::min(part.size(), sizeof m - 1 - n);
            std::memcpy(m + n, part.data(), k);
            n += k;
        };
        char num[24];
        add(prog);
        add(": line ");
        add(std::string_view(num, static_cast<std::size_t>(std::to_chars(num, num + sizeof num, at).ptr - num)));
        if (at_token) {
            add(", column ");
            add(std::string_view(num, static_cast<std::size_t>(std::to_chars(num, num + sizeof num, column()).ptr - num)));
        }
        add(": ");
        add(message);
        m[n++] = '\n';
        write_all(2, m, n);
        std::_Exit(1);
    }

    void put(std::string_view s) {
        if (s.empty()) return;  // its data() may be null, not to be copied from
        if (s.size() > chunk - used) {
            flush();
            if (s.size() > chunk) {
                write_out(s.data(), s.size());
                return;
            }
        }
        std::memcpy(out.get() + used, s.data(), s.size());
        used += s.size();
    }
    void put(char c) {
        if (used == chunk) flush();
        out[used++] = c;
    }
    template <std::integral T>
        requires(!std::same_as<T, char> && !std::same_as<T, bool>)
    void put(T v) {
        if (chunk - used < 24) flush();
        used = static_cast<std::size_t>(std::to_chars(out.get() + used, out.get() + chunk, v).ptr - out.get());
    }

    void flush() {
        if (used == 0) return;
        write_out(out.get(), used);
        used = 0;
    }

private:
    static constexpr std::size_t chunk = std::size_t(1) << 20;
    enum class number { ok, malformed, too_big };

    static constexpr std::array<bool, 256> blank = [] {
        std::array<bool, 256> t{};
        for (char c : {' ', '\t', '\n', '\v', '\f', '\r'}) t[static_cast<unsigned char>(c)] = true;
        return t;
    }();
    static bool is_blank(char c) { return blank[static_cast<unsigned char>(c)]; }

    static number parse(std::string_view t, std::int64_t& v) {
        const char* p = t.data();
        const char* e = p + t.size();
        bool neg = *p == '-';
        if (*p == '-' || *p == '+') ++p;
        if (p == e) return number::malformed;
        std::uint64_t m = 0;
        bool big = false;
        for (; p != e; ++p) {
            unsigned d = static_cast<unsigned char>(*p) - unsigned{'0'};
            if (d > 9) return number::malformed;
            big |= __builtin_mul_overflow(m, 10u, &m);
            big |= __builtin_add_overflow(m, d, &m);
        }
        constexpr std::uint64_t top = std::uint64_t(1) << 63;
        if (big || m > top - !neg) return number::too_big;
        v = neg ? static_cast<std::int64_t>(0 - m) : static_cast<std::int64_t>(m);
        return number::ok;
    }

    // Every token that is not a short plain number in the buffer: refills, long numbers,
    // malformed tokens and the end of the input.
    template <class What>
    [[gnu::noinline]] std::int64_t integer_slow(std::int64_t lo, std::int64_t hi, const What& what) {
        if (!next()) expected(what);
        std::int64_t v = 0;
        switch (parse(last, v)) {
        case number::ok:
            if (v >= lo && v <= hi) return v;
            [[fallthrough]];
        case number::too_big:
            range_error(lo, hi, what);
        case number::malformed:
            break;
        }
        expected(what);
    }

    bool skip_blanks() {
        for (;;) {
            while (pos < len && is_blank(in[pos])) line += in[pos++] == '\n';
            if (pos < len) return true;
            discard(len);
            pos = len = 0;
            if (!refill()) {
                ended = true;
                return false;
            }
        }
    }

    // Moves to the next token and sets `last`; false at the end of the input.
    bool next() {
        if (!skip_blanks()) return false;
        token_line = line;
        std::size_t start = pos;
        for (;;) {
            while (!is_blank(in[pos])) ++pos;  // in[len] is a blank sentinel
            if (pos < len || eof) break;
            // The token runs into the end of the buffer: keep it and read on behind it.
            discard(start);
            std::memmove(in.get(), in.get() + start, len - start);
            len -= start;
            pos = len;
            start = 0;
            if (len == capacity) {
                // A token as long as the buffer: double it (the new-handler covers failure).
                auto wider = std::make_unique_for_overwrite<char[]>(2 * capacity + 1);
                std::memcpy(wider.get(), in.get(), len);
                in = std::move(wider);
                capacity *= 2;
            }
            if (!refill()) break;
        }
        last = std::string_view(in.get() + start, pos - start);
        return true;
    }

    // Before in[0, count) leaves the buffer: where its last line starts, and where the buffer
    // starts in the input.
    void discard(std::size_t count) {
        std::size_t nl = std::string_view(in.get(), count).rfind('\n');
        if (nl != std::string_view::npos) line_start = base + nl + 1;
        base += count;
    }

    // Byte position, from 1, of the last token in its line.
    std::uint64_t column() const {
        auto at = static_cast<std::size_t>(last.data() - in.get());
        std::size_t nl = std::string_view(in.get(), at).rfind('\n');
        return nl != std::string_view::npos ? at - nl : base + at - line_start + 1;
    }

    // Reads more input behind in[len]; before that, everything answered so far is written.
    bool refill() {
        if (eof) return false;
        flush();
        for (;;) {
            ssize_t r = ::read(0, in.get() + len, capacity - len);
            if (r > 0) {
                len += static_cast<std::size_t>(r);
                in[len] = ' ';
                last_byte = in[len - 1];
                return true;
            }
            if (r == 0) break;
            if (errno != EINTR) {
                std::string m = prog;
                m += ": cannot read standard input: ";
                m += std::strerror(errno);
                m += '\n';
                write_all(2, m.data(), m.size());
                std::_Exit(1);
            }
        }
        eof = true;
        in[len] = ' ';
        return false;
    }

    void write_out(const char* p, std::size_t n) {
        if (write_all(1, p, n)) return;
        std::string m = prog;
        m += ": cannot write standard output: ";
        m += std::strerror(errno);
        m += '\n';
        used = 0;
        write_all(2, m.data(), m.size());
        std::_Exit(1);
    }

    static bool write_all(int fd, const char* p, std::size_t n) {
        while (n > 0) {
            ssize_t w = ::write(fd, p, n);
            if (w < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            p += w;
            n -= static_cast<std::size_t>(w);
        }
        return true;
    }

    // The token as it stands, but with every byte that is not printable ASCII escaped and
    // the whole cut to a readable length, so the message stays one line whatever came in.
    static void quote(std::string& m, std::string_view t) {
        constexpr std::size_t most = 40;
        m += '"';
        for (std::size_t i = 0; i < t.size() && i < most; ++i) {
            unsigned char c = static_cast<unsigned char>(t[i]);
            if (c == '"' || c == '\\') {
                m += '\\';
                m += static_cast<char>(c);
            } else if (c >= 0x20 && c < 0x7f) {
                m += static_cast<char>(c);
            } else {
                constexpr char hex[] = "0123456789abcdef";
                m += "\\x";
                m += hex[c >> 4];
                m += hex[c & 15];
            }
        }
        if (t.size() > most) m += "...";
        m += '"';
    }

    inline static console* active = nullptr;

    const char* prog;
    // Neither buffer is zero-filled: a short run touches only the pages it uses.
    std::unique_ptr<char[]> in;  // in[pos, len) is unread input; in[len] is a blank
    std::size_t capacity = chunk;
    std::size_t pos = 0, len = 0;
    bool eof = false, ended = false;
    char last_byte = 0;
    std::uint64_t line = 1, token_line = 1;
    std::uint64_t base = 0, line_start = 0;  // input offsets of in[0] and of the line it is in
    std::string_view last;
    std::unique_ptr<char[]> out;
    std::size_t used = 0;
};

}  // namespace io
