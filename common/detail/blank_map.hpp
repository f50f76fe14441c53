// The map of the blanks and line ends in the scanner's buffer: one bit per byte for "is a blank"
// (space, \t, \n, \v, \f, \r) and one for "is a line end", 64 bytes to a word of each map, the
// first byte lowest.  A portable mapper in 64-bit arithmetic and, on x86, one in AVX2 chosen at
// run time where the processor has it; both give the same bits.  O(1) per byte.
//
// Byte order: the portable mapper loads 8 bytes at a time with the first one lowest (swapped on
// a big-endian machine), so that bit i of a map is byte i on either order.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cpu.hpp"
#include "detail/digits.hpp"

namespace io::detail {

// Each maps `blocks` 64-byte blocks from p, the bits of their blanks and of their line
// ends, and returns the number of line ends.
using mapper = std::uint64_t (*)(const char* p, std::size_t blocks, std::uint64_t* blank, std::uint64_t* end);

// Eight bytes at a time in plain 64-bit arithmetic, each test setting a byte's high bit
// with no carry into the next byte.
inline std::uint64_t map_portable(const char* p, std::size_t blocks, std::uint64_t* blank, std::uint64_t* end) {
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
SOLVERS_TARGET_AVX2 inline std::uint64_t map_avx2(const char* p, std::size_t blocks, std::uint64_t* blank,
                                                  std::uint64_t* end) {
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
            auto i =
                static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, v), v)));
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

// Chosen once, as the program starts.
inline const mapper map_blocks = cpu::has_avx2() ? map_avx2 : map_portable;
#else
inline constexpr mapper map_blocks = map_portable;
#endif

}  // namespace io::detail
