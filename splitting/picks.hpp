// The length taken at pick k, counted from the positive lengths in closed form (split.cpp
// derives it): P(v), the number of picks of length v or more, from the count and the sum of the
// lengths below each v 2^d, and the greatest v with P(v) >= k by bisection over [1, longest];
// 0 once k passes the sum of the lengths.
//
// The count and the sum below a threshold need the lengths in order only around it, so they are
// not sorted whole: one pass deals them into 1024 bands by their top bits, each band's count and
// sum known, and a band is sorted, with the prefix sums of its lengths in their place, only when
// a threshold first falls into it.  The bisection asks about a few tens of bands (10 to 53 on
// the split cases of `make bench`, 1 % to 6 % of the lengths), so that the lengths move about
// once rather than once a radix digit: against a radix sort of all of them, 0.90 s of processor
// time became 0.36 s (-60 %) on "split, 3.2*10^7 lengths, k=10^15".  Dealing into 2048 bands
// took 16 % more time there, into 512 or 256 no less.
//
// Cost: O(m) for the bands, O(size) for each band sorted (by radix, at most the passes of a sort
// of all m), then O(63 * 63 * log m) for the bisection, whatever k is.  Memory: the two arrays
// of m words that the caller hands over, and under 0.5 MiB for the bands and the counters of a
// band's sort.  Counts and sums are unsigned 128-bit (wide.hpp), exact for every m < 2^31 and
// lengths below 2^63.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "wide.hpp"

namespace picks {

using wide_number::wide;

// Sorts x[0, m) ascending, using y[0, m) as the other half, and returns the one of the two that
// holds the sorted lengths.  Least significant digit first, 11 bits a digit, skipping the digits
// that all lengths share: O(m) per pass, against O(m log m) for a comparison sort, with which the
// bands took 17 % more processor time on "split, 3.2*10^7 lengths, k=10^15" (and a sort of all
// the lengths, before there were bands, 2.8 times as long).  Digits of 11 bits take 6 passes over
// lengths near 10^18 where bytes take 8, and their 2048 counters stay in the cache: 15% less
// processor time on a sort of 1.6 * 10^7 lengths, where 13 and 16 bits took more than bytes.
inline std::uint64_t* sort(std::uint64_t* x, std::uint64_t* y, std::size_t m) {
    if (m == 0) return x;
    constexpr unsigned bits = 11, passes = (64 + bits - 1) / bits;
    constexpr std::size_t radix = std::size_t{1} << bits;
    auto digit = [](std::uint64_t v, unsigned d) { return static_cast<std::size_t>(v >> (bits * d) & (radix - 1)); };
    std::vector<std::array<std::size_t, radix>> count(passes);
    for (std::size_t j = 0; j < m; ++j)
        for (unsigned d = 0; d < passes; ++d) ++count[d][digit(x[j], d)];
    std::vector<std::size_t> at(radix);
    for (unsigned d = 0; d < passes; ++d) {
        if (count[d][digit(x[0], d)] == m) continue;
        for (std::size_t v = 0, sum = 0; v < radix; ++v) at[v] = sum, sum += count[d][v];
        for (std::size_t j = 0; j < m; ++j) y[at[digit(x[j], d)]++] = x[j];
        std::swap(x, y);
    }
    return x;
}

class lengths {
public:
    // From the `count` lengths in x[0, count), in any order, each from 1 to 2^63 - 1, the least
    // of them `lowest` and the greatest `highest` (when there are any); y[0, count) is room.
    // Both arrays are the object's from then on.
    lengths(std::uint64_t* x, std::uint64_t* y, std::size_t count, std::uint64_t lowest, std::uint64_t highest)
        : m(count), least(lowest), longest(highest), part(bands + 1) {
        if (m == 0) return;
        assert(least >= 1 && least <= longest && longest < std::uint64_t{1} << 63);
        while ((longest >> shift) - (least >> shift) >= bands) ++shift;
        first_band = least >> shift;
        std::vector<std::size_t> size(bands);
        std::vector<wide> sum(bands);
        for (std::size_t j = 0; j < m; ++j) {
            assert(x[j] >= least && x[j] <= longest);
            std::size_t b = band_of(x[j]);
            ++size[b], sum[b] += x[j];
        }
        for (std::size_t b = 0; b < bands; ++b) {
            part[b + 1].start = part[b].start + size[b];
            part[b + 1].before = part[b].before + sum[b];
        }
        // Every band's lengths into their places in y, in input order; x is left free.
        std::vector<std::size_t> at(bands);
        for (std::size_t b = 0; b < bands; ++b) at[b] = part[b].start;
        for (std::size_t j = 0; j < m; ++j) y[at[band_of(x[j])]++] = x[j];
        dealt = y, room = x;
    }

