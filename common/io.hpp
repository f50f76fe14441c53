// Strict token input and buffered output for the solvers: the one piece of code they share.
//
// Input is read from standard input with read(2) in large chunks.  A token is a maximal run of
// bytes other than the C-locale blanks (space, \t, \n, \v, \f, \r); an integer token is an
// optional '+' or '-' and decimal digits, nothing else, and it must fit its range exactly.
// Before every read(2) the pending output is written, so an answer already computed never
// waits behind input that has not arrived yet.
//
// Input outside a solver's domain ends the run through expected() or fail(): pending output
// first, then one line "PROGRAM: line L, column C: ..." on standard error, exit status 1.  A
// failed allocation ends the same way: the console installs a process-wide new-handler, and a
// static pointer to itself for that handler, so there is one console per process.
//
// Cost: O(1) amortised per input byte.  Memory: the two buffers (1 MiB each, touched only as
// far as used), the maps of the input's blanks and line ends (1/32 of its buffer) and the
// longest word; an integer takes O(1) memory however long its token is.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <concepts>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace io {

#ifndef SOLVERS_VERSION
#define SOLVERS_VERSION "unknown"
#endif

// What "--help" says of a program: what it answers (the text after "NAME: "), the tokens it
// reads (empty for a program that reads nothing) and the README section that describes it.
struct about {
    std::string_view answers, reads, section;
};

