// allocate1: serves requests for named items out of the stock of n stores and writes the final
// stock table and the table of requests that got nothing.
//
// Input: n and m, m item names (column order), the n x m counts row by row, q, then q requests
// "store item".  A name listed twice stands for its last column, an unlisted name for column 0.
// A store holds an item when its count is above 0.  A request for column c takes one unit from
// the first column j >= c that some store holds: from the requesting store if it holds j, else
// from the lowest-numbered store that does; when no store holds any column from c on, it adds 1
// to the unmet cell (store, c).  Output: the stock table, then the unmet table, one row a line,
// every value followed by a blank.
//
// A count only ever goes down while it is held, so the first holder of each column only moves
// down the stores and a column nobody holds stays empty: a first-holder index per column and a
// "next held column" disjoint set serve each request in amortised O(1) plus the name lookup.
// Time O(n*m + q + length of the names); memory the two tables (8*n*m bytes, and up to 1/32 of
// that more), O(m) and the names.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "io.hpp"

namespace {

// Column of every listed name, by linear probing over a power-of-two table at least twice the
// number of names.  A slot keeps the length (up to 2^32 - 1: a longer one is compared in full)
// and the first 8 bytes of its name, so that a short name is found without looking further; the
// name of column j is names[at[j], at[j + 1]).
struct item_index {
    struct key {
        std::uint64_t hash, head;
        std::size_t len;
    };
    struct slot {
        std::uint64_t head = 0;
        std::uint32_t len = 0, col = none;
    };
    static constexpr std::uint32_t none = ~std::uint32_t{0};
    std::string names;
    std::vector<std::size_t> at{0};
    std::vector<slot> slots;
    int shift = 63;

    static key key_of(std::string_view w) {
        key k{w.size(), 0, w.size()};
        for (std::size_t i = 0; i < w.size(); i += 8) {
            std::uint64_t chunk = 0;
            for (std::size_t b = 0; b < 8 && i + b < w.size(); ++b)
                chunk |= std::uint64_t{static_cast<unsigned char>(w[i + b])} << (8 * b);
            if (i == 0) k.head = chunk;
            k.hash = (k.hash ^ chunk) * 0x9e3779b97f4a7c15;
            k.hash ^= k.hash >> 29;
        }
        return k;
    }
    static std::uint32_t short_len(std::size_t len) { return static_cast<std::uint32_t>(std::min<std::size_t>(len, none)); }
    std::size_t home(const key& k) const { return static_cast<std::size_t>((k.hash * 0xbf58476d1ce4e5b9) >> shift); }
    std::string_view name(std::uint32_t j) const { return std::string_view(names).substr(at[j], at[j + 1] - at[j]); }

    // The slot of w, or the empty slot where it belongs.  Inlined into the request loop, where
    // the compiler would otherwise leave a call.
    [[gnu::always_inline]] std::size_t find(const key& k, std::string_view w) const {
        std::size_t mask = slots.size() - 1;
        for (std::size_t i = home(k);; i = (i + 1) & mask) {
            const slot& s = slots[i];
            if (s.col == none) return i;
            if (s.len == short_len(k.len) && s.head == k.head && (k.len <= 8 || name(s.col).substr(8) == w.substr(8))) return i;
        }
    }

