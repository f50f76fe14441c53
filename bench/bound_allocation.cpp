// bound_allocation: a lower bound for the stock-allocation builds on their input, so that the
// benchmark shows how far each build is from what no solution can avoid.  It reads the input
// through the solvers' own input layer and does only the memory traffic that any solution
// needs: each table written once (the stock table as it is read, and one 8-byte slot a name,
// in order), each name's bytes touched once (hashed, and copied into one array), a name equal to
// the one before counted once, one load per request into the slots of the names at a place that
// depends on its name (free to overlap with the other requests'), and
// the output written in the builds' own short form for values below 100.  It serves nothing: its
// output is the stock table as read and an unmet table of zeros, which is written without a
// table behind it.  O(input) time; memory: the stock table, the slots and the names.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "../allocation/shop.hpp"
#include "console.hpp"
#include "detail/system.hpp"

namespace sys = io::detail::sys;

namespace {

// Where a name's load goes: its first 8 bytes (the input buffer has room behind every word) and
// its length, mixed by one product.
std::uint64_t place(std::string_view w) {
    std::uint64_t x = 0;
    std::memcpy(&x, w.data(), 8);
    if (w.size() < 8) x &= (std::uint64_t{1} << (8 * w.size())) - 1;
    return (x ^ w.size()) * 0x9e3779b97f4a7c15;
}

}  // namespace

int main(int argc, char** argv) {
    io::console io(argc, argv, "bound_allocation", {});
    auto n = static_cast<std::size_t>(io.integer(0, std::numeric_limits<std::int32_t>::max(), "n"));
    auto m = static_cast<std::size_t>(io.integer(0, std::numeric_limits<std::int32_t>::max(), "m"));
    // Each block written once, where it lies: no growth (the input file's size bounds the names).
    auto* slots = static_cast<std::uint64_t*>(sys::allocate_large(8 * m + 8));
    auto* names = static_cast<char*>(sys::allocate_large(static_cast<std::size_t>(sys::input_size()) + 64));
    std::size_t names_end = 0, distinct = 0;
    std::string_view before;
    std::uint64_t sum = 0;
    for (std::size_t j = 0; j < m; ++j) {
        std::string_view w = io.word("an item name");
        std::uint64_t at = place(w);
        sum += at;
        if (w == before) continue;
        std::memcpy(names + names_end, w.data(), w.size());
        before = {names + names_end, w.size()};
        names_end += w.size();
        slots[distinct++] = at;
    }
    auto* stock = static_cast<std::int32_t*>(sys::allocate_large(4 * n * m + 4));
    for (std::size_t i = 0; i < n * m; ++i) stock[i] = io.small_i32("a count");
    std::int64_t q = io.i32("q");
    for (std::int64_t i = 0; i < q; ++i) {
        sum += static_cast<std::uint64_t>(io.integer(1, static_cast<std::int64_t>(n), "a store"));
        if (distinct > 0) sum += slots[(place(io.word("an item")) >> 32) * distinct >> 32];
    }
    // Both tables in the builds' own form; the unmet table, all zeros here, without reading it.
    std::string zeros;
    for (std::size_t j = 0; j < std::min<std::size_t>(m, 1 << 14); ++j) zeros += "0 ";
    std::vector<char> line(stock::line_bytes);
    for (std::size_t s = 0; s < n; ++s) stock::put_row(io, line.data(), &stock[s * m], m, m, zeros);
    for (std::size_t s = 0; s < n; ++s) stock::put_row(io, line.data(), nullptr, m, 0, zeros);
    io.put(sum % 2 ? "" : " ");  // keeps the loads
    io.put('\n');
}