    // The length taken at pick k >= 1: the greatest v with P(v) >= k, or 0 when k passes the
    // sum of the lengths (the positive segments are used up, and 0 is the greatest from then on).
    std::uint64_t taken_at(std::uint64_t k) {
        assert(k >= 1);
        if (!(part[bands].before >= k)) return 0;
        std::uint64_t answer = 1;
        for (std::uint64_t hi = longest; answer < hi;) {
            std::uint64_t mid = answer + (hi - answer + 1) / 2;
            if (reaches(mid, k)) answer = mid;
            else hi = mid - 1;
        }
        return answer;
    }

private:
    static constexpr std::size_t bands = 1024;

    // The lengths from part[b].start to part[b + 1].start, all with the same top bits, and the
    // sum of those in the bands before.  Once sorted, lengths i of the band is low[i] - low[i - 1]
    // (low[-1] = 0), and the sum of its first i + 1 lengths is high[i] 2^64 + low[i]: their place
    // in one array holds the low words, the same place in the other the high words.
    struct band {
        std::size_t start = 0;
        wide before = 0;
        const std::uint64_t *low = nullptr, *high = nullptr;  // null until the band is sorted
    };

    std::size_t band_of(std::uint64_t x) const { return static_cast<std::size_t>((x >> shift) - first_band); }

    // The band b, sorted.
    const band& sorted(std::size_t b) {
        band& p = part[b];
        if (p.low) return p;
        const std::size_t size = part[b + 1].start - p.start;
        std::uint64_t *x = dealt + p.start, *y = room + p.start;
        std::uint64_t* low = sort(x, y, size);
        std::uint64_t* high = low == x ? y : x;
        wide s = 0;
        for (std::size_t i = 0; i < size; ++i) {
            s += low[i];
            low[i] = wide_number::low(s), high[i] = wide_number::high(s);
        }
        p.low = low, p.high = high;
        return p;
    }

    // The number of lengths below t and their sum.
    std::pair<std::size_t, wide> below(std::uint64_t t) {
        if (t <= least) return {0, 0};
        if (t > longest) return {m, part[bands].before};
        const std::size_t b = band_of(t);
        const band& p = sorted(b);
        auto at = [&p](std::size_t i) { return p.low[i] - (i ? p.low[i - 1] : 0); };
        std::size_t lo = 0, hi = part[b + 1].start - p.start;
        while (lo < hi) {
            std::size_t mid = lo + (hi - lo) / 2;
            if (at(mid) < t) lo = mid + 1;
            else hi = mid;
        }
        wide in_band = lo ? wide_number::join(p.high[lo - 1], p.low[lo - 1]) : 0;
        return {p.start + lo, p.before + in_band};
    }

    // Whether P(v) >= k, for v >= 1: adds up the depths while a length reaches t = v 2^d, and
    // stops once k is reached.  Depth d counts 2^d for each length from t + 2^d on and x - t + 1
    // for each x in [t, t + 2^d).  t stays at most the longest length, below 2^63, so t + 2^d
    // <= 2t cannot wrap.
    bool reaches(std::uint64_t v, std::uint64_t k) {
        wide count = 0;
        for (std::uint64_t t = v, w = 1;; t *= 2, w *= 2) {
            auto [lo, sum_lo] = below(t);
            if (lo == m) return false;
            auto [hi, sum_hi] = below(t + w);
            count += wide_number::product(w, m - hi) + (sum_hi - sum_lo) - wide_number::product(hi - lo, t - 1);
            if (count >= k) return true;
        }
    }

    std::size_t m;
    std::uint64_t least, longest;
    unsigned shift = 0;                               // a band is the lengths with the same x >> shift,
    std::uint64_t first_band = 0;                     // less that of the least length
    std::vector<band> part;                           // bands + 1, the last one past the lengths
    std::uint64_t *dealt = nullptr, *room = nullptr;  // the lengths in bands, and the room beside them
};

}  // namespace picks