    void add(std::string_view w) {
        names += w;
        at.push_back(names.size());
    }
    // Indexes the names added, in column order, so that a repeated name ends on its last column.
    void build() {
        std::size_t m = at.size() - 1;
        while (std::size_t(1) << (64 - shift) < 2 * m) --shift;
        slots.assign(std::size_t(1) << (64 - shift), slot{});
        for (std::uint32_t j = 0; j < m; ++j) {
            key k = key_of(name(j));
            slots[find(k, name(j))] = {k.head, short_len(k.len), j};
        }
    }
    void prefetch(const key& k) const { __builtin_prefetch(&slots[home(k)]); }
    std::uint32_t column(const key& k, std::string_view w) const {
        std::uint32_t j = slots[find(k, w)].col;
        return j == none ? 0 : j;
    }
};

// A table of counts in one block from the C allocator: the stock table grows by realloc, which
// can move a large block without copying it or touching its pages again, and calloc gives the
// unmet table fresh zero pages, of which only those written to cost anything.
struct c_free {
    void operator()(std::int32_t* p) const { std::free(p); }
};
using table = std::unique_ptr<std::int32_t[], c_free>;

// The block that `get` allocates; while memory runs out it calls the new-handler, as new does,
// and the input layer's handler ends the run with its message.
template <class Get>
std::int32_t* allocated(Get get) {
    for (;;) {
        if (void* p = get()) return static_cast<std::int32_t*>(p);
        std::get_new_handler()();
    }
}

}  // namespace

constexpr std::string_view usage =
    "Usage: allocate1 < INPUT\n"
    "allocate1: serves requests for named items from a table of store stocks, then writes the\n"
    "final stock table and the table of requests that got nothing.\n"
    "Input on standard input, as whitespace-separated tokens: n m, m item names, n rows of m counts, q, q requests \"store item\".\n"
    "Options: --help (this text), --version.  README.md, section \"allocate1, allocate2, allocate3, allocate4\", has the details.\n";

