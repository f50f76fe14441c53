// gen_selection N Q NOT_MALE NAMES SEED: an input of the selection solvers with N contestants
// of random 32-bit ids and scores and small eligibility values, then Q olympiad names.
// NOT_MALE is how many contestants get a word other than "male", at random places, or -1 for
// a random word each; NAMES is one name to ask Q times, or "random" for a mix of the seven
// known names and two unknown ones.  SEED fixes everything.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 6) return 2;
    long long n = std::atoll(argv[1]), q = std::atoll(argv[2]), not_male = std::atoll(argv[3]);
    const char* names = argv[4];
    std::mt19937_64 rng(std::strtoull(argv[5], nullptr, 10));
    std::vector<bool> other(static_cast<std::size_t>(n), false);
    for (long long k = 0; k < not_male && k < n; ++k) {
        std::size_t at;
        do at = static_cast<std::size_t>(rng() % static_cast<std::uint64_t>(n));
        while (other[at]);
        other[at] = true;
    }
    const char* words[] = {"male", "female", "Male", "x"};
    std::printf("%lld\n", n);
    for (long long i = 0; i < n; ++i) {
        const char* word = not_male < 0 ? words[rng() % 4] : other[static_cast<std::size_t>(i)] ? "female" : "male";
        auto id = static_cast<std::int32_t>(static_cast<std::uint32_t>(rng()));
        auto a = static_cast<int>(rng() % 21);
        auto b = static_cast<int>(rng() % 31);
        auto score = static_cast<std::int32_t>(static_cast<std::uint32_t>(rng()));
        std::printf("%d %s %d %d %d\n", static_cast<int>(id), word, a, b, static_cast<int>(score));
    }
    const char* known[] = {"IOI", "CEOI", "EGOI", "EJOI", "BaltOI", "BalkOI", "JBOI", "ioi", "Olympiad"};
    std::printf("%lld\n", q);
    for (long long i = 0; i < q; ++i) std::printf("%s\n", std::strcmp(names, "random") == 0 ? known[rng() % 9] : names);
}
