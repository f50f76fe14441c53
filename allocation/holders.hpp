// Where the builds that look beyond the requesting store find stock: the first held column from
// a requested one on, and the first store that holds a column.
#pragma once

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>

#include "cpu.hpp"
#include "shop.hpp"
#include "storage.hpp"

namespace stock {

// For a holding rule under which taking a unit leaves a count held or makes it never held again.  A
// bit a column tells whether some store holds it, and the next held column at or after j is the
// first set bit from j on in j's word of 64 bits or, past it, in the first word with a bit set: a
// disjoint set of the words ("the next word with a held column at or after w"), joined in order
// with path halving, so q lookups over m/64 words cost O((m/64 + q) * log_{2 + 64q/m} (m/64)) in
// all, a near-constant per request and O(log m) amortised at worst.  first[j] is 0 until column j's
// first holder is sought, then 1 + that store (left as it was once no store holds j): found by a
// walk down the column, it only moves down the stores, so all its moves together cost O(n*m), the
// size of the table, and its pages stay unwritten (zero) for the columns whose first holder no one
// seeks.  Memory: 4 bytes a column, written only where sought, and 3 bytes a 16 columns.  Against a
// first holder and a next held column for every column, filled as the table is read: 17% to 19%
// less time and 22% less memory for allocate1 and allocate2 on allocation (e), 4-byte names, 5% to
// 10% less time and 18% less memory on (e), 9-byte names.
template <bool (*holds)(std::int32_t)>
class holders {
public:
    explicit holders(shop& of) : shop_(of), words((of.items() + 63) / 64) {
        held.zeroed(words);
        for (std::size_t s = 0; s < shop_.stores(); ++s) {
            std::span<const std::int32_t> row = shop_.row(s);
            for (std::size_t w = 0; w < words; ++w) {
                std::uint64_t bits = 0;
                for (std::size_t j = 64 * w, end = std::min(row.size(), j + 64); j < end; ++j)
                    bits |= std::uint64_t{holds(row[j])} << (j % 64);
                held[w] |= bits;
            }
        }
        for (std::size_t w = 0; w < words; ++w) left += static_cast<std::size_t>(std::popcount(held[w]));
        next.grow(words + 1);  // next[words] = words stands for "no word"
        for (std::size_t w = 0; w <= words; ++w)
            next[w] = static_cast<std::uint32_t>(w < words && held[w] == 0 ? w + 1 : w);
        first.zeroed(shop_.items());
    }

    // The first column at or after j (j < m) that some store holds; m if there is none.  Once
    // no column is held, the answer is m without a look at the set: 5% less time for allocate1
    // and allocate3 on allocation (c), whose stock runs out early.
    std::uint32_t from(std::uint32_t j) {
        assert(j < shop_.items());
        if (left == 0) return static_cast<std::uint32_t>(shop_.items());
        std::size_t w = j / 64;
        if (std::uint64_t rest = held[w] & ~std::uint64_t(0) << (j % 64)) return at(w, rest);
        for (w = w + 1; next[w] != w;) w = next[w] = next[next[w]];
        return w == words ? static_cast<std::uint32_t>(shop_.items()) : at(w, held[w]);
    }
    // The first store that holds column j, which some store holds.
    std::size_t first_of(std::uint32_t j) {
        assert(j < shop_.items() && held[j / 64] >> (j % 64) & 1);
        if (first[j] == 0) first[j] = static_cast<std::uint32_t>(holder_from(0, j) + 1);
        assert(first[j] <= shop_.stores() && holds(shop_.count(first[j] - 1, j)));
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
        assert(s < shop_.stores() && j < shop_.items() && holds(shop_.count(s, j)));
        if (holds(shop_.take(s, j))) return;
        std::size_t walk = s + 1;  // on from s, j's first holder until now
        if (s > 0) {
            if (first[j] == 0) walk = 0;         // not sought yet: from the top
            else if (first[j] != s + 1) return;  // j's first holder, another store, still holds it
        }
        std::size_t u = holder_from(walk, j);
        if (u < shop_.stores()) {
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
        for (; s < shop_.stores() && !holds(shop_.count(s, j)); ++s)
            if (s + 8 < shop_.stores()) cpu::touch(&shop_.count(s + 8, j));
        return s;
    }

    shop& shop_;
    std::size_t words;
    std::size_t left = 0;  // columns held
    block<std::uint64_t> held;
    block<std::uint32_t> next, first;
};

}  // namespace stock
