// gen_splitting N K SEED [LO HI]: writes an input of split: N, K, then N lengths drawn
// uniformly from [LO, HI] (default [1, 10^18]), SEED fixing them, ten to a line.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

int main(int argc, char** argv) {
    if (argc != 4 && argc != 6) return 2;
    long long n = std::atoll(argv[1]);
    std::mt19937_64 rng(std::strtoull(argv[3], nullptr, 10));
    long long lo = argc == 6 ? std::atoll(argv[4]) : 1, hi = argc == 6 ? std::atoll(argv[5]) : 1000000000000000000;
    std::uniform_int_distribution<long long> length(lo, hi);
    std::printf("%lld %s\n", n, argv[2]);
    for (long long i = 0; i < n; ++i) std::printf("%lld%c", length(rng), i % 10 == 9 || i == n - 1 ? '\n' : ' ');
}
