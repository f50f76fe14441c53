// split: segments are taken longest first; a taken segment of length x leaves two parts, the
// larger x / 2 (truncated toward zero) and the smaller that one again when x is odd, one less
// when x is even.  Every segment of the greatest length is retired at once, its count going to
// each of its two parts, and that loop defines the length taken at pick k, which is written
// (negative lengths included: their parts are longer than they are).
// Input: n, k, then n lengths (64-bit, any sign).  Output: the length and a line feed.
//
// The answer comes in closed form, without the loop.  For x >= 0 the parts are floor(x / 2)
// and floor((x - 1) / 2), and the parts of x after d halvings are exactly
//     floor((x - i) / 2^d)  for i = 0 .. 2^d - 1.
// That holds at d = 0, and the parts of y = floor((x - i) / 2^d) are floor(y / 2) =
// floor((x - i) / 2^(d+1)) and floor((y - 1) / 2) = floor((x - i - 2^d) / 2^(d+1)), the terms
// i and i + 2^d of depth d + 1.  (That step needs y >= 0; below a negative part the form may
// fail, but there every part is 0 or less, so it changes no count of lengths v >= 1.)  At
// depth d the parts of length v >= 1 or more are those with x - i >= v 2^d, so x yields
//     N(x, v) = sum over d >= 0 of clamp(x - v 2^d + 1, 0, 2^d)
// segments of length v or more in all.  Both parts of a positive length are shorter than it,
// so while positive lengths are left the picks never grow (retiring a class of c segments is c
// picks of that length in a row), and each of those segments, whose ancestors are longer
// still, is picked before any shorter one: the first P(v) picks, with P(v) the sum of N(x, v)
// over the positive lengths x, are exactly the segments of length v or more, and pick k has
// length v or more exactly when P(v) >= k.  P falls as v grows, so the answer is the greatest
// v with P(v) >= k, found by bisection over [1, longest].  P(1) is the sum S of the positive
// lengths; for k > S the positive segments are used up first, and from then on the greatest
// length is 0 (0 leaves 0 and -1, and no negative length or part passes 0), so the answer is 0.
// Over the sorted lengths with prefix sums, depth d of P(v) is 2^d for each x >= (v + 1) 2^d
// plus x - v 2^d + 1 for each x in [v 2^d, (v + 1) 2^d): two binary searches (picks.hpp).
// With no length of 0 or more, a short loop follows the greatest negative length (below).
//
// Width: P(v) <= S < 2^31 * 2^63 = 2^94, so prefix sums and counts are unsigned 128-bit and
// exact for every n and k.
// Cost: O(n) to read and radix-sort the positive lengths, then O(63 * 63 * log n) for the
// bisection.  Memory: 16 bytes per positive length (the lengths as read and the sort's other
// half, then the prefix sums in their place) plus the input layer's buffers.
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "../allocation/storage.hpp"
#include "console.hpp"
#include "picks.hpp"

namespace {

using stock::block;

// Sorts x[0, m) ascending, using y[0, m) as the other half, and returns the one of the two
// that holds the sorted lengths.  Least significant digit first, 11 bits a digit, skipping the
// digits that all lengths share: O(m) per pass, against O(m log m) for a comparison sort, with
// which the whole run took 2.8 times as long at m = 1.6 * 10^7.  Digits of 11 bits take 6
// passes over lengths near 10^18 where bytes take 8, and their 2048 counters stay in the cache:
// 15% less processor time on 1.6 * 10^7 lengths (the split cases of `make bench`), where 13 and
// 16 bits took more than bytes.
std::uint64_t* sort(std::uint64_t* x, std::uint64_t* y, std::size_t m) {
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

}  // namespace

constexpr io::about usage{
    "takes segments longest first, each leaving two parts, and writes the length "
    "taken at pick k.",
    "n k, then n lengths",
    "split",
};

int main(int argc, char** argv) {
    io::console io(argc, argv, SOLVERS_PROGRAM, usage);
    auto n = io.integer(1, std::numeric_limits<std::int32_t>::max(), "the number of lengths n");
    auto k = static_cast<std::uint64_t>(io.integer(1, std::numeric_limits<std::int64_t>::max(), "the pick number k"));

    // Only the positive lengths are kept.  0 is never split into anything longer, so once
    // it is the greatest every further pick is 0; negative lengths matter only when no
    // length is 0 or more, and then only the greatest of them.
    //
    // Their block is sized once for all n lengths, as far as the input can hold them (a length
    // takes two bytes at least), and in large blocks on the huge-page hint, as is the sort's:
    // 31% less processor time on 1.6 * 10^7 lengths (the split cases of `make bench`), most of
    // it the kernel's, in faults and in clearing the pages of each growth.  From a pipe,
    // or past a file that grows while it is read, the block starts at 2^20 lengths and grows by
    // 2, so that a header claiming more lengths than follow reserves no more than those read.
    const auto claimed = static_cast<std::uint64_t>(n);
    std::uint64_t room = std::min<std::uint64_t>(claimed, std::uint64_t{1} << 20);
    if (std::uint64_t bytes = io::console::input_bound())  // within an eighth of the address space
        room = std::min({claimed, bytes / 2 + 1, std::uint64_t{std::numeric_limits<std::size_t>::max() / 64}});
    block<std::uint64_t> positive;  // and one word more, for the prefix sums (below)
    positive.grow(static_cast<std::size_t>(room) + 1);
    std::size_t m = 0;
    bool zero = false;
    std::int64_t neg = std::numeric_limits<std::int64_t>::min();
    std::uint64_t negs = 0;
    for (std::int64_t i = 0; i < n; ++i) {
        auto v = io.i64([i, n] { return "length " + std::to_string(i + 1) + " of " + std::to_string(n); });
        if (v > 0) {
            if (m == room) positive.grow(static_cast<std::size_t>(room = std::min(claimed, 2 * room)) + 1);
            positive[m++] = static_cast<std::uint64_t>(v);
        } else if (v == 0) {
            zero = true;
        } else if (v > neg) {
            neg = v, negs = 1;
        } else {
            negs += v == neg;
        }
    }

    if (m == 0 && !zero) {
        // Each step's greatest is the larger part of the one before, x / 2 toward zero, above
        // every other length; an odd x gives it both parts, so twice the count.  -1 leaves
        // two 0s, and 0 stays the greatest.
        std::int64_t x = neg;
        std::uint64_t c = negs;
        while (x < 0 && k > c) {
            k -= c;
            if (x & 1) c *= 2;
            x /= 2;
        }
        io.put(x);
        io.put('\n');
        return 0;
    }

    // The sort's other half, which then holds the high words of the prefix sums, the sorted
    // lengths giving way to the low words.
    block<std::uint64_t> other;
    other.grow(m + 1);
    std::uint64_t* low = sort(positive.get(), other.get(), m);
    const picks::lengths sorted(low, low == positive.get() ? other.get() : positive.get(), m);
    io.put(sorted.taken_at(k));
    io.put('\n');
}
