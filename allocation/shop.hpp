// The stock-allocation task without its rules: the shop, which reads the sizes, the item names
// and the stock table, keeps the two tables (the stock and the requests that went unmet) and
// writes them as the answer.  How a build holds and serves is in its own file; where the first
// held column and its holders are found, in holders.hpp; how requests are read and looked up, in
// requests.hpp.
//
// Memory of a build, all told, for n stores, m items and D distinct names of B bytes in all:
// - the two tables, 8*n*m bytes, and 4 bytes a store when m >= 16 (how far each row of the unmet
//   table was written); the unmet table's pages that no request writes are never touched;
// - for the builds that track holders, 3 bytes a 16 columns, and 4 bytes a column that are
//   written only where a column's first holder is sought (holders.hpp);
// - the item index, as item_index.hpp states: about B + 6*D bytes of records and 8.6*D of slots,
//   and while the names are read, the room of the names not yet placed;
// - about 3 MiB of fixed buffers, and the names of one batch of requests (requests.hpp).
// A block grows by copying into one up to eight times as large, of which only the part written
// takes memory, and while it does, the old one is held beside it: for a moment, the stock table
// takes up to 4*n*m bytes more (before the unmet table exists), the records up to B + 6*D more.
// So 7 * 10^7 columns of one name, allocation (d), peak at 8*n*m bytes and a few MiB, and one
// name of 4 MiB asked for many times takes a few times its size (its record, the input buffer
// and a batch's copy).
#pragma once

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console.hpp"
#include "item_index.hpp"
#include "storage.hpp"

namespace stock {

// For every build's --help: the input all four read, and where the README describes them.
constexpr std::string_view reads = "n m, m item names, n rows of m counts, q, q requests \"store item\"";
constexpr std::string_view section = "allocate1, allocate2, allocate3, allocate4";

// A row of `width` values formatted through `line`, a buffer of line_bytes, values below 100
// (the bulk of most tables) the short way; its values from `given` on are zeros, put from
// `zeros` ("0 " repeated) without reading them.  The benchmark's bound writes its tables with it
// too.
inline constexpr std::size_t line_bytes = 1 << 14;
inline void put_row(io::console& io, char* line, const std::int32_t* row, std::size_t width, std::size_t given,
                    std::string_view zeros) {
    char* const end = line + line_bytes;
    char* p = line;
    for (std::size_t j = 0; j < given; ++j) {
        if (p > end - 12) {
            io.put(std::string_view(line, static_cast<std::size_t>(p - line)));
            p = line;
        }
        auto v = static_cast<std::uint32_t>(row[j]);
        if (v < 100) {
            // Both digits written and the blank put after the first when there is one digit,
            // without a branch on which, mispredicted in a random mix of one and two digits
            // (3% less time on allocation (a)).
            std::size_t wide = v >= 10;
            auto ones = static_cast<char>('0' + v % 10);
            p[0] = wide ? static_cast<char>('0' + v / 10) : ones;
            p[1] = ones;
            p[1 + wide] = ' ';
            p += 2 + wide;
        } else {
            p = std::to_chars(p, end, row[j]).ptr;
            *p++ = ' ';
        }
    }
    io.put(std::string_view(line, static_cast<std::size_t>(p - line)));
    for (std::size_t left = 2 * (width - given); left > 0;) {
        std::size_t k = std::min(left, zeros.size());
        io.put(zeros.substr(0, k));
        left -= k;
    }
    io.put('\n');
}

// The task's data: the sizes, the item index and the two tables, n x m, row-major, in the heap.
// The constructor reads the input up to the stock table; the builds then count and take through
// the operations below.
class shop {
public:
    explicit shop(io::console& io) : n(size(io, "a number of stores n")), m(size(io, "a number of items m")), index(m) {
        read_names(io);
        read_table(io);
    }
    // A shop of n rows of m counts (row-major) and no names, for the unit tests.
    shop(std::size_t stores, std::size_t items, std::span<const std::int32_t> counts) : n(stores), m(items), index(0) {
        assert(counts.size() == n * m);
        stock_table.grow(counts.size());
        std::copy(counts.begin(), counts.end(), stock_table.get());
        unmet_table.zeroed(counts.size());
        if (m >= 16) written.assign(n, 0);
    }
    shop(const shop&) = delete;
    shop& operator=(const shop&) = delete;

    std::size_t stores() const { return n; }
    std::size_t items() const { return m; }
    const item_index& names() const { return index; }

    // The count of store s (a row, from 0) for item j (a column), and the row of store s.
    const std::int32_t& count(std::size_t s, std::size_t j) const {
        assert(s < n && j < m);
        return stock_table[s * m + j];
    }
    std::span<const std::int32_t> row(std::size_t s) const {
        assert(s < n);
        return {stock_table.get() + s * m, m};  // no value to index when m is 0
    }
    // Takes a unit of item j from store s; returns the count left.
    std::int32_t take(std::size_t s, std::size_t j) {
        assert(s < n && j < m && count(s, j) > std::numeric_limits<std::int32_t>::min());
        return --stock_table[s * m + j];
    }

