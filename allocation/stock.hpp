// The stock-allocation task without its rules: the shop (the sizes, the item index and the two
// tables, read from the input), the request loop, the holders of each column, and writing the
// answer.  How a build holds and serves is in its own file.
//
// Memory, for n stores, m items and D distinct names of B bytes in all:
// - the two tables, 8*n*m bytes, and 4 bytes a store when m >= 16 (how far each row of the unmet
//   table was written); the unmet table's pages that no request writes are never touched;
// - for the builds that track holders, 3 bytes a 16 columns, and 4 bytes a column that are
//   written only where a column's first holder is sought (see holders);
// - the item index: B + 6*D bytes of records (8 more for a name of 255 bytes or more) and at
//   most 8.6*D + 128 bytes of slots, and while the names are read the room of item_index.hpp
//   (names listed again, and those not yet placed: at most 16 MiB, and the slots' growth);
// - about 3 MiB of fixed buffers, and the names of one batch of requests (see batch_words).
// A block grows by copying into one up to eight times as large, of which only the part written
// takes memory, and while it does, the old one is held beside it: for a moment, the stock table
// takes up to 4*n*m bytes more (before the unmet table exists), the records up to B + 6*D more.
// So 7 * 10^7 columns of one name, allocation (d), peak at 8*n*m bytes and a few MiB, and one
// name of 4 MiB asked for many times takes a few times its size (its record, the input buffer
// and a batch's copy).
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console.hpp"
#include "cpu.hpp"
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

// The task's data, read by the constructor up to the stock table: the sizes, the item index, the
// stock table and the unmet table (both n x m, row-major, in the heap).
struct shop {
    std::size_t n, m;
    item_index items;
    block<std::int32_t> stock, unmet;
    // For a row of 16 columns or more, how far its unmet counts reach, so that the zeros after
    // that are written without reading their pages.
    std::vector<std::uint32_t> written;

    explicit shop(io::console& io) : n(size(io, "a number of stores n")), m(size(io, "a number of items m")), items(m) {
        read_names(io);
        read_table(io);
    }
    // A shop of n rows of m counts (row-major) and no names, for the unit tests.
    shop(std::size_t stores, std::size_t columns, std::span<const std::int32_t> counts)
        : n(stores), m(columns), items(0) {
        assert(counts.size() == n * m);
        stock.grow(counts.size());
        std::copy(counts.begin(), counts.end(), stock.get());
        unmet.zeroed(counts.size());
        if (m >= 16) written.assign(n, 0);
    }

    std::int32_t& count(std::size_t s, std::size_t j) const { return stock[s * m + j]; }
    // A request from store row r for column c got nothing that counts as served.
    void unserved(std::size_t r, std::uint32_t c) {
        ++unmet[r * m + c];
        if (!written.empty()) written[r] = std::max(written[r], c + 1);
    }
    // "store S, item J ("NAME")", the name left out for a column that no name stands for.
    std::string cell(std::size_t s, std::uint32_t j) const {
        std::string at = "store " + std::to_string(s + 1) + ", item " + std::to_string(j + 1);
        if (auto w = items.name_of(j)) at += " (" + io::console::quoted(*w) + ")";
        return at;
    }

    // Reads q; requests need a table to be served from.
    std::int64_t requests(io::console& io) const {
        std::int64_t q = io.i32("a number of requests q");
        if (q > 0 && n * m == 0)
            io.expected(n == 0 ? "no requests, as there are no stores" : "no requests, as there are no items");
        return q;
    }

    // Reads the q requests and has serve(r, c, number) serve them in input order: request
    // `number` (from 1), from store row r, for column c; see below.
    template <class Hint, class Serve>
    void serve(io::console& io, std::int64_t q, std::size_t per, Hint hint, Serve serve);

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
        for (std::size_t s = 0; s < n; ++s) put_row(io, line.get(), &stock[s * m], m, m, zeros);
        for (std::size_t s = 0; s < n; ++s)
            put_row(io, line.get(), &unmet[s * m], m, written.empty() ? m : written[s], zeros);
    }

private:
    static std::size_t size(io::console& io, const char* what) {
        return static_cast<std::size_t>(io.integer(0, std::numeric_limits<std::int32_t>::max(), what));
    }

    void read_names(io::console& io) {
        for (std::size_t j = 0; j < m; ++j)
            items.add(io.word([&] { return "item name " + std::to_string(j + 1) + " of " + std::to_string(m); }),
                      static_cast<std::uint32_t>(j));
        items.index();
    }

    // The stock table grows with the counts actually given, so that a header claiming more than
    // the input holds ends at the early end without reserving the claimed size.  It grows by 8
    // at a time, so that the copies, whose fresh pages the kernel clears, take a seventh of its
    // size rather than as much (with the records' growth by 8, against growth by 2: 8% to 12%
    // less time and 15% less memory on allocation (e), 4-byte names, 3% to 8% and 16% on (e),
    // 9-byte names).  Counts are read as one or two digits at random (2% less time on
    // allocation (a)).
    //
    // n*m is exact in 64 bits: on a 32-bit system it may pass what std::size_t holds, and the
    // table runs out of memory once the counts given outgrow it, as it does past memory anywhere.
    void read_table(io::console& io) {
        const std::uint64_t cells = std::uint64_t{n} * m;
        for (std::size_t i = 0, s = 0, j = 0; i < cells;) {
            const std::uint64_t end = std::min(cells, std::max(8 * std::uint64_t{i}, std::uint64_t{1} << 16));
            stock.grow(end);
            for (; i < end; ++i) {
                stock[i] = io.small_i32([&] { return "the count of " + cell(s, static_cast<std::uint32_t>(j)); });
                if (++j == m) j = 0, ++s;
            }
        }
        unmet.zeroed(cells);
        if (m >= 16) written.assign(n, 0);
    }
};

