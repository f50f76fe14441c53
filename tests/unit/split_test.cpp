// The pick count of splitting/picks.hpp against the splitting itself: on small random multisets,
// every pick against taking the greatest segment one at a time (zeros and negative lengths in the
// multiset, as the solver drops them once a length of 0 or more is there); on lengths near 2^62
// and 2^63, whose sums pass 2^64, picks near the sum and near 2^63 against retiring each class of
// equal lengths at once.  A failure names the lengths and k.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "check.hpp"
#include "picks.hpp"

namespace {

// A taken segment of length x leaves x / 2, truncated toward zero, and that again when x is odd,
// one less when it is even.
std::int64_t larger(std::int64_t x) { return x / 2; }
std::int64_t smaller(std::int64_t x) { return x / 2 - (x % 2 == 0); }

std::string text_of(const std::vector<std::int64_t>& lengths, std::uint64_t k) {
    std::string text = "lengths";
    for (std::int64_t x : lengths) text += " " + std::to_string(x);
    return text + ", k " + std::to_string(k);
}

// What the solver hands the count: the positive lengths, sorted, with a word more for the sums.
struct counted {
    std::vector<std::uint64_t> low, high;
    picks::lengths sorted;

    explicit counted(const std::vector<std::int64_t>& lengths)
        : low(sorted_positive(lengths)), high(low.size()), sorted(low.data(), high.data(), low.size() - 1) {}

    static std::vector<std::uint64_t> sorted_positive(const std::vector<std::int64_t>& lengths) {
        std::vector<std::uint64_t> x;
        for (std::int64_t v : lengths)
            if (v > 0) x.push_back(static_cast<std::uint64_t>(v));
        std::sort(x.begin(), x.end());
        x.push_back(0);
        return x;
    }
};

// The lengths taken at picks 1 .. count, one segment at a time.
std::vector<std::int64_t> one_at_a_time(const std::vector<std::int64_t>& lengths, std::size_t count) {
    std::priority_queue<std::int64_t> segments(lengths.begin(), lengths.end());
    std::vector<std::int64_t> taken;
    while (taken.size() < count) {
        std::int64_t x = segments.top();
        segments.pop();
        taken.push_back(x);
        segments.push(larger(x)), segments.push(smaller(x));
    }
    return taken;
}

// The length taken at pick k, each class of equal lengths retired at once while k passes its
// count.  Once the greatest is 0 or less, no positive length is left and the answer is 0.
std::uint64_t by_classes(const std::vector<std::int64_t>& lengths, std::uint64_t k) {
    std::map<std::int64_t, std::uint64_t> count;  // every count below n + k, within 64 bits
    for (std::int64_t x : lengths) ++count[x];
    for (;;) {
        auto [x, c] = *count.rbegin();
        if (x <= 0) return 0;
        if (k <= c) return static_cast<std::uint64_t>(x);
        k -= c;
        count.erase(x);
        count[larger(x)] += c, count[smaller(x)] += c;
    }
}

void small_multisets() {
    std::mt19937_64 random(38);
    for (int round = 0; round < 300; ++round) {
        std::vector<std::int64_t> lengths(1 + random() % 8);
        const std::uint64_t top = round < 100 ? 9 : 130;
        for (std::int64_t& x : lengths) x = static_cast<std::int64_t>(random() % (top + 4)) - 3;
        if (*std::max_element(lengths.begin(), lengths.end()) < 0) continue;  // the solver's other path
        std::size_t sum = 0;
        for (std::int64_t x : lengths) sum += x > 0 ? static_cast<std::size_t>(x) : 0;
        const counted c(lengths);
        const std::vector<std::int64_t> taken = one_at_a_time(lengths, sum + 2);
        for (std::size_t k = 1; k <= sum + 2; ++k) {
            const std::int64_t expected = taken[k - 1];
            const auto found = static_cast<std::int64_t>(c.sorted.taken_at(k));
            CHECK(found == expected,
                  text_of(lengths, k) + ": " + std::to_string(found) + ", not " + std::to_string(expected));
        }
    }
}

void check_large(const std::vector<std::int64_t>& lengths, std::uint64_t k) {
    const std::uint64_t found = counted(lengths).sorted.taken_at(k), expected = by_classes(lengths, k);
    CHECK(found == expected, text_of(lengths, k) + ": " + std::to_string(found) + ", not " + std::to_string(expected));
}

void large_lengths() {
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max(), half = std::int64_t{1} << 62;
    constexpr auto last = static_cast<std::uint64_t>(most);
    using list = std::initializer_list<std::int64_t>;
    // One length: the picks around its sum, past which every pick is 0.
    for (std::int64_t x : list{most, most - 1, half, half + 1, half - 1, 3 * (half / 2), 3 * (half / 2) + 1}) {
        const auto sum = static_cast<std::uint64_t>(x);
        for (std::uint64_t k : {std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{3}, sum / 2, sum / 2 + 1, sum - 2,
                                sum - 1, sum, sum + 1, last})
            if (k <= last) check_large({x}, k);
    }
    // Two lengths whose sum reaches 2^63 - 1 at most, then four and thirty near 2^63 whose sums
    // pass 2^64, where only the 128-bit counts are exact.
    std::mt19937_64 random(62);
    for (int round = 0; round < 40; ++round) {
        const std::int64_t a = half - static_cast<std::int64_t>(random() % 1000),
                           b = most - a - static_cast<std::int64_t>(random() % 3);
        const auto sum = static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b);
        for (std::uint64_t k : {sum - 1, sum, sum + 1, random() % sum + 1})
            if (k <= last) check_large({a, b}, k);
        for (const std::size_t count : {std::size_t{4}, std::size_t{30}}) {
            std::vector<std::int64_t> near(count);
            for (std::int64_t& x : near) x = most - static_cast<std::int64_t>(random() % (round < 20 ? 4 : half));
            for (std::uint64_t k : {last, last - 1, random() % last + 1, (random() >> (1 + random() % 62)) + 1})
                check_large(near, k);
        }
    }
}

}  // namespace

int main() {
    small_multisets();
    large_lengths();
}