// No argument changes what a solver computes.  "--help" writes the usage text made from `about`
// and "--version" the name and version, both to standard output with status 0; any other
// argument is a usage error: one line on standard error and status 2, before any input is read.
inline void arguments(int argc, char** argv, const char* program, const about& said) {
    if (argc < 2) return;
    std::string_view a = argv[1];
    std::string text;
    int status = 0;
    if (a == "--help") {
        text = "Usage: " + std::string(program) + " < INPUT\n" + program + ": " + std::string(said.answers) + "\n";
        if (!said.reads.empty())
            text += "Input on standard input, as whitespace-separated tokens: " + std::string(said.reads) + ".\n";
        text += "Options: --help (this text), --version.  README.md, section \"" + std::string(said.section) +
                "\", has the details.\n";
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

// An integer that put() writes in decimal: a char is written as one byte, a bool not at all.
template <class T>
concept number = std::integral<T> && !std::same_as<T, char> && !std::same_as<T, bool>;

class console {
public:
    // Handles the command line first (arguments(), above), then sets up the buffers.
    console(int argc, char** argv, const char* program, const about& said)
        : prog((arguments(argc, argv, program, said), program)),
          store(input_buffer(chunk)),
          in(store.get() + front),
          blanks(std::make_unique_for_overwrite<std::uint64_t[]>(chunk / 64 + pad / 64)),
          ends(std::make_unique_for_overwrite<std::uint64_t[]>(chunk / 64 + pad / 64)),
          out(std::make_unique_for_overwrite<char[]>(chunk)) {
        map();
        resync(0);
        active = this;
        std::set_new_handler([] { active->fail_at("not enough memory for the input", false); });
    }
    ~console() { flush(); }
    console(const console&) = delete;
    console& operator=(const console&) = delete;

    // ---- Tokens ----

    // Whether another token follows (reading on as far as that takes).
    bool more() { return starts != 0 || advance() || more_slow(); }

    // The next token; `what` names it in the message when the input has ended.  The view
    // points into the input buffer, followed there by at least 16 readable bytes, and stays
    // valid until the buffer moves, which it does only when reading reaches its end.
    template <class What>
    std::string_view word(const What& what) {
        if (std::string_view t; peek(t)) return take(t);
        return word_slow(what);
    }

    // Has `keep` called just before the input buffer moves, while the views of the words read
    // so far are still valid, so that a caller holding them can copy them out; an empty one
    // stops that.
    void before_move(std::function<void()> keep) { keeper = std::move(keep); }

    // Whether the next token is `w`; `what` names it as for word().  A token and a `w` of up to
    // 8 bytes are compared as one 8-byte load, with no branch on the token's bytes or length, so
    // that a random mix of words costs no mispredicted branch: select's run on random words
    // takes 20 % less time than with word() and a compare.
    template <class What>
    bool word_is(std::string_view w, const What& what) {
        std::string_view t;
        if (w.size() > 8 || !peek(t)) return word(what) == w;
        take(t);
        std::uint64_t bytes, pattern = 0, mask = 0;
        std::memcpy(&bytes, t.data(), 8);  // the padding behind the input keeps this in the buffer
        std::memcpy(&pattern, w.data(), w.size());
        std::memset(&mask, 0xFF, w.size());
        return (t.size() == w.size()) & ((bytes & mask) == pattern);
    }

    // ---- Integers ----

    // The next token as an integer in [lo, hi]; anything else ends the run with a message
    // naming `what` and, when the token is an integer out of range, the range.  A token of up
    // to `quick` digits (1 or 2) takes a quicker test; see plain_integer().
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
    template <number T>
    void put(T v) {
        if (chunk - used < 24) flush();
        used = static_cast<std::size_t>(std::to_chars(out.get() + used, out.get() + chunk, v).ptr - out.get());
    }

    void flush() {
        if (used == 0) return;
        std::size_t n = used;
        used = 0;
        write_out(out.get(), n);
    }

    // ---- Ending the run ----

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

    // Allocates nothing: the new-handler calls it when memory has run out.
    [[noreturn]] void fail_at(std::string_view message, bool at_token) {
        flush();
        error_line m;
        m << prog << ": line " << (ended ? last_line() : place().line);
        if (at_token) m << ", column " << place().column;
        m << ": " << message;
        m.end();
    }

private:
    static constexpr std::size_t chunk = std::size_t(1) << 20;
    // Room behind the input: the rest of its last block and 16 bytes, blank, so that the map
    // is made of whole blocks and a 16-byte load at any token reads written bytes of the
    // buffer; one more word of the map.
    static constexpr std::size_t pad = std::size_t{2} * 64;
    // Blanks before the input, so that the last 16 bytes of any token can be loaded.
    static constexpr std::size_t front = 16;
    static std::unique_ptr<char[]> input_buffer(std::size_t capacity) {
        auto b = std::make_unique_for_overwrite<char[]>(front + capacity + pad);
        std::memset(b.get(), ' ', front);
        return b;
    }

    // ---- The blank map ----
    //
    // Bit j % 64 of blanks[j / 64] tells whether in[j] is a blank; bits at and after len are
    // clear.  The map is made once per read, 64 bytes at a time (with AVX2 where the processor
    // has it: a table lookup and a compare per 32 bytes).  From it, the token starts of the
    // current 64-byte block are one word, `starts`, and the fast paths take the next token as
    // its lowest bit, its end as the next set bit of the block's blanks: no test or branch per
    // byte, and no chain of dependent work from one token to the next but clearing that bit.
    // A short integer is then converted 16 digits at a time with no branch on its length.
    // Measured on 10^7 integers of all lengths, the layer parsed at 2.1x the speed of the
    // byte-at-a-time loop it replaced (1.9x that of bench/parse_ref.cpp), and at 2.3x on
    // one-digit tokens, with the portable map at 1.6x and 1.8x, while it converted 8 digits
    // at a time; 16 at a time made it 2.3x as fast as parse_ref on 2 * 10^7 integers.
    // IO_PORTABLE=1 in the environment makes the map without vector instructions.
    //
    // The fast paths keep no pos: the current block and its token starts not yet read stand
    // for it (every token that starts before the lowest bit of `starts` has been read, and
    // only blanks lie between the last one and that bit).  The slow paths settle() pos from
    // them first and resync() them from pos afterwards.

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

    // Moves the cache on to the next block with a token start; false when the buffer has none.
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
    void resync(std::size_t at) {
        block = at / 64;
        block_at = in + block * 64;
        blank = blanks[block];
        blank_next = blanks[block + 1];
        starts = starts_in(block) & ~std::uint64_t(0) << at % 64;
    }
    void settle() {
        if (starts) {
            pos = block * 64 + static_cast<std::size_t>(std::countr_zero(starts));
        } else {
            pos = std::min(block * 64 + 64, len);
            if (!(blank >> 63)) pos = token_end(pos);  // behind the rest of the last token read
        }
    }

    // The next token if it is shorter than 64 bytes and lies wholly in the buffer with a blank
    // behind it, not yet taken.
    bool peek(std::string_view& t) {
        if (starts == 0 && !advance()) return false;
        auto off = static_cast<unsigned>(std::countr_zero(starts));
        std::uint64_t behind = blank >> off | blank_next << 1 << (63 - off);
        if (behind == 0) return false;
        t = std::string_view(block_at + off, static_cast<std::size_t>(std::countr_zero(behind)));
        return true;
    }
    std::string_view take(std::string_view t) {
        last = t;
        starts &= starts - 1;
        return t;
    }

    // Maps in[mapped, len) and the padding behind it.
    void map() {
        std::size_t first = mapped / 64, last_block = len / 64;
        std::memset(in + len, ' ', (last_block + 1) * 64 + 16 - len);
        if (mapped % 64)
            newlines -=
                static_cast<std::uint64_t>(std::popcount(ends[first] & ((std::uint64_t(1) << mapped % 64) - 1)));
        newlines += map_blocks(in + first * 64, last_block + 1 - first, blanks.get() + first, ends.get() + first);
        blanks[last_block] &= (std::uint64_t(1) << len % 64) - 1;
        blanks[last_block + 1] = 0;
        mapped = len;
    }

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
            std::uint64_t is = 0, ends = 0;
            for (std::size_t k = 0; k < 8; ++k) {
                std::uint64_t x;
                std::memcpy(&x, p + 8 * k, 8);
                if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
                std::uint64_t t = x & low;  // '\t' to '\r': t from 9 to 13, and no high bit in x
                std::uint64_t control = (t + (0x80 - '\t') * ones) & ((0x80 + '\r') * ones - t) & ~x & high;
                is |= gather(equal(x, ' ') | control) << 8 * k;
                ends |= gather(equal(x, '\n')) << 8 * k;
            }
            blank[b] = is;
            end[b] = ends;
            lines += static_cast<std::uint64_t>(std::popcount(ends));
        }
        return lines;
    }

#if defined(__x86_64__) || defined(__i386__)
    // A byte is a blank exactly when the table entry for its low four bits is the byte itself
    // (a byte with its high bit set looks up 0).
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
            std::uint64_t is = 0, ends = 0;
            for (std::size_t half = 0; half < 2; ++half) {
                __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * half));
                auto i = static_cast<std::uint32_t>(
                    _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, v), v)));
                auto e = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, newline)));
                is |= std::uint64_t{i} << 32 * half;
                ends |= std::uint64_t{e} << 32 * half;
            }
            blank[b] = is;
            end[b] = ends;
            lines += static_cast<std::uint64_t>(std::popcount(ends));
        }
        return lines;
    }
