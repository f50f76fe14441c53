// Names crafted against a known key of the item index's hash (allocation/keyed_hash.hpp), for the
// index's unit test and its bench case: 8-byte names of the bytes 0x21 to 0xff that all share one
// 32-bit tag, or all share their home bucket (their top 20 bits of tag are 0, so the home is
// bucket 0 in every table of up to 2^20 buckets) with tags that mostly differ in their low 16
// bits.  So that the names need no access to the hash's tables, each byte's entry is read off the
// hash itself: an 8-byte name's tag is the XOR of one entry per byte and its length's, so that
// tag(w) = tag(z) ^ (each byte i of w: tag(z with byte i of w) ^ tag(z)), for a fixed name z.
//
// One tag, by the generalised birthday method: the 8 bytes in 4 pairs, each pair a list of the
// 223^2 XORs of its two entries; for each value v of their low 16 bits, pairs of the first two
// lists whose XOR has v there, joined with pairs of the last two that have v there too, on their
// high 16 bits: about 2 * 10^4 names a value of v, in O(10^5) steps.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "../../allocation/keyed_hash.hpp"

namespace flood {

// The key that the bench's flood inputs are crafted against (bench/gen_flood.cpp).
constexpr stock::hash_key bench_key{{0x243f6a8885a308d3, 0x13198a2e03707344}};

constexpr std::size_t length = 8;
constexpr unsigned first = 0x21, last = 0xff;  // the bytes a name is made of
constexpr unsigned kinds = last - first + 1;

// The tag of an 8-byte name, from a copy that is followed by 16 readable bytes.
inline std::uint32_t tag(const stock::keyed_hash& hash, std::string_view w) {
    std::array<char, length + stock::short_word> at{};
    for (std::size_t i = 0; i < length; ++i) at[i] = w[i];
    return hash(std::string_view(at.data(), length));
}

// What byte b at place i adds to a tag, against the byte `first` there.
struct entries {
    std::uint32_t base;  // the tag of the name of `first` bytes only
    std::array<std::array<std::uint32_t, kinds>, length> at;

