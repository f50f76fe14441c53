// Tokens of standard input: a token is a maximal run of bytes other than the C-locale blanks
// (space, \t, \n, \v, \f, \r).  The input is read in chunks of up to 1 MiB into one buffer,
// and what each read brings is mapped once: one bit per byte for "is a blank" and one for "is a
// line end".  Tokens are then found from the map, 64 bytes at a time, with no test per byte.
// Before every read the pending output is written, so that an answer already computed never
// waits behind input that has not arrived yet.  The scanner also knows where the last token read lies (line and
// column), for messages.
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
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "cpu.hpp"
#include "digits.hpp"
#include "output.hpp"
#include "report.hpp"
#include "system.hpp"

namespace io {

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
class basic_scanner {
    static_assert(chunk % 64 == 0 && chunk > 0);

public:
    // `written` is written out before each read of the input.
    basic_scanner(std::string_view name, output& written)
        : program(name),
          answers(written),
          store(input_buffer(chunk)),
          in(store.get() + front),
          blanks(std::make_unique_for_overwrite<std::uint64_t[]>(chunk / 64 + pad / 64)),
          ends(std::make_unique_for_overwrite<std::uint64_t[]>(chunk / 64 + pad / 64)) {
        map();
        resync(0);
    }

    // ---- The fast paths: a short token wholly in the buffer ----

    // Whether another token follows (reading on as far as that takes).
    bool more() { return starts != 0 || advance() || more_slow(); }

    // The next token, if it is shorter than 64 bytes and lies wholly in the buffer with a blank
    // behind it; take() it to move past it.  At least 16 readable bytes follow it in the buffer.
    bool peek(std::string_view& t) {
        if (starts == 0 && !advance()) return false;
        auto off = static_cast<unsigned>(std::countr_zero(starts));
        std::uint64_t behind = blank >> off | blank_next << 1 << (63 - off);
        if (behind == 0) return false;
        t = std::string_view(block_at + off, static_cast<std::size_t>(std::countr_zero(behind)));
        return true;
    }
    std::string_view take(std::string_view t) {
        last_token = t;
        starts &= starts - 1;
        return t;
    }

    // ---- The slow paths: any token ----

    // Moves to the next token, whole, and makes it the last token read; false when the input
    // has none left.  The view stays valid until the buffer moves.
    [[gnu::noinline]] bool next_word() {
        settle();
        bool found = next();
        resync(pos);
        return found;
    }

    // Reads the next token as an integer of any length, in pieces as the input comes, in O(1)
    // memory.  A token that runs past the buffer keeps its first bytes and its place for a
    // message.
    [[gnu::noinline]] integer_read next_integer(std::int64_t& v) {
        settle();
        integer_read found = skip_blanks() ? read_integer(v) : integer_read::end_of_input;
        resync(pos);
        return found;
    }

    // Has `keep` called just before the input buffer moves, while the views of the words read
    // so far are still valid, so that a caller holding them can copy them out; an empty one
    // stops that.  The buffer moves only when reading reaches its end.
    void before_move(std::function<void()> keep) { keeper = std::move(keep); }

    // ---- What a message says ----

    // The last token read, whole while in the buffer, else its first bytes.
    std::string_view last() const { return last_token; }

    // Whether a token was asked for when none was left.
    bool out_of_tokens() const { return tokens_ended; }

    // Where the last token starts: its line, and the byte position, from 1, of its first byte
    // in that line; line 1, column 1 before any token.
    place_in_input place() const {
        if (last_token.data() == kept) return {kept_line, kept_column};
        auto at = static_cast<std::size_t>(last_token.data() - in);
        auto nl = last_line_end(at);
        return {line + line_ends_before(at), nl ? at - *nl : base + at - line_start + 1};
    }

    // The number of the input's last line, once all of it has been read: a final line end
    // starts no new line.
    std::uint64_t last_line() const { return line - (last_byte == '\n' && line > 1); }

private:
    // ---- The buffer ----
    //
    // in[0, len) holds input, in[pos, len) of it unread; in[0, mapped) is in the maps.  Input
    // offset base + i is in[i].
    //
    // Room behind the input: the rest of its last block and 16 bytes, blank, so that the map is
    // made of whole blocks and a 16-byte load at any token reads written bytes of the buffer;
    // one more word of the map.
    static constexpr std::size_t pad = std::size_t{2} * 64;
    // Blanks before the input, so that the last 16 bytes of any token can be loaded.
    static constexpr std::size_t front = 16;
    static std::unique_ptr<char[]> input_buffer(std::size_t capacity) {
        auto b = std::make_unique_for_overwrite<char[]>(front + capacity + pad);
        std::memset(b.get(), ' ', front);
        return b;
    }