#endif

    static mapper choose_mapper() {
        const char* portable = std::getenv("IO_PORTABLE");
        if (portable && std::string_view(portable) == "1") return map_portable;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_cpu_init();  // called from a static initialiser, perhaps before the detection has run
        if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt")) return map_avx2;
#endif
        return map_portable;
    }
    inline static const mapper map_blocks = choose_mapper();

    // ---- Reading tokens ----

    // The value of the 8 bytes just before `end` read as decimal digits, all at once, where
    // `digits` has the bits of the bytes that hold digits (the rest read as 0); `bad` gets a
    // high bit set in a byte that is not a digit.
    static std::uint64_t digits_before(const char* end, std::uint64_t digits, std::uint64_t& bad) {
        std::uint64_t w;
        std::memcpy(&w, end - 8, 8);
        if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
        w = (w ^ 0x3030303030303030) & digits;  // a digit's byte is now its value
        bad |= (w + 0x7676767676767676) | w;    // and only a value above 9 sets a high bit
        w = w * 10 + (w >> 8);                  // pairs of digits in the even bytes
        return ((w & 0x000000FF000000FF) * (100 + (1000000ull << 32)) +
                ((w >> 16) & 0x000000FF000000FF) * (1 + (10000ull << 32))) >>
               32;
    }

    // groups[n][g]: the bytes of the g-th group of 8 from the end that hold the digits of an
    // n-digit number.
    static constexpr auto groups = [] {
        std::array<std::array<std::uint64_t, 3>, 20> t{};
        for (std::size_t n = 1; n < t.size(); ++n)
            for (std::size_t g = 0; g < 3 && n > 8 * g; ++g)
                t[n][g] = ~std::uint64_t(0) << 8 * (8 - std::min<std::size_t>(n - 8 * g, 8));
        return t;
    }();

    static constexpr std::uint64_t not_digits = ~std::uint64_t(0);  // above every value of 16 digits
