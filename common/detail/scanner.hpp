// Tokens of standard input: a token is a maximal run of bytes other than the C-locale blanks
// (space, \t, \n, \v, \f, \r).  The input is read in chunks of up to 1 MiB into one buffer,
// whose blanks and line ends are mapped once per read (detail/text_buffer.hpp); tokens are then
// found from the map, 64 bytes at a time, with no test per byte.  Before every read the pending
// output is written, so that an answer already computed never waits behind input that has not
// arrived yet.  The scanner also knows where the last token read lies (line and column).
//
// Cost: O(1) amortised per input byte, however the input arrives: a byte is mapped once when it
// is read, once more if it belongs to a token that the buffer's end cuts (that part moves to the
// front), and a read maps at most 128 bytes besides, so a word of any length read in pieces of
// any size costs O(its length).  Memory: the buffer (1 MiB, touched only as far as used, and
// doubled for a token longer than it), each map 1/8 of the buffer.
#pragma once

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "cpu.hpp"
#include "detail/digits.hpp"
#include "detail/output.hpp"
#include "detail/report.hpp"
#include "detail/system.hpp"
#include "detail/text_buffer.hpp"

namespace io::detail {

// What reading an integer token found.
enum class integer_read { value, malformed, too_big, end_of_input };

struct place_in_input {
    std::uint64_t line, column;
};

// Where a scanner's input comes from: standard input.  A unit test puts a source of its own in
// its place, which gives the input in pieces of its choosing and counts the bytes mapped.
struct standard_input {
    static std::ptrdiff_t read(char* to, std::size_t count) { return sys::read_input(to, count); }
    static void note_mapped(std::size_t) {}
};

// Reads from `Source` into a buffer of `chunk` bytes to start with (a multiple of 64).
template <class Source, std::size_t chunk>
class basic_scanner : text_buffer {
    static_assert(chunk % 64 == 0 && chunk > 0);

public:
    // `written` is written out before each read of the input.
    basic_scanner(std::string_view name, output& written) : text_buffer(chunk), program(name), answers(written) {
        Source::note_mapped(map());
        resync(0);
    }

    // ---- The fast paths: a short token wholly in the buffer ----

    // Whether another token follows (reading on as far as that takes).
    bool more() { return starts != 0 || advance() || more_slow(); }

    // The next token, if it is shorter than 64 bytes and lies wholly in the buffer with a blank
    // behind it; take() it to move past it.  The slack follows it in the buffer.
    bool peek(std::string_view& t) {
        if (starts == 0 && !advance()) return false;
        auto off = static_cast<unsigned>(std::countr_zero(starts));
        std::uint64_t behind = blank >> off | blank_next << 1 << (63 - off);
        if (behind == 0) return false;
        t = std::string_view(block_at + off, static_cast<std::size_t>(std::countr_zero(behind)));
        assert(t.data() + t.size() < in + len);  // a blank of the input behind it
        return true;
    }
    // `t` is what peek() has just given.
    std::string_view take(std::string_view t) {
        assert(starts != 0 && t.data() == block_at + std::countr_zero(starts));
        last_token = t;
        starts &= starts - 1;
        return t;
    }

    // ---- The slow paths: any token ----

    // Moves to the next token, whole, and makes it the last token read; false when the input
    // has none left.  The view stays valid until the buffer moves.
    SOLVERS_NOINLINE bool next_word() {
        settle();
        bool found = next();
        resync(pos);
        return found;
    }

    // Reads the next token as an integer of any length, in pieces as the input comes, in O(1)
    // memory.  A token that runs past the buffer keeps its first bytes and its place for a
    // message.
    SOLVERS_NOINLINE integer_read next_integer(std::int64_t& v) {
        settle();
        integer_read found = skip_blanks() ? read_integer(v) : integer_read::end_of_input;
        resync(pos);
        return found;
    }

    // Moves past up to `count` tokens (count > 0) without keeping any, up to the first byte of
    // the last of them; a read that fails ends the input, from here on, as its end does.
    void skim(std::size_t count) {
        assert(count > 0);
        failed_read_ends_input = true;
        settle();
        for (std::size_t k = 1; skip_blanks() && k < count; ++k) {
            while ((pos = token_end(pos)) == len && !read_all) {
                drop(len);
                refill();
            }
        }
        resync(pos);
    }