    // ---- The maps and the read position ----
    //
    // Bit j % 64 of blanks[j / 64] tells whether in[j] is a blank, and the same bit of
    // ends[j / 64] whether it is a line end; bits at and after len are clear.  The maps are made
    // once per read, 64 bytes at a time.
    //
    // The read position has two forms, and one of them is current at any time:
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

    // The blank bits of in[i, i + 64), bit 0 for in[i] (i <= len).
    std::uint64_t window(std::size_t i) const {
        const std::uint64_t* b = blanks.get() + i / 64;
        unsigned k = i % 64;
        return b[0] >> k | b[1] << 1 << (63 - k);
    }
    // The first byte at or after i (i <= len) that is not a blank, or len.
    std::size_t token_start(std::size_t i) const {
        for (;; i += 64)
            if (std::uint64_t t = ~window(i)) return i + static_cast<std::size_t>(std::countr_zero(t));
    }
    // The first blank at or after i, or len when the token runs into the end of the data.
    std::size_t token_end(std::size_t i) const {
        for (; i < len; i += 64)
            if (std::uint64_t t = window(i)) return i + static_cast<std::size_t>(std::countr_zero(t));
        return len;
    }
    // The token starts in block b (b <= len / 64), below len.
    std::uint64_t starts_in(std::size_t b) const {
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

    // Maps in[mapped, len) and the padding behind it.
    void map() {
        std::size_t first = mapped / 64, last_block = len / 64;
        std::memset(in + len, ' ', (last_block + 1) * 64 + 16 - len);
        if (mapped % 64)
            newlines -=
                static_cast<std::uint64_t>(std::popcount(ends[first] & ((std::uint64_t(1) << mapped % 64) - 1)));
        newlines += map_blocks(in + first * 64, last_block + 1 - first, blanks.get() + first, ends.get() + first);
        Source::note_mapped((last_block + 1 - first) * 64);
        blanks[last_block] &= (std::uint64_t(1) << len % 64) - 1;
        blanks[last_block + 1] = 0;
        mapped = len;
    }

    // Each maps `blocks` 64-byte blocks from p, the bits of their blanks and of their line
    // ends, and returns the number of line ends.
    using mapper = std::uint64_t (*)(const char* p, std::size_t blocks, std::uint64_t* blank, std::uint64_t* end);

    // Eight bytes at a time in plain 64-bit arithmetic, each test setting a byte's high bit
    // with no carry into the next byte.
    static std::uint64_t map_portable(const char* p, std::size_t blocks, std::uint64_t* blank, std::uint64_t* end) {
        constexpr std::uint64_t ones = 0x0101010101010101, high = 0x80 * ones, low = 0x7F * ones;
        auto equal = [](std::uint64_t x, unsigned char c) {
            std::uint64_t y = x ^ (c * ones);
            return ~(((y & low) + low) | y) & high;
        };
        auto gather = [](std::uint64_t h) { return (h >> 7) * 0x0102040810204080 >> 56; };  // first byte lowest
        std::uint64_t lines = 0;
        for (std::size_t b = 0; b < blocks; ++b, p += 64) {
            std::uint64_t is = 0, line_ends = 0;
            for (std::size_t k = 0; k < 8; ++k) {
                std::uint64_t x;
                std::memcpy(&x, p + 8 * k, 8);
                if constexpr (std::endian::native == std::endian::big) x = digits::byteswap(x);
                std::uint64_t t = x & low;  // '\t' to '\r': t from 9 to 13, and no high bit in x
                std::uint64_t control = (t + (0x80 - '\t') * ones) & ((0x80 + '\r') * ones - t) & ~x & high;
                is |= gather(equal(x, ' ') | control) << 8 * k;
                line_ends |= gather(equal(x, '\n')) << 8 * k;
            }
            blank[b] = is;
            end[b] = line_ends;
            lines += static_cast<std::uint64_t>(std::popcount(line_ends));
        }
        return lines;
    }

#if SOLVERS_AVX2
    // 32 bytes at a time: a byte is a blank exactly when the table entry for its low four bits
    // is the byte itself (a byte with its high bit set looks up 0).  Against map_portable, the
    // layer takes 21 % less processor time on "io layer, 2*10^7 integers".
    [[gnu::target("avx2,popcnt")]] static std::uint64_t map_avx2(const char* p, std::size_t blocks,
                                                                 std::uint64_t* blank, std::uint64_t* end) {
        std::uint64_t lines = 0;
        // One row per 128-bit lane, each looked up on its own.
        // clang-format off
        const __m256i table = _mm256_setr_epi8(' ', 0, 0, 0, 0, 0, 0, 0, 0, '\t', '\n', '\v', '\f', '\r', 0, 0,
                                               ' ', 0, 0, 0, 0, 0, 0, 0, 0, '\t', '\n', '\v', '\f', '\r', 0, 0);
        // clang-format on
        const __m256i newline = _mm256_set1_epi8('\n');
        for (std::size_t b = 0; b < blocks; ++b, p += 64) {
            std::uint64_t is = 0, line_ends = 0;
            for (std::size_t half = 0; half < 2; ++half) {
                __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * half));
                auto i = static_cast<std::uint32_t>(
                    _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, v), v)));
                auto e = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, newline)));
                is |= std::uint64_t{i} << 32 * half;
                line_ends |= std::uint64_t{e} << 32 * half;
            }
            blank[b] = is;
            end[b] = line_ends;
            lines += static_cast<std::uint64_t>(std::popcount(line_ends));
        }
        return lines;
    }

    static mapper choose_mapper() {
        __builtin_cpu_init();  // called from a static initialiser, perhaps before the detection has run
        if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt")) return map_avx2;
        return map_portable;
    }
    inline static const mapper map_blocks = choose_mapper();