#if defined(__x86_64__)
    // The value of the last min(digits, 16) bytes before `end` read as decimal digits, all at
    // once, or `not_digits` when one of them is not a digit.  The bytes, less '0' and masked
    // to the digits, are checked against 9 and summed up in three multiply-adds, pairs to
    // groups of 4 and of 8: 28 % less time on 2 * 10^7 integers of all lengths than the two
    // groups of 8 in 64-bit arithmetic below, which other processors use.  (With a result
    // through a reference instead, GCC stopped inlining the integer reader: no gain.)
    // 16 bytes loaded from digit_mask + n: the last n of them set, the rest clear.
    alignas(16) static constexpr auto digit_mask = [] {
        std::array<unsigned char, 32> t{};
        std::fill(t.begin() + 16, t.end(), 0xFF);
        return t;
    }();
    static std::uint64_t last_digits(const char* end, std::size_t digits) {
        __m128i x = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16)), _mm_set1_epi8('0'));
        x = _mm_and_si128(x, _mm_loadu_si128(reinterpret_cast<const __m128i*>(digit_mask.data() +
                                                                              std::min<std::size_t>(digits, 16))));
        const __m128i nine = _mm_set1_epi8(9), zero = _mm_setzero_si128();
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(x, nine), nine)) != 0xFFFF) return not_digits;
        const __m128i by10 = _mm_set1_epi32(10 | 1 << 16);  // the first of a pair times 10, plus the second
        __m128i pairs = _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(x, zero), by10),
                                        _mm_madd_epi16(_mm_unpackhi_epi8(x, zero), by10));
        __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32(100 | 1 << 16));
        __m128i eights = _mm_madd_epi16(_mm_packs_epi32(fours, fours), _mm_set1_epi32(10000 | 1 << 16));
        auto both = static_cast<std::uint64_t>(_mm_cvtsi128_si64(eights));
        return (both & 0xFFFFFFFF) * 100000000 + (both >> 32);
    }
#else
    static std::uint64_t last_digits(const char* end, std::size_t digits) {
        const auto& group = groups[digits];
        std::uint64_t bad = 0;
        std::uint64_t m = digits_before(end - 8, group[1], bad) * 100000000 + digits_before(end, group[0], bad);
        return bad & 0x8080808080808080 ? not_digits : m;
    }