    explicit entries(const stock::keyed_hash& hash) {
        std::string z(length, static_cast<char>(first));
        base = tag(hash, z);
        for (std::size_t i = 0; i < length; ++i)
            for (unsigned b = 0; b < kinds; ++b) {
                std::string w = z;
                w[i] = static_cast<char>(first + b);
                at[i][b] = tag(hash, w) ^ base;
            }
    }
};

// `count` distinct names that share one tag.
inline std::vector<std::string> one_tag(const stock::keyed_hash& hash, std::size_t count) {
    const entries e(hash);
    // The XORs of pair p (bytes 2p and 2p + 1), and for the first and third pair the second
    // byte's entries grouped by their low 16 bits.
    constexpr std::size_t pairs = std::size_t{kinds} * kinds;
    auto pair_of = [&](std::size_t p, std::size_t k) { return e.at[2 * p][k / kinds] ^ e.at[2 * p + 1][k % kinds]; };
    std::vector<std::string> names;
    std::vector<std::uint32_t> left_head(std::size_t(1) << 16), left(pairs);
    std::vector<std::uint32_t> right_head(std::size_t(1) << 16), right(pairs);
    std::vector<std::int32_t> by_high(std::size_t(1) << 16, -1);
    std::vector<std::int32_t> chain;
    std::vector<std::uint64_t> found;  // the first two pairs' indices, as p0 * pairs + p1
    // Pairs of lists (a, b) whose XOR has v in its low 16 bits: for each k of a, the ks of b
    // grouped under low16(a[k]) ^ v.
    auto grouped = [&](std::size_t p, std::vector<std::uint32_t>& head, std::vector<std::uint32_t>& member) {
        std::fill(head.begin(), head.end(), 0);
        for (std::size_t k = 0; k < pairs; ++k) ++head[pair_of(p, k) & 0xFFFF];
        std::uint32_t sum = 0;
        for (std::uint32_t& h : head) sum += h, h = sum - h;
        std::vector<std::uint32_t> fill = head;
        for (std::size_t k = 0; k < pairs; ++k) member[fill[pair_of(p, k) & 0xFFFF]++] = static_cast<std::uint32_t>(k);
    };
    grouped(1, left_head, left);
    grouped(3, right_head, right);
    auto each_match = [&](std::size_t pa, std::size_t pb, const std::vector<std::uint32_t>& head,
                          const std::vector<std::uint32_t>& member, std::uint32_t v, auto&& use) {
        for (std::size_t k = 0; k < pairs; ++k) {
            std::uint32_t x = pair_of(pa, k), want = (x ^ v) & 0xFFFF;
            std::uint32_t end = want == 0xFFFF ? static_cast<std::uint32_t>(pairs) : head[want + 1];
            for (std::uint32_t i = head[want]; i < end; ++i) use(k, member[i], x ^ pair_of(pb, member[i]));
        }
    };
    auto byte = [](std::size_t k, bool second) { return static_cast<char>(first + (second ? k % kinds : k / kinds)); };
    for (std::uint32_t v = 0; names.size() < count; ++v) {
        found.clear(), chain.clear();
        std::fill(by_high.begin(), by_high.end(), -1);
        each_match(0, 1, left_head, left, v, [&](std::size_t a, std::size_t b, std::uint32_t x) {
            chain.push_back(by_high[x >> 16]);
            by_high[x >> 16] = static_cast<std::int32_t>(found.size());
            found.push_back(std::uint64_t{a} * pairs + b);
        });
        each_match(2, 3, right_head, right, v, [&](std::size_t c, std::size_t d, std::uint32_t x) {
            for (std::int32_t i = by_high[x >> 16]; i >= 0 && names.size() < count;
                 i = chain[static_cast<std::size_t>(i)]) {
                const std::uint64_t ab = found[static_cast<std::size_t>(i)];
                auto a = static_cast<std::size_t>(ab / pairs), b = static_cast<std::size_t>(ab % pairs);
                names.push_back({byte(a, false), byte(a, true), byte(b, false), byte(b, true), byte(c, false),
                                 byte(c, true), byte(d, false), byte(d, true)});
            }
        });
    }
    return names;
}

// `count` distinct names whose tags have 0 in their top 20 bits, from random bytes but the last
// two.
inline std::vector<std::string> one_home(const stock::keyed_hash& hash, std::size_t count, std::uint64_t seed) {
    const entries e(hash);
    // The last two bytes' pairs grouped by the top 20 bits of their entries' XOR.
    constexpr std::size_t groups = std::size_t(1) << 20, pairs = std::size_t{kinds} * kinds;
    std::vector<std::uint32_t> head(groups + 1), member(pairs);
    auto top = [&](std::size_t k) { return (e.at[6][k / kinds] ^ e.at[7][k % kinds]) >> 12; };
    for (std::size_t k = 0; k < pairs; ++k) ++head[top(k) + 1];
    for (std::size_t g = 0; g < groups; ++g) head[g + 1] += head[g];
    std::vector<std::uint32_t> fill(head.begin(), head.end() - 1);
    for (std::size_t k = 0; k < pairs; ++k) member[fill[top(k)]++] = static_cast<std::uint32_t>(k);
    std::mt19937_64 rng(seed);
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    while (names.size() < count) {
        // Six bytes from 60 random bits, 10 a byte.
        std::string w(length, ' ');
        std::uint32_t x = e.base;
        std::uint64_t bits = rng();
        for (std::size_t i = 0; i < 6; ++i, bits >>= 10) {
            auto b = static_cast<unsigned>((bits & 0x3FF) * kinds >> 10);
            w[i] = static_cast<char>(first + b), x ^= e.at[i][b];
        }
        std::uint32_t g = x >> 12;
        if (head[g] == head[g + 1]) continue;
        std::uint32_t k = member[head[g]];
        w[6] = static_cast<char>(first + k / kinds), w[7] = static_cast<char>(first + k % kinds);
        if (seen.insert(w).second) names.push_back(w);
    }
    return names;
}

}  // namespace flood
