// Writes COUNT random 32-bit integers (SEED fixes them), ten to a line, of all lengths.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    long long count = std::atoll(argv[1]);
    std::mt19937_64 rng(std::strtoull(argv[2], nullptr, 10));
    for (long long i = 0; i < count; ++i) {
        int bits = static_cast<int>(rng() % 32);
        auto v = static_cast<std::int32_t>(static_cast<std::uint32_t>(rng()) >> bits);
        std::printf("%d%c", static_cast<int>(v), i % 10 == 9 ? '\n' : ' ');
    }
}
