// The 128-bit product and sums of splitting/wide.hpp against shift-and-add over the same sums,
// on the products whose middle partial sums carry, and on random pairs.  The portable preset
// runs the pair-of-halves path.
#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>

#include "check.hpp"
#include "wide.hpp"

namespace {

using wide_number::wide;

// a * b as the sum of a shifted by each set bit of b.
wide shifted_sum(std::uint64_t a, std::uint64_t b) {
    wide sum = 0;
    for (int i = 0; i < 64; ++i)
        if (b >> i & 1) sum += wide_number::join(i == 0 ? 0 : a >> (64 - i), a << i);
    return sum;
}

void check_product(std::uint64_t a, std::uint64_t b) {
    const wide p = wide_number::product(a, b), q = shifted_sum(a, b);
    CHECK(wide_number::high(p) == wide_number::high(q) && wide_number::low(p) == wide_number::low(q),
          "product of " + std::to_string(a) + " and " + std::to_string(b));
}

}  // namespace

int main() {
    constexpr std::uint64_t all = ~std::uint64_t{0};
    const wide square = wide_number::product(all, all);  // 2^128 - 2^65 + 1
    CHECK(wide_number::high(square) == all - 1 && wide_number::low(square) == 1, "(2^64 - 1)^2");
    // Products of 3 and lengths near 2^64 / 3 (the carry that split's sums need).
    using list = std::initializer_list<std::uint64_t>;
    for (const std::uint64_t a : list{6148914694040607823U, 6148914694040607822U, all, all >> 1, 0xFFFFFFFFU,
                                      0x100000000U, 0xFFFFFFFF00000000U, 0, 1})
        for (const std::uint64_t b : list{3, 9, all, all >> 1, 0xFFFFFFFFU, 0x1FFFFFFFFU, 0, 1})
            check_product(a, b), check_product(b, a);
    std::mt19937_64 random(12345);
    for (int i = 0; i < 20000; ++i) check_product(random(), random() >> (i % 64));

    const wide x = wide_number::join(1, 0) - 1;
    CHECK(wide_number::high(x) == 0 && wide_number::low(x) == all, "the borrow of 2^64 - 1");
    CHECK(wide_number::high(x + 1) == 1 && wide_number::low(x + 1) == 0, "the carry of 2^64 - 1 + 1");
    CHECK(wide_number::join(1, 0) >= x && !(x >= wide_number::join(1, 0)), "the order across the halves");
}
