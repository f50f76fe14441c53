// gen_flood M Q SEED: one stock-allocation input whose item names all collide under the fixed
// hash that the item index once used, so that an index probing with it does O(m) work per name:
// 1 store, M distinct 8-byte names (bytes 0x21 to 0xff) that all share their home slot in any
// table of up to 2^24 slots, every count 1, and Q requests for random listed names.
//
// That hash took each 8-byte chunk as h = (h ^ chunk) * K1, h ^= h >> 29 (h starting at the
// length), and the home slot as the top bits of h * K2.  Every step can be undone, so a name is
// made backwards from a product h * K2 below 2^40.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

constexpr std::uint64_t k1 = 0x9e3779b97f4a7c15, k2 = 0xbf58476d1ce4e5b9;

// The inverse of an odd number modulo 2^64, by Newton's iteration.
std::uint64_t inverse(std::uint64_t a) {
    std::uint64_t x = a;
    for (int i = 0; i < 6; ++i) x *= 2 - a * x;
    return x;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    long m = std::atol(argv[1]), q = std::atol(argv[2]);
    std::mt19937_64 rng(std::strtoull(argv[3], nullptr, 10));
    const std::uint64_t inv1 = inverse(k1), inv2 = inverse(k2);

    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    while (static_cast<long>(names.size()) < m) {
        std::uint64_t h = (rng() >> 24) * inv2;
        std::uint64_t x = h ^ (h >> 29) ^ (h >> 58);
        std::uint64_t chunk = (x * inv1) ^ 8;
        std::string w(8, ' ');
        bool ok = true;
        for (int b = 0; b < 8; ++b) {
            w[static_cast<std::size_t>(b)] = static_cast<char>(chunk >> (8 * b));
            ok &= (chunk >> (8 * b) & 0xff) > 0x20;
        }
        if (ok && seen.insert(w).second) names.push_back(w);
    }

    std::printf("1 %ld\n", m);
    for (long j = 0; j < m; ++j)
        std::printf("%s%c", names[static_cast<std::size_t>(j)].c_str(), j % 16 == 15 || j == m - 1 ? '\n' : ' ');
    for (long j = 0; j < m; ++j) std::printf("1%c", j % 32 == 31 || j == m - 1 ? '\n' : ' ');
    std::printf("%ld\n", q);
    for (long i = 0; i < q; ++i) std::printf("1 %s\n", names[rng() % static_cast<std::uint64_t>(m)].c_str());
}
