// Writes COUNT random integers (SEED fixes them).  By default they are 32-bit, of all lengths,
// ten to a line; with "one-digit", they are the digits 0 to 9, 2000 to a line, each followed
// by a blank, as in a large stock table.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

int main(int argc, char** argv) {
    if (argc != 3 && !(argc == 4 && std::strcmp(argv[3], "one-digit") == 0)) return 2;
    long long count = std::atoll(argv[1]);
    std::mt19937_64 rng(std::strtoull(argv[2], nullptr, 10));
    for (long long i = 0; i < count; ++i) {
        if (argc == 4) {
            std::printf("%d %s", static_cast<int>(rng() % 10), i % 2000 == 1999 ? "\n" : "");
            continue;
        }
        int bits = static_cast<int>(rng() % 32);
        auto v = static_cast<std::int32_t>(static_cast<std::uint32_t>(rng()) >> bits);
        std::printf("%d%c", static_cast<int>(v), i % 10 == 9 ? '\n' : ' ');
    }
}
