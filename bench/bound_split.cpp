// bound_split: a lower bound for split on its input, so that the benchmark shows how far split
// is from what no solution of its kind can avoid.  It reads n, k and the n lengths through the
// solvers' own input layer, writes the positive ones once into a block sized for them (a count
// of the picks needs a second look at the lengths around thresholds that are known only once
// all of them are read), and writes one number.  O(n) time, 8 bytes a positive length.
#include <cstdint>
#include <limits>

#include "console.hpp"
#include "detail/system.hpp"

namespace sys = io::detail::sys;

int main(int argc, char** argv) {
    io::console io(argc, argv, "bound_split", {});
    auto n = static_cast<std::size_t>(io.integer(1, std::numeric_limits<std::int32_t>::max(), "n"));
    auto k = static_cast<std::uint64_t>(io.integer(1, std::numeric_limits<std::int64_t>::max(), "k"));
    auto* kept = static_cast<std::uint64_t*>(sys::allocate_large(8 * n));
    std::size_t m = 0;
    for (std::size_t i = 0; i < n; ++i) {
        std::int64_t v = io.i64("a length");
        if (v > 0) kept[m++] = static_cast<std::uint64_t>(v);
    }
    io.put(m > 0 ? kept[m / 2] % (k | 1) : 0);
    io.put('\n');
}
