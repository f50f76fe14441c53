// The length taken at pick k, counted from the sorted positive lengths in closed form (split.cpp
// derives it): P(v), the number of picks of length v or more, from the prefix sums of the lengths
// by two binary searches a depth, and the greatest v with P(v) >= k by bisection over
// [1, longest]; 0 once k passes the sum of the lengths.
//
// Cost: O(m) for the prefix sums, then O(63 * 63 * log m) for the bisection, whatever k is.
// Memory: none beyond the caller's two arrays of m + 1 words.  Counts are unsigned 128-bit
// (wide.hpp), exact for every m < 2^31 and lengths below 2^63.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>

#include "wide.hpp"

namespace picks {

using wide_number::wide;

// The sorted positive lengths x_0 <= ... <= x_(m-1) as their prefix sums S_i = x_0 + ... +
// x_(i-1), i = 0 .. m, as low and high words in two arrays.  x_i is S_(i+1) - S_i, and the
// low words alone give it exactly, since x_i < 2^64.
class lengths {
public:
    // From the `count` lengths in x[0, count), ascending, each from 1 to 2^63 - 1, whose places
    // the low words take (each length read before its place is written); the high words go to
    // high_words[0, count].  Both arrays hold count + 1 words.
    lengths(std::uint64_t* x, std::uint64_t* high_words, std::size_t count) : low(x), high(high_words), m(count) {
        wide s = 0;
        for (std::size_t i = 0; i <= m; ++i) {
            std::uint64_t v = i < m ? x[i] : 0;
            // x_(i-1) is the low word of S_i less that of S_(i-1), already in place.
            assert(i == m || (v >= 1 && v < std::uint64_t{1} << 63 && (i == 0 || v >= wide_number::low(s) - x[i - 1])));
            x[i] = wide_number::low(s), high_words[i] = wide_number::high(s);
            s += v;
        }
        total = s;
    }

    // The length taken at pick k >= 1: the greatest v with P(v) >= k, or 0 when k passes the
    // sum of the lengths (the positive segments are used up, and 0 is the greatest from then on).
    std::uint64_t taken_at(std::uint64_t k) const {
        assert(k >= 1);
        if (!(total >= k)) return 0;
        std::uint64_t answer = 1;
        for (std::uint64_t hi = at(m - 1); answer < hi;) {
            std::uint64_t mid = answer + (hi - answer + 1) / 2;
            if (reaches(mid, k)) answer = mid;
            else hi = mid - 1;
        }
        return answer;
    }

private:
    std::uint64_t at(std::size_t i) const { return low[i + 1] - low[i]; }
    wide prefix(std::size_t i) const { return wide_number::join(high[i], low[i]); }

    // The first i >= from with x_i >= t, or m.
    std::size_t first(std::size_t from, std::uint64_t t) const {
        std::size_t lo = from, hi = m;
        while (lo < hi) {
            std::size_t mid = lo + (hi - lo) / 2;
            if (at(mid) < t) lo = mid + 1;
            else hi = mid;
        }
        return lo;
    }

    // Whether P(v) >= k, for v >= 1: adds up the depths while a length reaches v 2^d, and stops
    // once k is reached.  t = v 2^d stays at most the longest length, below 2^63, so t + 2^d
    // <= 2t cannot wrap.
    bool reaches(std::uint64_t v, std::uint64_t k) const {
        wide count = 0;
        std::size_t lo = 0;
        for (std::uint64_t t = v, w = 1;; t *= 2, w *= 2) {
            lo = first(lo, t);
            if (lo == m) return false;
            std::size_t hi = first(lo, t + w);
            count += wide_number::product(w, m - hi) + (prefix(hi) - prefix(lo)) - wide_number::product(hi - lo, t - 1);
            if (count >= k) return true;
        }
    }

    const std::uint64_t *low, *high;
    std::size_t m;
    wide total;
};

}  // namespace picks