    // keep(owner) is called, once set (one at a time) and until cleared, just before the buffer
    // moves, which it does only when reading reaches its end: the views of the words read so far
    // are still valid then, so that a caller holding them can copy them out.
    struct move_hook {
        void (*keep)(void* owner) = nullptr;
        void* owner = nullptr;
    };
    void set_move_hook(move_hook h) {
        assert(!h.keep || !hook.keep);
        hook = h;
    }

    // ---- What a message says ----

    // The last token read, whole while in the buffer, else its first bytes.
    std::string_view last() const { return last_token; }

    // Whether a token was asked for when none was left.
    bool out_of_tokens() const { return tokens_ended; }

    // Where the last token starts: its line, and the byte position, from 1, of its first byte
    // in that line; line 1, column 1 before any token.
    place_in_input place() const {
        if (last_token.data() == kept) return {kept_line, kept_column};
        assert(last_token.data() >= in && last_token.data() <= in + len);
        auto at = static_cast<std::size_t>(last_token.data() - in);
        auto nl = last_line_end(at);
        return {line + line_ends_before(at), nl ? at - *nl : base + at - line_start + 1};
    }

    // The number of the input's last line, once all of it has been read: a final line end
    // starts no new line.
    std::uint64_t last_line() const { return line - (last_byte == '\n' && line > 1); }

private:
    // ---- The read position ----
    //
    // in[pos, len) is unread, and input offset base + i is in[i].  The read position has two
    // forms, and one of them is current at any time:
    // - the cursor, current outside the slow paths: the 64-byte block `block` (at block_at, its
    //   blank bits `blank` and those of the next block `blank_next`) and `starts`, the starts of
    //   the tokens in that block not yet read.  Every token that starts before the lowest bit of
    //   `starts` has been read, and only blanks lie between the last one and that bit;
    // - `pos`, current inside a slow path, the first byte not read.
    // A slow path turns the cursor into pos with settle(), works on pos, and turns pos back
    // into the cursor with resync().  The fast paths keep only the cursor because the next token
    // is then the lowest bit of `starts` and its end the next blank bit: no test or branch per
    // byte, and no chain of dependent work from one token to the next but clearing that bit.
    // With this, and a short integer converted 16 digits at a time, the layer takes 0.47 of the
    // processor time of bench/parse_ref.cpp on "io layer, 2*10^7 integers" and 0.65 on "io
    // layer, 1.2*10^8 one-digit".

    // The token starts in block b (b <= len / 64), below len.
    std::uint64_t starts_in(std::size_t b) const {
        assert(b <= len / 64);
        std::uint64_t before = b ? blanks[b - 1] >> 63 : 1;
        std::uint64_t s = ~blanks[b] & (blanks[b] << 1 | before);
        return b == len / 64 ? s & ((std::uint64_t(1) << len % 64) - 1) : s;
    }

    // Moves the cursor on to the next block with a token start; false when the buffer has none.
    bool advance() {
        while ((block + 1) * 64 < len) {
            ++block;
            block_at += 64;
            blank = blank_next;
            blank_next = blanks[block + 1];
            starts = starts_in(block);
            if (starts) return true;
        }
        return false;
    }
    // The cursor from pos = at.
    void resync(std::size_t at) {
        assert(at <= len);
        block = at / 64;
        block_at = in + block * 64;
        blank = blanks[block];
        blank_next = blanks[block + 1];
        starts = starts_in(block) & ~std::uint64_t(0) << at % 64;
    }
    // pos from the cursor.
    void settle() {
        if (starts) {
            pos = block * 64 + static_cast<std::size_t>(std::countr_zero(starts));
        } else {
            pos = std::min(block * 64 + 64, len);
            if (!(blank >> 63)) pos = token_end(pos);  // behind the rest of the last token read
        }
    }

    // ---- Reading on pos ----

