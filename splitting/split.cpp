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
// Depth d of P(v) is 2^d for each x >= (v + 1) 2^d plus x - v 2^d + 1 for each x in
// [v 2^d, (v + 1) 2^d): the count and the sum of the lengths below two thresholds, which the
// lengths give once dealt into bands by their top bits, a band sorted only when a threshold
// falls into it (picks.hpp).
// With no length of 0 or more, a short loop follows the greatest negative length (below).
//
// Width: P(v) <= S < 2^31 * 2^63 = 2^94, so prefix sums and counts are unsigned 128-bit and
// exact for every n and k.
// Cost: O(n) to read the positive lengths and deal them into bands, at most O(n) more to sort
// the bands asked about (on random lengths a few percent of them), then O(63 * 63 * log n) for
// the bisection.  Memory: 16 bytes per positive length (the lengths as read and the room they
// are dealt into, then a sorted band's prefix sums in their place), under 0.5 MiB for the bands
// and the sort's counters, and the input layer's buffers.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "../allocation/storage.hpp"
#include "console.hpp"
#include "picks.hpp"

using stock::block;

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
    // takes two bytes at least), and in large blocks on the huge-page hint, as is the room that
    // they are dealt into: 31% less processor time on 1.6 * 10^7 lengths (the split cases of
    // `make bench`), most of it the kernel's, in faults and in clearing the pages of each
    // growth.  From a pipe,
    // or past a file that grows while it is read, the block starts at 2^20 lengths and grows by
    // 2, so that a header claiming more lengths than follow reserves no more than those read.
    const auto claimed = static_cast<std::uint64_t>(n);
    std::uint64_t room = std::min<std::uint64_t>(claimed, std::uint64_t{1} << 20);
    if (std::uint64_t bytes = io::console::input_bound())  // within an eighth of the address space
        room = std::min({claimed, bytes / 2 + 1, std::uint64_t{std::numeric_limits<std::size_t>::max() / 64}});
    block<std::uint64_t> positive;
    positive.grow(static_cast<std::size_t>(room));
    std::size_t m = 0;
    std::uint64_t least = std::numeric_limits<std::uint64_t>::max(), longest = 0;  // of the positive ones
    bool zero = false;
    std::int64_t neg = std::numeric_limits<std::int64_t>::min();
    std::uint64_t negs = 0;
    for (std::int64_t i = 0; i < n; ++i) {
        auto v = io.i64([i, n] { return "length " + std::to_string(i + 1) + " of " + std::to_string(n); });
        if (v > 0) {
            if (m == room) positive.grow(static_cast<std::size_t>(room = std::min(claimed, 2 * room)));
            const auto x = static_cast<std::uint64_t>(v);
            positive[m++] = x;
            least = std::min(least, x), longest = std::max(longest, x);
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

    // The room that the bands are dealt into, beside the lengths as read.
    block<std::uint64_t> other;
    other.grow(m);
    picks::lengths positives(positive.get(), other.get(), m, least, longest);
    io.put(positives.taken_at(k));
    io.put('\n');
}
