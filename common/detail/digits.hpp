// Integer tokens read as decimal: an optional '+' or '-' and decimal digits, nothing else, of
// any length (leading zeros included), as a signed 64-bit value when it fits.
//
// plain_integer() reads a token of up to 19 digits that lies in memory with the slack readable
// before its end (detail/slack.hpp), all at once, with no branch on its length.  accumulator
// reads a token of any length piece by piece, in O(1) memory.  Both O(length) time.
//
// Byte order: digits are loaded 8 at a time with the first one lowest (swapped on a big-endian
// machine), so that the arithmetic on them is the same on either order.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "cpu.hpp"
#include "detail/slack.hpp"

namespace io::detail::digits {

// The 16 bytes before a short token's end are read at once (see last_digits()).
static_assert(slack >= 16);

// The value of a plain integer token of up to 19 digits that fits in 64 bits; false for
// anything else.  With quick == 2, a token of one or two digits takes a quicker test.
template <std::size_t quick>
inline bool plain_integer(std::string_view t, std::int64_t& v);

// A long integer token read piece by piece: only its value (while it may fit), whether it
// overflowed and whether every byte was a digit are kept.
struct accumulator {
    std::uint64_t value = 0;
    std::size_t count = 0;
    bool malformed = false, too_big = false;

    void add(const char* p, const char* end) {
        assert(p <= end);
        // Past this the next digit makes the value at least 10 * limit > 2^64 - 10, so above
        // every 64-bit signed value: it is too big, and what the product wraps to never matters.
        constexpr std::uint64_t limit = (~std::uint64_t{0} - 9) / 10;
        count += static_cast<std::size_t>(end - p);
        for (; p < end; ++p) {
            unsigned d = static_cast<unsigned char>(*p) - unsigned{'0'};
            malformed |= d > 9;
            too_big |= value > limit;
            value = value * 10 + d;
        }
    }
};

// ---- How plain_integer() reads ----

// x with its bytes in the opposite order.
constexpr std::uint64_t byteswap(std::uint64_t x) {
    std::uint64_t r = 0;
    for (int i = 0; i < 8; ++i, x >>= 8) r = r << 8 | (x & 0xFF);
    return r;
}

// The value of the 8 bytes just before `end` read as decimal digits, all at once, where
// `digit_bytes` has the bits of the bytes that hold digits (the rest read as 0); `bad` gets a
// high bit set in a byte that is not a digit.
inline std::uint64_t digits_before(const char* end, std::uint64_t digit_bytes, std::uint64_t& bad) {
    std::uint64_t w;
    std::memcpy(&w, end - 8, 8);
    if constexpr (std::endian::native == std::endian::big) w = byteswap(w);
    w = (w ^ 0x3030303030303030) & digit_bytes;  // a digit's byte is now its value
    bad |= (w + 0x7676767676767676) | w;         // and only a value above 9 sets a high bit
    w = w * 10 + (w >> 8);                       // pairs of digits in the even bytes
    return ((w & 0x000000FF000000FF) * (100 + (1000000ull << 32)) +
            ((w >> 16) & 0x000000FF000000FF) * (1 + (10000ull << 32))) >>
           32;
}

// groups[n][g]: the bytes of the g-th group of 8 from the end that hold the digits of an
// n-digit number.
constexpr auto groups = [] {
    std::array<std::array<std::uint64_t, 3>, 20> t{};
    for (std::size_t n = 1; n < t.size(); ++n)
        for (std::size_t g = 0; g < 3 && n > 8 * g; ++g)
            t[n][g] = ~std::uint64_t(0) << 8 * (8 - std::min<std::size_t>(n - 8 * g, 8));
    return t;
}();

constexpr std::uint64_t not_digits = ~std::uint64_t(0);  // above every value of 16 digits

#if SOLVERS_SSE2
// 16 bytes loaded from digit_mask + n: the last n of them set, the rest clear.
alignas(16) constexpr auto digit_mask = [] {
    std::array<unsigned char, 32> t{};
    std::fill(t.begin() + 16, t.end(), 0xFF);
    return t;
}();
// The value of the last min(count, 16) bytes before `end` read as decimal digits, all at once,
// or `not_digits` when one of them is not a digit.  The bytes, less '0' and masked to the
// digits, are checked against 9 and summed up in three multiply-adds, pairs to groups of 4 and
// of 8: 16 % less processor time than the two groups of 8 in 64-bit arithmetic below on "io
// layer, 2*10^7 integers".
inline std::uint64_t last_digits(const char* end, std::size_t count) {
    __m128i x = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16)), _mm_set1_epi8('0'));
    x = _mm_and_si128(
        x, _mm_loadu_si128(reinterpret_cast<const __m128i*>(digit_mask.data() + std::min<std::size_t>(count, 16))));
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
// As above, in two groups of 8 in 64-bit arithmetic.
inline std::uint64_t last_digits(const char* end, std::size_t count) {
    const auto& group = groups[count];
    std::uint64_t bad = 0;
    std::uint64_t m = digits_before(end - 8, group[1], bad) * 100000000 + digits_before(end, group[0], bad);
    return bad & 0x8080808080808080 ? not_digits : m;
}
#endif

// The last 16 digits are read at once whatever the token's length, so that no branch depends
// on it.
template <std::size_t quick>
inline bool plain_integer(std::string_view t, std::int64_t& v) {
    assert(!t.empty());
    const char* p = t.data();
    const char* end = p + t.size();
    // The commonest tokens of all, at 3x the speed this way: one digit, or with quick == 2 one
    // or two, with no branch on which (a token of one digit is read as its first and its last).
    // On select's eligibilities, one or two digits at random, the test for two takes 26 % off
    // the time of "select, 6*10^6 random, 10^6 names" (a test for one digit alone is
    // mispredicted there); on one-digit input it takes about 45 % more time, so it is not the
    // default.
    if (t.size() <= quick) {
        unsigned first = static_cast<unsigned char>(p[0]) - unsigned{'0'};
        if constexpr (quick == 1) {
            if (first <= 9) {
                v = first;
                return true;
            }
        } else {
            unsigned last = static_cast<unsigned char>(end[-1]) - unsigned{'0'};
            if (std::max(first, last) <= 9) {
                v = last + first * 10 * (t.size() == 2);
                return true;
            }
        }
    }
    bool neg = p[0] == '-';
    std::size_t count = t.size() - (neg | (p[0] == '+'));
    if (count - 1 >= 19) return false;  // none, or so many that the value may not fit
    std::uint64_t m = last_digits(end, count);
    if (m == not_digits) return false;
    if (count > 16) {  // only then may the value not fit
        std::uint64_t bad = 0;
        m += digits_before(end - 16, groups[count][2], bad) * 10000000000000000;
        if ((bad & 0x8080808080808080) || m > (std::uint64_t(1) << 63) - !neg) return false;
    }
    v = neg ? static_cast<std::int64_t>(0 - m) : static_cast<std::int64_t>(m);
    return true;
}

}  // namespace io::detail::digits