// Where the builds that look beyond the requesting store find stock, for a holding rule under
// which taking a unit leaves a count held or makes it never held again.  A bit a column tells
// whether some store holds it, and the next held column at or after j is the first set bit
// from j on in j's word of 64 bits or, past it, in the first word with a bit set: a disjoint
// set of the words ("the next word with a held column at or after w"), joined in order with
// path halving, so q lookups over m/64 words cost O((m/64 + q) * log_{2 + 64q/m} (m/64)) in
// all, a near-constant per request and O(log m) amortised at worst.  first[j] is 0 until
// column j's first holder is sought, then 1 + that store (left as it was once no store holds
// j): found by a walk down the column, it only moves down the stores, so all its moves together
// cost O(n*m), the size of the table, and its pages stay unwritten (zero) for the columns
// whose first holder no one seeks.  Memory: 4 bytes a column, written only where sought, and
// 3 bytes a 16 columns.  Against a first holder and a next held column for every column, filled
// as the table is read: 17% to 19% less time and 22% less memory for allocate1 and allocate2 on
// allocation (e), 4-byte names, 5% to 10% less time and 18% less memory on (e), 9-byte names.
template <bool (*holds)(std::int32_t)>
class holders {
public:
    explicit holders(shop& of) : shop_(of), words((of.m + 63) / 64) {
        held.zeroed(words);
        for (std::size_t s = 0; s < shop_.n; ++s)
            for (std::size_t w = 0; w < words; ++w) {
                std::uint64_t bits = 0;
                for (std::size_t j = 64 * w, end = std::min(shop_.m, j + 64); j < end; ++j)
                    bits |= std::uint64_t{holds(shop_.count(s, j))} << (j % 64);
                held[w] |= bits;
            }
        for (std::size_t w = 0; w < words; ++w) left += static_cast<std::size_t>(std::popcount(held[w]));
        next.grow(words + 1);  // next[words] = words stands for "no word"
        for (std::size_t w = 0; w <= words; ++w)
            next[w] = static_cast<std::uint32_t>(w < words && held[w] == 0 ? w + 1 : w);
        first.zeroed(shop_.m);
    }

    // The first column at or after j (j < m) that some store holds; m if there is none.  Once
    // no column is held, the answer is m without a look at the set: 5% less time for allocate1
    // and allocate3 on allocation (c), whose stock runs out early.
    std::uint32_t from(std::uint32_t j) {
        assert(j < shop_.m);
        if (left == 0) return static_cast<std::uint32_t>(shop_.m);
        std::size_t w = j / 64;
        if (std::uint64_t rest = held[w] & ~std::uint64_t(0) << (j % 64)) return at(w, rest);
        for (w = w + 1; next[w] != w;) w = next[w] = next[next[w]];
        return w == words ? static_cast<std::uint32_t>(shop_.m) : at(w, held[w]);
    }
    // The first store that holds column j, which some store holds.
    std::size_t first_of(std::uint32_t j) {
        assert(j < shop_.m && held[j / 64] >> (j % 64) & 1);
        if (first[j] == 0) first[j] = static_cast<std::uint32_t>(holder_from(0, j) + 1);
        assert(first[j] <= shop_.n && holds(shop_.count(first[j] - 1, j)));
        return first[j] - 1;
    }

    // Takes a unit of column j from store s, which holds it and is the requesting store or j's
    // first holder; when that empties the column's first holder, first[j] moves on to the next
    // store that holds j, and when none does, the column leaves the set.  first[j] is not
    // looked up when s is store 0, which, holding j, is its first holder, nor written for a
    // column that no store holds any more, which no one asks about again: so a request that
    // empties a column held by store 0 alone touches its word alone (14% less time on (e),
    // 9-byte names, one store).
    void take(std::size_t s, std::uint32_t j) {
        assert(s < shop_.n && j < shop_.m && holds(shop_.count(s, j)));
        if (holds(--shop_.count(s, j))) return;
        std::size_t walk = s + 1;  // on from s, j's first holder until now
        if (s > 0) {
            if (first[j] == 0) walk = 0;         // not sought yet: from the top
            else if (first[j] != s + 1) return;  // j's first holder, another store, still holds it
        }
        std::size_t u = holder_from(walk, j);
        if (u < shop_.n) {
            first[j] = static_cast<std::uint32_t>(u + 1);
            return;
        }
        std::size_t w = j / 64;
        held[w] &= ~(std::uint64_t(1) << (j % 64));
        --left;
        if (held[w] == 0) next[w] = static_cast<std::uint32_t>(w + 1);
    }

private:
    static std::uint32_t at(std::size_t w, std::uint64_t bits) {
        return static_cast<std::uint32_t>(64 * w + static_cast<std::size_t>(std::countr_zero(bits)));
    }
    // The first store from s on that holds column j, or n; the cells below are fetched ahead,
    // as each lies a row further down.
    std::size_t holder_from(std::size_t s, std::uint32_t j) const {
        for (; s < shop_.n && !holds(shop_.count(s, j)); ++s)
            if (s + 8 < shop_.n) cpu::touch(&shop_.count(s + 8, j));
        return s;
    }

