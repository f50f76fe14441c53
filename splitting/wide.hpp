// Unsigned 128-bit numbers, with the few operations that split needs: sums and differences,
// the product of two 64-bit numbers, and a number built from or taken apart into its two 64-bit
// halves.  Arithmetic wraps modulo 2^128, as unsigned arithmetic does.  Where the compiler has
// a 128-bit type of its own (SOLVERS_INT128: 64-bit targets) that is used; elsewhere a pair of
// 64-bit halves gives the same results.
#pragma once

#include <cstdint>

#include "cpu.hpp"

namespace wide_number {

#if SOLVERS_INT128
__extension__ typedef unsigned __int128 wide;

inline wide join(std::uint64_t high, std::uint64_t low) { return wide{high} << 64 | low; }
inline wide product(std::uint64_t a, std::uint64_t b) { return wide{a} * b; }
inline std::uint64_t low(wide x) { return static_cast<std::uint64_t>(x); }
inline std::uint64_t high(wide x) { return static_cast<std::uint64_t>(x >> 64); }
#else
struct wide {
    std::uint64_t lo = 0, hi = 0;
    constexpr wide() = default;
    constexpr wide(std::uint64_t v) : lo(v) {}  // NOLINT(google-explicit-constructor): as the built-in type
    constexpr wide(std::uint64_t h, std::uint64_t l) : lo(l), hi(h) {}

    friend constexpr wide operator+(wide a, wide b) {
        wide r{a.hi + b.hi, a.lo + b.lo};
        r.hi += r.lo < a.lo;  // the carry
        return r;
    }
    friend constexpr wide operator-(wide a, wide b) {
        wide r{a.hi - b.hi, a.lo - b.lo};
        r.hi -= a.lo < b.lo;  // the borrow
        return r;
    }
    constexpr wide& operator+=(wide b) { return *this = *this + b; }
    constexpr wide& operator-=(wide b) { return *this = *this - b; }
    friend constexpr bool operator>=(wide a, wide b) { return a.hi != b.hi ? a.hi > b.hi : a.lo >= b.lo; }
};

inline wide join(std::uint64_t high, std::uint64_t low) { return {high, low}; }
// By 32-bit halves: a * b = ah bh 2^64 + (ah bl + al bh) 2^32 + al bl.
inline wide product(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t al = a & 0xFFFFFFFF, ah = a >> 32, bl = b & 0xFFFFFFFF, bh = b >> 32;
    const std::uint64_t ll = al * bl, lh = al * bh, hl = ah * bl, hh = ah * bh;
    const std::uint64_t mid = (ll >> 32) + (lh & 0xFFFFFFFF) + (hl & 0xFFFFFFFF);  // below 3 * 2^32
    return {hh + (lh >> 32) + (hl >> 32) + (mid >> 32), (mid << 32) | (ll & 0xFFFFFFFF)};
}
inline std::uint64_t low(wide x) { return x.lo; }
inline std::uint64_t high(wide x) { return x.hi; }
#endif

}  // namespace wide_number
