// split_ref: the benchmark's reference for split, the plain ordered-map step loop.  The
// lengths go into an ordered map from length to multiplicity; each step takes the greatest
// length x and its multiplicity c, answers x when k <= c, and otherwise lowers k by c,
// removes the entry of x and then adds c to the larger part of x and then to the smaller.
// Reads n, k and n lengths through the solvers' input layer, so that the comparison is one of
// the algorithms alone.  O(log m) per step with m entries; the steps on length 0 grow with k.
#include <cstdint>
#include <limits>
#include <map>

#include "console.hpp"

int main(int argc, char** argv) {
    io::console io(argc, argv, "split_ref", {});
    auto n = io.integer(1, std::numeric_limits<std::int32_t>::max(), "the number of lengths n");
    auto k = static_cast<std::uint64_t>(io.integer(1, std::numeric_limits<std::int64_t>::max(), "the pick number k"));
    std::map<std::int64_t, std::uint64_t> m;
    for (std::int64_t i = 0; i < n; ++i) m[io.i64("a length")] += 1;
    while (k > 0) {
        std::int64_t x = m.rbegin()->first;
        std::int64_t a = x / 2;
        std::int64_t b = x & 1 ? a : a - 1;
        std::uint64_t c = m[x];
        if (k <= c) {
            io.put(x);
            io.put('\n');
            return 0;
        }
        k -= c;
        m.erase(x);
        m[a] += c;
        m[b] += c;
    }
}