#endif

    // The value of a plain integer token of up to 19 digits; false for anything else.  Its last
    // 16 digits are read at once whatever its length, so that no branch depends on it.
    template <std::size_t quick>
    static bool plain_integer(std::string_view t, std::int64_t& v) {
        const char* p = t.data();
        const char* end = p + t.size();
        // The commonest tokens of all, at 3x the speed this way: one digit, or with quick == 2
        // one or two, with no branch on which (a token of one digit is read as its first and its
        // last).  On select's eligibilities, one or two digits at random, the test for two
        // takes 26 % off its time (a test for one digit alone is mispredicted there); on
        // one-digit input it takes about 45 % more time, so it is not the default.
        if (t.size() <= quick) {
            unsigned first = static_cast<unsigned char>(p[0]) - unsigned{'0'};
            if constexpr (quick == 1) {
                if (first <= 9) {
                    v = first;
                    return true;
                }
            } else {
                unsigned last_digit = static_cast<unsigned char>(end[-1]) - unsigned{'0'};
                if (std::max(first, last_digit) <= 9) {
                    v = last_digit + first * 10 * (t.size() == 2);
                    return true;
                }
            }
        }
        bool neg = p[0] == '-';
        std::size_t digits = t.size() - (neg | (p[0] == '+'));
        if (digits - 1 >= 19) return false;  // none, or so many that the value may not fit
        std::uint64_t m = last_digits(end, digits);
        if (m == not_digits) return false;
        if (digits > 16) {  // only then may the value not fit
            std::uint64_t bad = 0;
            m += digits_before(end - 16, groups[digits][2], bad) * 10000000000000000;
            if ((bad & 0x8080808080808080) || m > (std::uint64_t(1) << 63) - !neg) return false;
        }
        v = neg ? static_cast<std::int64_t>(0 - m) : static_cast<std::int64_t>(m);
        return true;
    }

    // A plain integer token in [lo, hi], wholly in the buffer: takes it into v.  Anything else
    // is left to integer_slow(), which reads it again and says what is wrong.
    template <std::size_t quick>
    bool short_integer(std::int64_t lo, std::int64_t hi, std::int64_t& v) {
        std::string_view t;
        if (!peek(t) || !plain_integer<quick>(t, v) || v < lo || v > hi) return false;
        take(t);
        return true;
    }

    enum class number { ok, malformed, too_big };

    // Every integer token that short_integer() leaves: long ones, ones that run into the end of
    // the buffer, malformed ones, ones out of range, and the end of the input.
    template <class What>
    [[gnu::noinline]] std::int64_t integer_slow(std::int64_t lo, std::int64_t hi, const What& what) {
        settle();
        if (!skip_blanks()) expected(what);
        std::int64_t v = 0;
        number n = read_integer(v);
        resync(pos);
        switch (n) {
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

    // Reads the token at pos as an integer, in pieces as the input comes: only its sign, the
    // value with an overflow flag and whether every byte was a digit are kept (leading zeros
    // of any length are valid), so that it takes O(1) memory however long it is.  A token
    // that runs past the buffer keeps its first bytes and its place for a message.
    number read_integer(std::int64_t& v) {
        std::size_t start = pos;
        bool neg = in[pos] == '-', malformed = false, big = false, crossed = false;
        if (neg || in[pos] == '+') ++pos;
        std::size_t digits = 0;
        std::uint64_t m = 0;
        for (;;) {
            std::size_t end = token_end(pos);
            for (std::size_t i = pos; i < end; ++i) {
                unsigned d = static_cast<unsigned char>(in[i]) - unsigned{'0'};
                malformed |= d > 9;
                big |= __builtin_mul_overflow(m, 10u, &m);
                big |= __builtin_add_overflow(m, d, &m);
            }
            digits += end - pos;
            if (crossed) {
                std::size_t n = std::min(sizeof kept - last.size(), end - pos);
                std::memcpy(kept + last.size(), in + pos, n);
                last = std::string_view(kept, last.size() + n);
            }
            pos = end;
            if (end < len || eof) break;
            if (!crossed) last = std::string_view(in + start, len - start);
            crossed = true;
            drop(len);  // keeps `last`
            if (!refill()) break;
        }
        if (!crossed) last = std::string_view(in + start, pos - start);
        if (malformed || digits == 0) return number::malformed;
        if (big || m > (std::uint64_t(1) << 63) - !neg) return number::too_big;
        v = neg ? static_cast<std::int64_t>(0 - m) : static_cast<std::int64_t>(m);
        return number::ok;
    }

    [[gnu::noinline]] bool more_slow() {
        settle();
        bool found = skip_blanks();
        resync(pos);
        return found;
    }

    template <class What>
    [[gnu::noinline]] std::string_view word_slow(const What& what) {
        settle();
        if (!next()) expected(what);
        resync(pos);
        return last;
    }

    bool skip_blanks() {
        while ((pos = token_start(pos)) == len) {
            drop(len);
            if (!refill()) {
                ended = true;
                return false;
            }
        }
        return true;
    }

    // Moves to the next token and sets `last` to it, whole; false at the end of the input.
    bool next() {
        if (!skip_blanks()) return false;
        std::size_t start = pos;
        for (;;) {
            pos = token_end(pos);
            if (pos < len || eof) break;
            // The token runs into the end of the buffer: keep it and read on behind it.
            drop(start);
            start = 0;
            if (len == capacity) grow();
            if (!refill()) break;
        }
        last = std::string_view(in + start, pos - start);
        return true;
    }

    // A word as long as the buffer: doubles it (the new-handler covers failure).
    void grow() {
        if (keeper) keeper();
        capacity *= 2;
        auto wider = input_buffer(capacity);
        std::memcpy(wider.get() + front, in, len);
        store = std::move(wider);
        in = store.get() + front;
        blanks = std::make_unique_for_overwrite<std::uint64_t[]>(capacity / 64 + pad / 64);
        ends = std::make_unique_for_overwrite<std::uint64_t[]>(capacity / 64 + pad / 64);
    }

    // Lets in[0, count) go and moves the rest to the front.  Before that: keeps the last token
    // if it is there, counts the lines, and notes where the line of in[count] starts.
    void drop(std::size_t count) {
        if (count > 0 && keeper) keeper();
        if (last.data() != kept && last.data() < in + count) keep_last();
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
        if (!eof) {
            flush();
            for (;;) {
                ssize_t r = ::read(0, in + len, capacity - len);
                if (r > 0) {
                    len += static_cast<std::size_t>(r);
                    last_byte = in[len - 1];
                    more_input = true;
                    break;
                }
                if (r == 0) {
                    eof = true;
                    break;
                }
                if (errno != EINTR) stream_failed("cannot read standard input");
            }
        }
        map();
        return more_input;
    }

    // ---- Places for messages ----

    struct place_in_input {
        std::uint64_t line, column;
    };

    // Where the last token starts: its line, and the byte position, from 1, of its first byte
    // in that line.
    place_in_input place() const {
        if (last.data() == kept) return {kept_line, kept_column};
        auto at = static_cast<std::size_t>(last.data() - in);
        auto nl = last_line_end(at);
        return {line + line_ends_before(at), nl ? at - *nl : base + at - line_start + 1};
    }

    // Copies the last token's first bytes and its place out of the buffer, before they leave it.
    void keep_last() {
        auto [l, c] = place();
        kept_line = l;
        kept_column = c;
        std::size_t n = std::min(last.size(), sizeof kept);
        std::memcpy(kept, last.data(), n);
        last = std::string_view(kept, n);
    }

    // The number of the input's last line, once all of it has been read: a final line end
    // starts no new line.
    std::uint64_t last_line() const { return line - (last_byte == '\n' && line > 1); }

    // ---- Writing and failing ----

    // One line for standard error in a fixed buffer: when memory has run out, nothing may
    // allocate.
    struct error_line {
        char text[512];
        std::size_t n = 0;
        error_line& operator<<(std::string_view part) {
            std::size_t k = std::min(part.size(), sizeof text - 1 - n);
            std::memcpy(text + n, part.data(), k);
            n += k;
            return *this;
        }
        error_line& operator<<(std::uint64_t v) {
            char num[24];
            return *this << std::string_view(
                       num, static_cast<std::size_t>(std::to_chars(num, num + sizeof num, v).ptr - num));
        }
        [[noreturn]] void end() {
            text[n++] = '\n';
            write_all(2, text, n);
            std::_Exit(1);
        }
    };

    // "PROGRAM: cannot read standard input: REASON", and the run ends.
    [[noreturn]] void stream_failed(std::string_view what) {
        const char* reason = std::strerror(errno);
        used = 0;  // nothing more goes to standard output
        error_line m;
        m << prog << ": " << what << ": " << reason;
        m.end();
    }

    void write_out(const char* p, std::size_t n) {
        if (!write_all(1, p, n)) stream_failed("cannot write standard output");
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
    static constexpr std::size_t quote_cut = 40;
    static void quote(std::string& m, std::string_view t) {
        m += '"';
        for (std::size_t i = 0; i < t.size() && i < quote_cut; ++i) {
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
        if (t.size() > quote_cut) m += "...";
        m += '"';
    }

    inline static console* active = nullptr;

    const char* prog;
    // Neither buffer is zero-filled: a short run touches only the pages it uses.
    std::unique_ptr<char[]> store;
    char* in;                                       // in[pos, len) is unread input, in[0, mapped) is in the map
    std::unique_ptr<std::uint64_t[]> blanks, ends;  // the blank map, and its line ends
    std::size_t capacity = chunk;
    std::size_t pos = 0, len = 0, mapped = 0;
    std::size_t block = 0;
    const char* block_at = nullptr;  // in + 64 * block
    std::uint64_t blank = 0, blank_next = 0, starts = 0;
    bool eof = false, ended = false;
    char last_byte = 0;
    std::uint64_t line = 1, newlines = 0;    // the line of in[0]; the line ends in in[0, mapped)
    std::uint64_t base = 0, line_start = 0;  // input offsets of in[0] and of the line it is in
    // The last token read, in the buffer or, once it has left, its first bytes in `kept`.
    char kept[quote_cut + 1];
    std::uint64_t kept_line = 1, kept_column = 1;
    std::string_view last{kept, 0};  // NOLINT(bugprone-string-constructor): empty, but at `kept`
    std::function<void()> keeper;    // see before_move()
    std::unique_ptr<char[]> out;
    std::size_t used = 0;
};

}  // namespace io
