// gen_allocation MODE N M Q SEED: writes one stock-allocation input (SEED fixes it).
//   random       n stores, m items with distinct random names, counts mostly 1..20 (5% zero,
//                1% negative), q requests for random stores and items, 1% of them unlisted names;
//   adversarial  all counts 0 but the last item of the last store, which holds q / 2 units, and
//                q requests from random stores for the item of column 0.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 6) return 2;
    bool adversarial = std::strcmp(argv[1], "adversarial") == 0;
    if (!adversarial && std::strcmp(argv[1], "random") != 0) return 2;
    long n = std::atol(argv[2]), m = std::atol(argv[3]), q = std::atol(argv[4]);
    std::mt19937_64 rng(std::strtoull(argv[5], nullptr, 10));

    // Lower-case names of 3 to 10 letters; unlisted names are upper-case, so never listed.
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    while (static_cast<long>(names.size()) < m) {
        std::string w(3 + rng() % 8, 'a');
        for (char& ch : w) ch = static_cast<char>('a' + rng() % 26);
        if (seen.insert(w).second) names.push_back(w);
    }

    std::printf("%ld %ld\n", n, m);
    for (long j = 0; j < m; ++j) std::printf("%s%c", names[static_cast<std::size_t>(j)].c_str(), j % 20 == 19 || j == m - 1 ? '\n' : ' ');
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