    // A token starts at pos.
    integer_read read_integer(std::int64_t& v) {
        assert(pos < len);
        std::size_t start = pos;
        bool neg = in[pos] == '-', crossed = false;
        if (neg || in[pos] == '+') ++pos;
        digits::accumulator number;
        for (;;) {
            std::size_t end = token_end(pos);
            number.add(in + pos, in + end);
            if (crossed) {
                std::size_t n = std::min(sizeof kept - last_token.size(), end - pos);
                std::memcpy(kept + last_token.size(), in + pos, n);
                last_token = std::string_view(kept, last_token.size() + n);
            }
            pos = end;
            if (end < len || read_all) break;
            if (!crossed) last_token = std::string_view(in + start, len - start);
            crossed = true;
            drop(len);  // keeps last_token
            if (!refill()) break;
        }
        if (!crossed) last_token = std::string_view(in + start, pos - start);
        if (number.malformed || number.count == 0) return integer_read::malformed;
        if (number.too_big || number.value > (std::uint64_t(1) << 63) - !neg) return integer_read::too_big;
        v = neg ? static_cast<std::int64_t>(0 - number.value) : static_cast<std::int64_t>(number.value);
        return integer_read::value;
    }

    SOLVERS_NOINLINE bool more_slow() {
        settle();
        bool found = skip_blanks();
        resync(pos);
        return found;
    }

    bool skip_blanks() {
        while ((pos = token_start(pos)) == len) {
            drop(len);
            if (!refill()) {
                tokens_ended = true;
                return false;
            }
        }
        return true;
    }

    // Moves to the next token and makes it the last token read, whole; false at the end of the
    // input.
    bool next() {
        if (!skip_blanks()) return false;
        std::size_t start = pos;
        for (;;) {
            pos = token_end(pos);
            if (pos < len || read_all) break;
            // The token runs into the end of the buffer: read on behind it, once it stands at the
            // front.  It is moved there once, so that each read maps only the bytes it brings.
            if (start > 0) drop(start);
            start = 0;
            if (len == capacity) {
                before_moving();
                grow();
            }
            if (!refill()) break;
        }
        last_token = std::string_view(in + start, pos - start);
        return true;
    }

    // Lets in[0, count) go and moves the rest to the front.  Before that: keeps the last token
    // if it is there, counts the lines, and notes where the line of in[count] starts.
    void drop(std::size_t count) {
        assert(count <= pos && pos <= len);
        if (count > 0) before_moving();
        if (last_token.data() != kept && last_token.data() < in + count) keep_last();
        if (auto nl = last_line_end(count)) line_start = base + *nl + 1;
        line += line_ends_before(count);
        newlines = 0;
        base += count;
        std::memmove(in, in + count, len - count);
        len -= count;
        pos -= count;
        mapped = 0;
    }

    // Reads more input behind in[len] and maps it; before that, everything answered so far is
    // written.  False at the end of the input.
    bool refill() {
        bool more_input = false;
        if (!read_all) {
            answers.flush();
            std::ptrdiff_t r = Source::read(in + len, capacity - len);
            if (r < 0 && !failed_read_ends_input) report::stream_failed(program, "cannot read standard input");
            if (r > 0) {
                len += static_cast<std::size_t>(r);
                last_byte = in[len - 1];
                more_input = true;
            }
            read_all = r <= 0;
        }
        Source::note_mapped(map());
        return more_input;
    }

    void before_moving() {
        if (hook.keep) hook.keep(hook.owner);
    }

    // Copies the last token's first bytes and its place out of the buffer, before they leave it.
    void keep_last() {
        auto [l, c] = place();
        kept_line = l;
        kept_column = c;
        std::size_t n = std::min(last_token.size(), sizeof kept);
        std::memcpy(kept, last_token.data(), n);
        last_token = std::string_view(kept, n);
    }

    std::string_view program;
    output& answers;
    std::size_t pos = 0;
    std::size_t block = 0;
    const char* block_at = nullptr;  // in + 64 * block
    std::uint64_t blank = 0, blank_next = 0, starts = 0;
    bool read_all = false;                // standard input has reported its end
    bool tokens_ended = false;            // a token was asked for when none was left
    bool failed_read_ends_input = false;  // see skim()
    char last_byte = 0;
    std::uint64_t line = 1;                  // the line of in[0]
    std::uint64_t base = 0, line_start = 0;  // input offsets of in[0] and of the line it is in
    // The last token read, in the buffer or, once it has left, its first bytes in `kept`.
    char kept[report::quote_cut + 1];
    std::uint64_t kept_line = 1, kept_column = 1;
    std::string_view last_token{kept, 0};  // NOLINT(bugprone-string-constructor): empty, but at `kept`
    move_hook hook;                        // see set_move_hook()
};

// The solvers' scanner: standard input, in chunks of 1 MiB.
using scanner = basic_scanner<standard_input, std::size_t{1} << 20>;

}  // namespace io::detail
