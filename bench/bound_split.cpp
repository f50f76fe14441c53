// bound_split: a lower bound for split on its input, so that the benchmark shows how far split
// is from what no solution of its kind can avoid.  It reads n, k and the n lengths through the
// solvers' own input layer, writes the positive ones once into a block sized for them, and then
// does the memory traffic of the radix sort's passes, one for each 11-bit digit in which the
// lengths differ, as plain copies between two halves (a pass can take no less than reading and
// writing every length once), and writes one number.  O(n) time, 16 bytes a positive length.
#include <cstdint>
#include <cstring>
#include <limits>

#include "console.hpp"
#include "detail/system.hpp"

namespace sys = io::detail::sys;

int main(int argc, char** argv) {
    io::console io(argc, argv, "bound_split", {});
    auto n = static_cast<std::size_t>(io.integer(1, std::numeric_limits<std::int32_t>::max(), "n"));
    auto k = static_cast<std::uint64_t>(io.integer(1, std::numeric_limits<std::int64_t>::max(), "k"));
    auto* from = static_cast<std::uint64_t*>(sys::allocate_large(8 * n));
    std::size_t m = 0;
    std::uint64_t all = 0, any = 0;  // the bits that every length has, and that some length has
    all = ~all;
    for (std::size_t i = 0; i < n; ++i) {
        std::int64_t v = io.i64("a length");
        if (v <= 0) continue;
        auto x = static_cast<std::uint64_t>(v);
        from[m++] = x, all &= x, any |= x;
    }
    auto* to = static_cast<std::uint64_t*>(sys::allocate_large(8 * m + 8));
    constexpr unsigned bits = 11;
    std::uint64_t differ = all ^ any;
    for (unsigned d = 0; d * bits < 64; ++d) {
        if ((differ >> (d * bits) & ((std::uint64_t{1} << bits) - 1)) == 0) continue;
        std::memcpy(to, from, 8 * m);
        std::swap(from, to);
    }
    io.put(m > 0 ? from[m / 2] % (k | 1) : 0);
    io.put('\n');
}