#else
    static constexpr mapper map_blocks = map_portable;
#endif

    // ---- Lines, for messages ----

    // The number of line ends in in[0, at), counted back from the end of the mapped input:
    // what is asked about lies near it.
    std::uint64_t line_ends_before(std::size_t at) const {
        std::uint64_t after = static_cast<std::uint64_t>(std::popcount(ends[at / 64] >> at % 64));
        for (std::size_t b = at / 64 + 1; b <= mapped / 64; ++b)
            after += static_cast<std::uint64_t>(std::popcount(ends[b]));
        return newlines - after;
    }
    // The place of the last line end in in[0, at), if there is one.
    std::optional<std::size_t> last_line_end(std::size_t at) const {
        std::size_t b = at / 64;
        for (std::uint64_t e = ends[b] & ((std::uint64_t(1) << at % 64) - 1);; e = ends[--b]) {
            if (e) return b * 64 + 63 - static_cast<std::size_t>(std::countl_zero(e));
            if (b == 0) return std::nullopt;
        }
    }

    // ---- Reading on pos ----

    integer_read read_integer(std::int64_t& v) {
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

    [[gnu::noinline]] bool more_slow() {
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
            if (len == capacity) grow();
            if (!refill()) break;
        }
        last_token = std::string_view(in + start, pos - start);
        return true;
    }

    // A word as long as the buffer, all mapped: doubles the buffer and its maps (the
    // new-handler covers failure; nothing is changed until all three parts are there).
    void grow() {
        assert(len == capacity && mapped == len);
        if (keeper) keeper();
        capacity *= 2;
        auto wider = input_buffer(capacity);
        auto wider_blanks = std::make_unique_for_overwrite<std::uint64_t[]>(capacity / 64 + pad / 64);
        auto wider_ends = std::make_unique_for_overwrite<std::uint64_t[]>(capacity / 64 + pad / 64);
        std::memcpy(wider.get() + front, in, len);
        std::memcpy(wider_blanks.get(), blanks.get(), (len / 64 + 2) * sizeof(std::uint64_t));
        std::memcpy(wider_ends.get(), ends.get(), (len / 64 + 2) * sizeof(std::uint64_t));
        store = std::move(wider);
        in = store.get() + front;
        blanks = std::move(wider_blanks);
        ends = std::move(wider_ends);
    }

    // Lets in[0, count) go and moves the rest to the front.  Before that: keeps the last token
    // if it is there, counts the lines, and notes where the line of in[count] starts.
    void drop(std::size_t count) {
        if (count > 0 && keeper) keeper();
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
            if (r < 0) report::stream_failed(program, "cannot read standard input");
            if (r > 0) {
                len += static_cast<std::size_t>(r);
                last_byte = in[len - 1];
                more_input = true;
            }
            read_all = r == 0;
        }
        map();
        return more_input;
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
    // Not zero-filled: a short run touches only the pages it uses.
    std::unique_ptr<char[]> store;
    char* in;
    std::unique_ptr<std::uint64_t[]> blanks, ends;
    std::size_t capacity = chunk;
    std::size_t pos = 0, len = 0, mapped = 0;
    std::size_t block = 0;
    const char* block_at = nullptr;  // in + 64 * block
    std::uint64_t blank = 0, blank_next = 0, starts = 0;
    bool read_all = false;      // standard input has reported its end
    bool tokens_ended = false;  // a token was asked for when none was left
    char last_byte = 0;
    std::uint64_t line = 1, newlines = 0;    // the line of in[0]; the line ends in in[0, mapped)
    std::uint64_t base = 0, line_start = 0;  // input offsets of in[0] and of the line it is in
    // The last token read, in the buffer or, once it has left, its first bytes in `kept`.
    char kept[report::quote_cut + 1];
    std::uint64_t kept_line = 1, kept_column = 1;
    std::string_view last_token{kept, 0};  // NOLINT(bugprone-string-constructor): empty, but at `kept`
    std::function<void()> keeper;          // see before_move()
};

// The solvers' scanner: standard input, in chunks of 1 MiB.
using scanner = basic_scanner<standard_input, std::size_t{1} << 20>;

}  // namespace io