    shop& shop_;
    std::size_t words;
    std::size_t left = 0;  // columns held
    block<std::uint64_t> held;
    block<std::uint32_t> next, first;
};

// Requests go in batches of this many: on a large table or index nearly every one misses the
// cache, on its slot, its name's record and its cell, and a batch lets those misses overlap
// (on allocation (a) with a fifth of its requests, 3.0 times the parse-only time instead of 7.2
// times one by one).
constexpr std::size_t batch = item_index::batch;

// The words of a batch until it is looked up: views into the input buffer, and copies in a stash
// of their own for those that were there when it moved (which it does only when reading reaches
// its end), so that reading on never overwrites them.  A batch ends once its words pass
// `budget` bytes, and a stash grown by one long word is given back afterwards.  Against copying
// every word: 4% fewer instructions on allocation (c) with a tenth of its requests, 1% to 5%
// less time on (a).
class batch_words {
public:
    static constexpr std::size_t budget = 16 << 10;
    explicit batch_words(io::console& in) : moves(in, *this, &batch_words::keep_all) { room_for(2 * budget); }
    batch_words(const batch_words&) = delete;
    batch_words& operator=(const batch_words&) = delete;

    void add(std::string_view w) {
        assert(!full());
        words[count++] = w;
        bytes += w.size();
    }
    std::span<const std::string_view> view() const { return {words.data(), count}; }
    bool full() const { return count == batch || bytes >= budget; }
    void clear() {
        count = kept = bytes = stash_end = 0;
        if (room > 2 * budget) room_for(2 * budget);
    }

private:
    // Copies the words still in the input buffer into the stash, then points every copied word
    // at its copy, as the stash may have moved while growing.
    void keep_all() {
        for (; kept < count; ++kept) {
            std::string_view w = words[kept];
            if (w.size() > room - stash_end) room_for(std::max(2 * room, stash_end + w.size()));
            at[kept] = stash_end;
            keep(stash.get() + stash_end, w);
            stash_end += w.size();
        }
        for (std::size_t i = 0; i < kept; ++i) words[i] = {stash.get() + at[i], words[i].size()};
    }
    // Room for `bytes` of words, and behind them for the last one's zero bytes.
    void room_for(std::size_t size) { stash.grow((room = size) + short_word); }

    io::input_watch<batch_words> moves;
    std::array<std::string_view, batch> words;
    std::array<std::size_t, batch> at{};  // where a copied word lies in the stash
    std::size_t count = 0, kept = 0, bytes = 0;
    block<char> stash;
    std::size_t stash_end = 0, room = 0;
};

// Reads the requests `per` at a time (1 for a build that must serve a request before it reads
// the next) and looks their names up together (item_index::columns), so that the misses of a
// batch overlap; then hint(r, c) fetches into the cache the cells that serving will likely
// touch, for the whole batch, and serve() serves it in order.  Against hinting each request just
// before serving it: 9% less time on allocation (c) with a tenth of its requests.
template <class Hint, class Serve>
void shop::serve(io::console& io, std::int64_t q, std::size_t per, Hint hint, Serve serve) {
    assert(per >= 1 && per <= batch);
    std::array<std::size_t, batch> rows;
    std::array<std::uint32_t, batch> columns;
    batch_words words(io);
    for (std::int64_t done = 0; done < q;) {
        std::size_t count = 0;
        for (; count < per && done + static_cast<std::int64_t>(count) < q && !words.full(); ++count) {
            std::int64_t number = done + static_cast<std::int64_t>(count) + 1;
            auto k = io.integer(1, static_cast<std::int64_t>(n),
                                [&] { return "the store number of request " + std::to_string(number); });
            rows[count] = static_cast<std::size_t>(k - 1);
            words.add(io.word([&] { return "the item name of request " + std::to_string(number); }));
        }
        items.columns(words.view(), columns.data());
        for (std::size_t i = 0; i < count; ++i) hint(rows[i], columns[i]);
        for (std::size_t i = 0; i < count; ++i) serve(rows[i], columns[i], done + static_cast<std::int64_t>(i) + 1);
        done += static_cast<std::int64_t>(count);
        words.clear();
    }
}

}  // namespace stock
