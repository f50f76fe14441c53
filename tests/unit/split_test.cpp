// The pick count of splitting/picks.hpp against the splitting itself: on small random multisets,
// every pick against taking the greatest segment one at a time (zeros and negative lengths in the
// multiset, as the solver drops them once a length of 0 or more is there); on lengths near 2^62
// and 2^63, whose sums pass 2^64, picks near the sum and near 2^63 against retiring each class of
// equal lengths at once; on thousands of lengths, crowded into one band or spread over all.
// A failure names the lengths and k.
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
    for (std::size_t i = 0; i < lengths.size() && i < 8; ++i) text += " " + std::to_string(lengths[i]);
    if (lengths.size() > 8) text += " ... (" + std::to_string(lengths.size()) + " in all)";
    return text + ", k " + std::to_string(k);
}

// What the solver hands the count: the positive lengths in input order, with as much room.
struct counted {
    std::vector<std::uint64_t> x, room;
    picks::lengths positive;

    explicit counted(const std::vector<std::int64_t>& lengths)
        : x(positive_of(lengths)),
          room(x.size()),
          positive(x.data(), room.data(), x.size(), x.empty() ? 0 : *std::min_element(x.begin(), x.end()),
                   x.empty() ? 0 : *std::max_element(x.begin(), x.end())) {}

    static std::vector<std::uint64_t> positive_of(const std::vector<std::int64_t>& lengths) {
        std::vector<std::uint64_t> x;
        for (std::int64_t v : lengths)
            if (v > 0) x.push_back(static_cast<std::uint64_t>(v));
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
        counted c(lengths);
        const std::vector<std::int64_t> taken = one_at_a_time(lengths, sum + 2);
        for (std::size_t k = 1; k <= sum + 2; ++k) {
            const std::int64_t expected = taken[k - 1];
            const auto found = static_cast<std::int64_t>(c.positive.taken_at(k));
            CHECK(found == expected,
                  text_of(lengths, k) + ": " + std::to_string(found) + ", not " + std::to_string(expected));
        }
    }
}

void check_large(const std::vector<std::int64_t>& lengths, std::uint64_t k) {
    const std::uint64_t found = counted(lengths).positive.taken_at(k), expected = by_classes(lengths, k);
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

// Thousands of lengths, so that bands hold many of them, sorted by radix over the digits in
// which they differ: crowded into one band beside one far longer length, spread over all bands,
// and a few values repeated many times each.
void many_lengths() {
    std::mt19937_64 random(2048);
    constexpr std::int64_t base = std::int64_t{1} << 40;
    const std::function<std::int64_t()> kinds[] = {
        [&] { return base + static_cast<std::int64_t>(random() % (1 << 20)); },
        [&] { return static_cast<std::int64_t>(random() % 1000000000000000000 + 1); },
        [&] { return std::int64_t{5} + static_cast<std::int64_t>(random() % 3) * (base + 1); },
    };
    for (const auto& kind : kinds) {
        std::vector<std::int64_t> lengths(3000);
        for (std::int64_t& x : lengths) x = kind();
        lengths.push_back(base << 10);
        constexpr std::uint64_t last = std::numeric_limits<std::int64_t>::max();
        std::uint64_t sum = 0;  // up to the greatest k
        for (std::int64_t x : lengths) sum = std::min(sum + static_cast<std::uint64_t>(x), last);
        for (std::uint64_t k :
             {std::uint64_t{1}, std::uint64_t{4000}, random() % 100000 + 1, random() % sum + 1, sum, sum + 1})
            if (k <= last) check_large(lengths, k);
    }
}

}  // namespace

int main() {
    small_multisets();
    large_lengths();
    many_lengths();
}