    // The requests from store r for item c that got nothing that counts as served.
    const std::int32_t& unmet(std::size_t r, std::uint32_t c) const {
        assert(r < n && c < m);
        return unmet_table[r * m + c];
    }
    void unserved(std::size_t r, std::uint32_t c) {
        assert(r < n && c < m);
        ++unmet_table[r * m + c];
        if (!written.empty()) written[r] = std::max(written[r], c + 1);
    }

    // "store S, item J ("NAME")", the name left out for a column that no name stands for.
    std::string cell(std::size_t s, std::uint32_t j) const {
        std::string at = "store " + std::to_string(s + 1) + ", item " + std::to_string(j + 1);
        if (auto w = index.name_of(j)) at += " (" + io::console::quoted(*w) + ")";
        return at;
    }

    // Reads q; requests need a table to be served from.
    std::int64_t requests(io::console& io) const {
        std::int64_t q = io.i32("a number of requests q");
        if (q > 0 && n * m == 0)
            io.expected(n == 0 ? "no requests, as there are no stores" : "no requests, as there are no items");
        return q;
    }

    // The stock table, then the unmet table, one row a line, every value followed by a blank.
    void write(io::console& io) const {
        if (m == 0) {
            // 2n empty lines, which no amount of input bounds (a header alone can ask for 4 GiB
            // of them): written in blocks, not row by row.
            const std::string feeds(std::size_t(1) << 16, '\n');
            for (std::size_t left = 2 * n; left > 0;) {
                std::size_t k = std::min(left, feeds.size());
                io.put(std::string_view(feeds.data(), k));
                left -= k;
            }
            return;
        }
        std::string zeros;
        for (std::size_t j = 0; j < std::min(m, std::size_t(1) << 14); ++j) zeros += "0 ";
        auto line = std::make_unique_for_overwrite<char[]>(line_bytes);
        for (std::size_t s = 0; s < n; ++s) put_row(io, line.get(), &stock_table[s * m], m, m, zeros);
        for (std::size_t s = 0; s < n; ++s)
            put_row(io, line.get(), &unmet_table[s * m], m, written.empty() ? m : written[s], zeros);
    }

private:
    static std::size_t size(io::console& io, const char* what) {
        return static_cast<std::size_t>(io.integer(0, std::numeric_limits<std::int32_t>::max(), what));
    }

    void read_names(io::console& io) {
        for (std::size_t j = 0; j < m; ++j)
            index.add(io.word([&] { return "item name " + std::to_string(j + 1) + " of " + std::to_string(m); }),
                      static_cast<std::uint32_t>(j));
        index.index();
    }

    // The stock table grows with the counts actually given, so that a header claiming more than
    // the input holds ends at the early end without reserving the claimed size.  It grows by 8
    // at a time, so that the copies, whose fresh pages the kernel clears, take a seventh of its
    // size rather than as much (with the records' growth by 8, against growth by 2: 8% to 12%
    // less time and 15% less memory on allocation (e), 4-byte names, 3% to 8% and 16% on (e),
    // 9-byte names).  From a regular file, a table of 2 MiB or more grows at once to as many
    // counts as the input can hold (the reservation takes memory only where counts are
    // written), so that it is not copied again: 3% to 14% less time on allocation (e).  Counts
    // are read as one or two digits at random (2% less time on allocation (a)).
    //
    // n*m is exact in 64 bits: on a 32-bit system it may pass what std::size_t holds, and the
    // table runs out of memory once the counts given outgrow it, as it does past memory anywhere.
    void read_table(io::console& io) {
        const std::uint64_t cells = std::uint64_t{n} * m;
        // The counts that the rest of the input can hold: a count and its blank take 2 bytes.
        const std::uint64_t input = io::console::input_bound(), given = input == 0 ? 0 : input / 2 + 1;
        for (std::size_t i = 0, s = 0, j = 0; i < cells;) {
            const std::uint64_t end =
                std::min(cells, grown_room(i, std::uint64_t{1} << 16, given, sizeof(std::int32_t)));
            stock_table.grow(end);
            for (; i < end; ++i) {
                stock_table[i] = io.small_i32([&] { return "the count of " + cell(s, static_cast<std::uint32_t>(j)); });
                if (++j == m) j = 0, ++s;
            }
        }
        unmet_table.zeroed(cells);
        if (m >= 16) written.assign(n, 0);
    }

    std::size_t n, m;
    item_index index;
    block<std::int32_t> stock_table, unmet_table;
    // For a row of 16 columns or more, how far its unmet counts reach, so that the zeros after
    // that are written without reading their pages.
    std::vector<std::uint32_t> written;
};

}  // namespace stock