int main(int argc, char** argv) {
    io::console io(argc, argv, "allocate1", usage);
    constexpr std::int64_t top = std::numeric_limits<std::int32_t>::max();
    auto n = static_cast<std::size_t>(io.integer(0, top, "a number of stores n"));
    auto m = static_cast<std::size_t>(io.integer(0, top, "a number of items m"));

    item_index items;
    for (std::size_t j = 0; j < m; ++j) items.add(io.word("an item name"));
    items.build();

    // The stock table grows with the counts actually given, so a header claiming more than
    // the input holds ends at the early end without reserving the claimed size.  On the way,
    // first[j] becomes the first store holding column j (n: none).
    std::size_t cells = n * m;
    table stock;
    std::vector<std::uint32_t> first(m, static_cast<std::uint32_t>(n));
    for (std::size_t i = 0, s = 0, j = 0; i < cells;) {
        std::size_t end = std::min(cells, std::max(2 * i, std::size_t(1) << 16));
        std::int32_t* grown = allocated([&] { return std::realloc(stock.get(), end * sizeof(std::int32_t)); });
        (void)stock.release();  // realloc has freed or kept it
        stock.reset(grown);
        for (; i < end; ++i) {
            std::int32_t v = io.i32("a count");
            stock[i] = v;
            if (v > 0 && first[j] == n) first[j] = static_cast<std::uint32_t>(s);
            if (++j == m) j = 0, ++s;
        }
    }
    table unmet(cells == 0 ? nullptr : allocated([&] { return std::calloc(cells, sizeof(std::int32_t)); }));
    // A row of 16 columns or more keeps how far its unmet counts reach, so that the zeros after
    // that are put without reading their pages (at 4 bytes a row, 1/32 of the tables at most).
    std::vector<std::uint32_t> written(m >= 16 ? n : 0);
    auto unserved = [&](std::size_t r, std::uint32_t c) {
        ++unmet[r * m + c];
        if (!written.empty()) written[r] = std::max(written[r], c + 1);
    };

    // next[j]: a column at or after j, equal to j exactly when some store holds j; next[m] = m.
    std::vector<std::uint32_t> next(m + 1);
    for (std::size_t j = 0; j <= m; ++j) next[j] = static_cast<std::uint32_t>(j < m && first[j] == n ? j + 1 : j);
    auto held_from = [&](std::uint32_t j) {
        while (next[j] != j) j = next[j] = next[next[j]];
        return j;
    };
    // Takes a unit of column j from store s, which holds it; when that empties the column's
    // first holder, moves first[j] on to the next store that holds j.
    auto take = [&](std::size_t s, std::uint32_t j) {
        if (--stock[s * m + j] > 0 || first[j] != s) return;
        std::size_t t = s + 1;
        for (; t < n && stock[t * m + j] <= 0; ++t)
            if (t + 8 < n) __builtin_prefetch(&stock[(t + 8) * m + j]);
        first[j] = static_cast<std::uint32_t>(t);
        if (t == n) next[j] = j + 1;
    };

    std::int64_t q = io.i32("a number of requests q");
    if (q > 0 && cells == 0) io.expected(n == 0 ? "no requests, as there are no stores" : "no requests, as there are no items");
    // On a large table nearly every request misses the cache twice, on its name's slot and on
    // its cell.  So requests go in batches through three passes: read them, prefetching their
    // slots; look their names up, prefetching the cells they are likely to touch; serve them.
    constexpr std::int64_t batch = 64;
    struct request {
        std::size_t r, at;
        item_index::key key;
        std::uint32_t c;
    } ahead[batch];
    std::string words;  // the names of the batch, end to end
    for (std::int64_t done = 0; done < q; done += batch) {
        std::int64_t count = std::min(batch, q - done);
        words.clear();
        for (std::int64_t i = 0; i < count; ++i) {
            std::int64_t k = io.i32("a store number");
            if (k < 1 || static_cast<std::size_t>(k) > n)
                io.range_error(1, static_cast<std::int64_t>(n), "the store number of request " + std::to_string(done + i + 1));
            std::string_view w = io.word("an item name");
            ahead[i] = {static_cast<std::size_t>(k - 1), words.size(), item_index::key_of(w), 0};
            items.prefetch(ahead[i].key);
            if (w.size() > 8) words += w;  // a shorter name is all in its key
        }
        for (std::int64_t i = 0; i < count; ++i) {
            request& a = ahead[i];
            a.c = items.column(a.key, std::string_view(words).substr(a.at, a.key.len));
            std::uint32_t j = held_from(a.c);
            __builtin_prefetch(j < m ? &stock[a.r * m + j] : &unmet[a.r * m + a.c]);
        }
        for (std::int64_t i = 0; i < count; ++i) {
            auto [r, c] = std::pair(ahead[i].r, ahead[i].c);
            std::uint32_t j = held_from(c);
            if (j == m) unserved(r, c);
            else if (stock[r * m + j] > 0) take(r, j);
            else take(first[j], j);
        }
    }

    if (m == 0) {
        // 2n empty lines, which no amount of input bounds (a header alone can ask for 4 GiB of
        // them): written in blocks, not row by row.
        const std::string feeds(std::size_t(1) << 16, '\n');
        for (std::size_t left = 2 * n; left > 0;) {
            std::size_t k = std::min(left, feeds.size());
            io.put(std::string_view(feeds.data(), k));
            left -= k;
        }
        return 0;
    }

    // A row is formatted in one go, values below 100 (the bulk of most tables) the short way;
    // a row's unmet counts after the last one written to are zeros, put without reading them.
    std::string zeros;
    for (std::size_t j = 0; j < m; ++j) zeros += "0 ";
    zeros += '\n';
    std::vector<char> line(12 * m);
    auto put_row = [&](const std::int32_t* row, std::size_t given) {
        char* p = line.data();
        for (std::size_t j = 0; j < given; ++j) {
            auto v = static_cast<std::uint32_t>(row[j]);
            if (v < 10) *p++ = static_cast<char>('0' + v);
            else if (v < 100) *p++ = static_cast<char>('0' + v / 10), *p++ = static_cast<char>('0' + v % 10);
            else p = std::to_chars(p, line.data() + line.size(), row[j]).ptr;
            *p++ = ' ';
        }
        io.put(std::string_view(line.data(), static_cast<std::size_t>(p - line.data())));
        io.put(std::string_view(zeros).substr(2 * given));
    };
    for (std::size_t s = 0; s < n; ++s) put_row(stock.get() + s * m, m);
    for (std::size_t s = 0; s < n; ++s) put_row(unmet.get() + s * m, written.empty() ? m : written[s]);
}
