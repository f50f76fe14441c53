// gen_allocation MODE N M Q SEED: writes one stock-allocation input (SEED fixes it).
//   random       n stores, m items with distinct random names, counts mostly 1..20 (5% zero,
//                1% negative), q requests for random stores and items, 1% of them unlisted names;
//   adversarial  all counts 0 but the last item of the last store, which holds q / 2 units, and
//                q requests from random stores for the item of column 0;
//   wide         n stores and m items all named "a", every count 1, q requests for "a";
//   names        one store and m distinct names of N printable bytes each (N <= 9), every count
//                1, and q requests for random listed names.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace {
__extension__ typedef unsigned __int128 wide;  // for a product modulo a power of 94

// Name number i of the `names` mode: the digits in base 94, from '!' up, of a bijection of
// 0..94^len - 1 (an affine map, its factor prime to 94), so that the names are distinct and
// lie in no particular order.
std::string printable(std::uint64_t i, int len) {
    std::uint64_t space = 1;
    for (int b = 0; b < len; ++b) space *= 94;
    auto v = static_cast<std::uint64_t>((static_cast<wide>(i) * 0x9e3779b97f4a7c15 + 12345) % space);
    std::string w(static_cast<std::size_t>(len), '!');
    for (char& ch : w) ch = static_cast<char>('!' + v % 94), v /= 94;
    return w;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) return 2;
    std::string mode = argv[1];
    long n = std::atol(argv[2]), m = std::atol(argv[3]), q = std::atol(argv[4]);
    std::mt19937_64 rng(std::strtoull(argv[5], nullptr, 10));

    if (mode == "wide" || mode == "names") {
        int len = mode == "names" ? static_cast<int>(n) : 0;
        if (mode == "names") n = 1;
        std::printf("%ld %ld\n", n, m);
        for (long j = 0; j < m; ++j)
            std::printf("%s%c", len ? printable(static_cast<std::uint64_t>(j), len).c_str() : "a",
                        j % 20 == 19 || j == m - 1 ? '\n' : ' ');
        for (long s = 0; s < n; ++s)
            for (long j = 0; j < m; ++j) std::printf("1%c", j % 32 == 31 || j == m - 1 ? '\n' : ' ');
        std::printf("%ld\n", q);
        for (long i = 0; i < q; ++i) {
            long store = 1 + static_cast<long>(rng() % static_cast<std::uint64_t>(n));
            std::printf("%ld %s\n", store, len ? printable(rng() % static_cast<std::uint64_t>(m), len).c_str() : "a");
        }
        return 0;
    }
    bool adversarial = mode == "adversarial";
    if (!adversarial && mode != "random") return 2;

    // Lower-case names of 3 to 10 letters; unlisted names are upper-case, so never listed.
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    while (static_cast<long>(names.size()) < m) {
        std::string w(3 + rng() % 8, 'a');
        for (char& ch : w) ch = static_cast<char>('a' + rng() % 26);
        if (seen.insert(w).second) names.push_back(w);
    }

    std::printf("%ld %ld\n", n, m);
    for (long j = 0; j < m; ++j)
        std::printf("%s%c", names[static_cast<std::size_t>(j)].c_str(), j % 20 == 19 || j == m - 1 ? '\n' : ' ');
    for (long s = 0; s < n; ++s) {
        for (long j = 0; j < m; ++j) {
            long v = 0;
            if (!adversarial) {
                unsigned roll = static_cast<unsigned>(rng() % 100);
                v = roll < 5 ? 0 : roll < 6 ? -static_cast<long>(1 + rng() % 9) : static_cast<long>(1 + rng() % 20);
            } else if (s == n - 1 && j == m - 1) {
                v = q / 2;
            }
            std::printf("%ld%c", v, j == m - 1 ? '\n' : ' ');
        }
    }
    std::printf("%ld\n", q);
    for (long i = 0; i < q; ++i) {
        long store = 1 + static_cast<long>(rng() % static_cast<std::uint64_t>(n));
        if (adversarial) {
            std::printf("%ld %s\n", store, names[0].c_str());
        } else if (rng() % 100 == 0) {
            std::printf("%ld Z%lu\n", store, static_cast<unsigned long>(rng() % 1000));
        } else {
            std::printf("%ld %s\n", store, names[rng() % static_cast<std::uint64_t>(m)].c_str());
        }
    }
}
