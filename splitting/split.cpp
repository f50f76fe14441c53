// split: segments are taken longest first; a taken segment of length x leaves two parts, the
// larger x / 2 (truncated toward zero) and the smaller that one again when x is odd, one less
// when x is even.  Every segment of the greatest length is retired at once, its count going to
// each of its two parts, and that loop defines the length taken at pick k, which is written
// (negative lengths included: their parts are longer than they are).
// Input: n, k, then n lengths (64-bit, any sign).  Output: the length and a line feed.
// Cost: one sort of the input, O(n log n), then O(1) per class of equal lengths retired,
// about 2 log2(L) classes per input length L whatever k is.  Memory: 12 bytes per input
// length plus the queue of parts, O(n).
//
// Width: the multiplicities add up to n plus the picks already retired, and a class is retired
// only while k exceeds its multiplicity, so every count stays below n + k < 2^31 + 2^63 <
// 2^64 (negative lengths and the parts of 0 included: they only add to that sum).  Unsigned
// 64-bit counts are exact for every n and k.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "io.hpp"

namespace {

// The walk over the classes, greatest first.  top and cnt are the distinct positive input
// lengths, greatest first, and their counts, with a 0 behind the last.  The queue is a ring
// of lengths qv and counts qc, live from head to tail; lastv and lastc copy its tail entry.
struct walk {
    const std::uint64_t* top;
    const std::uint32_t* cnt;
    std::uint64_t k;
    std::vector<std::uint64_t> qv, qc;
    std::size_t head = 0, tail = 0;
    std::uint64_t lastv = std::numeric_limits<std::uint64_t>::max(), lastc = 0;
};

// Retires classes until pick k falls in one (true, its length in answer) or the queue has no
// room for one more step (false).  The loop works on local copies and calls nothing, so that
// its state stays in registers.
//
// For x > y >= 1 both parts of x are at least as long as both parts of y, so retiring classes
// greatest first produces parts in non-increasing order: the queue, equal lengths merged at
// its tail, stays sorted, and the greatest class is at the front of the input or of the queue
// or both.  The queue is empty only before the first step, where its slot 0 offers length 0.
// Once retired, the tail entry holds a length above every part still to come, so the check
// against lastv never merges into it.  Length 0 is reached only when no positive length is
// left, and from then on every pick is 0.
bool steps(walk& w, std::uint64_t& answer) {
    const std::uint64_t* top = w.top;
    const std::uint32_t* cnt = w.cnt;
    std::uint64_t* qv = w.qv.data();
    std::uint64_t* qc = w.qc.data();
    std::size_t mask = w.qv.size() - 1, head = w.head, tail = w.tail;
    std::uint64_t k = w.k, lastv = w.lastv, lastc = w.lastc;
    bool found = false;
    for (;;) {
        // These branches are well predicted: the input side wins once per distinct input
        // length, the queue some sixty times as often.  The rest of the step is branch-free.
        std::uint64_t x, c, front = qv[head & mask];
        if (front > *top) {
            x = front;
            c = qc[head++ & mask];
        } else {
            x = *top++;
            c = *cnt++;
            if (front == x) c += qc[head++ & mask];
        }
        if (k <= c || x == 0) {
            answer = x;
            found = true;
            break;
        }
        k -= c;
        // The larger part x / 2, into the tail entry when equal to it; the smaller one,
        // one less, behind it when x is even (for odd x it is the same part, counted twice,
        // and the slot written behind the tail stays unused).
        std::uint64_t a = x / 2, odd = x & 1, merge = a == lastv;
        tail -= merge;
        lastc = (lastc & (0 - merge)) + (c << odd);
        qv[tail & mask] = a;
        qc[tail & mask] = lastc;
        ++tail;
        qv[tail & mask] = a - 1;
        qc[tail & mask] = c;
        tail += 1 - odd;
        lastv = odd ? a : a - 1;
        lastc = odd ? lastc : c;
        if (tail - head + 2 > mask) break;
    }
    w.top = top;
    w.cnt = cnt;
    w.head = head;
    w.tail = tail;
    w.k = k;
    w.lastv = lastv;
    w.lastc = lastc;
    return found;
}

// Doubles the ring, keeping every live entry at its index.
void grow(walk& w) {
    std::size_t mask = w.qv.size() - 1, wide = 2 * mask + 1;
    std::vector<std::uint64_t> qv(wide + 1), qc(wide + 1);
    for (std::size_t j = w.head; j != w.tail; ++j) {
        qv[j & wide] = w.qv[j & mask];
        qc[j & wide] = w.qc[j & mask];
    }
    w.qv.swap(qv);
    w.qc.swap(qc);
}

}  // namespace

constexpr std::string_view usage =
    "Usage: split < INPUT\n"
    "split: takes segments longest first, each leaving two parts, and writes the length\n"
    "taken at pick k.\n"
    "Input on standard input, as whitespace-separated tokens: n k, then n lengths.\n"
    "Options: --help (this text), --version.  README.md, section \"split\", has the details.\n";

int main(int argc, char** argv) {
    io::console io(argc, argv, "split", usage);
    auto n = io.integer(1, std::numeric_limits<std::int32_t>::max(), "the number of lengths n");
    auto k = static_cast<std::uint64_t>(io.integer(1, std::numeric_limits<std::int64_t>::max(), "the pick number k"));

    // Only the positive lengths are kept.  0 is never split into anything longer, so once
    // it is the greatest every further pick is 0; negative lengths matter only when no
    // length is 0 or more, and then only the greatest of them.
    std::vector<std::uint64_t> top;
    top.reserve(static_cast<std::size_t>(std::min<std::int64_t>(n, 1 << 16)));
    bool zero = false;
    std::int64_t neg = std::numeric_limits<std::int64_t>::min();
    std::uint64_t negs = 0;
    for (std::int64_t i = 0; i < n; ++i) {
        std::int64_t v = io.i64("a length");
        if (v > 0) top.push_back(static_cast<std::uint64_t>(v));
        else if (v == 0) zero = true;
        else if (v > neg) neg = v, negs = 1;
        else negs += v == neg;
    }

    if (top.empty() && !zero) {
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

    // The distinct positive lengths, greatest first, with their counts; a 0 behind the last
    // ends the walk.
    std::sort(top.begin(), top.end(), std::greater<>());
    std::vector<std::uint32_t> cnt;
    std::size_t u = 0;
    for (std::size_t j = 0, e; j < top.size(); j = e) {
        for (e = j + 1; e < top.size() && top[e] == top[j];) ++e;
        top[u++] = top[j];
        cnt.push_back(static_cast<std::uint32_t>(e - j));
    }
    top.resize(u);
    top.push_back(0);
    cnt.push_back(0);

    walk w{top.data(), cnt.data(), k, std::vector<std::uint64_t>(1 << 12), std::vector<std::uint64_t>(1 << 12)};
    std::uint64_t answer = 0;
    while (!steps(w, answer)) grow(w);
    io.put(answer);
    io.put('\n');
}
