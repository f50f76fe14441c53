// gen_flood M Q SEED [home]: one stock-allocation input whose M item names are crafted against
// the item index's hash under a fixed key (flood::bench_key, tests/unit/flood.hpp): all 8 bytes
// (0x21 to 0xff), distinct, sharing one tag, or with "home" one home bucket; 1 store, every count
// 1, and Q requests for random listed names, in random order.  A solver draws its own key, so that for it these
// are names crafted against a key it does not have (allocation (c)); index_flood, which builds
// the index under that fixed key, meets them as a flood.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "../tests/unit/flood.hpp"

int main(int argc, char** argv) {
    if (argc != 4 && !(argc == 5 && std::strcmp(argv[4], "home") == 0)) return 2;
    long m = std::atol(argv[1]), q = std::atol(argv[2]);
    std::mt19937_64 rng(std::strtoull(argv[3], nullptr, 10));
    const stock::keyed_hash hash(flood::bench_key);
    std::vector<std::string> names = argc == 5 ? flood::one_home(hash, static_cast<std::size_t>(m), rng())
                                               : flood::one_tag(hash, static_cast<std::size_t>(m));
    std::shuffle(names.begin(), names.end(), rng);
    std::printf("1 %ld\n", m);
    for (long j = 0; j < m; ++j)
        std::printf("%s%c", names[static_cast<std::size_t>(j)].c_str(), j % 16 == 15 || j == m - 1 ? '\n' : ' ');
    for (long j = 0; j < m; ++j) std::printf("1%c", j % 32 == 31 || j == m - 1 ? '\n' : ' ');
    std::printf("%ld\n", q);
    for (long i = 0; i < q; ++i) std::printf("1 %s\n", names[rng() % static_cast<std::uint64_t>(m)].c_str());
}
