// The list of the item index's spilled names (item_index.hpp): the names that found no place in
// their window of slots, ordered by a second tag (keyed_hash.hpp), so that most comparisons read
// no record, and the names of one second tag by their bytes, compared as unsigned.  Names spilled
// by a pass are merged in at its end (merge()); a lookup reads the start of its group of second
// tags and searches the group alone.
//
// Guarantee, whatever the names and the key: a lookup in a list of L names compares at most
// 3 log2(L) + 2 second tags and names (the group is searched without a branch, then the names of
// one second tag by halving); a merge of S spills costs the sort of the spills (two counting
// passes of the second tags, then each run of one second tag sorted by its bytes) and
// O(L + S) moves and comparisons, so that passes of at least L / 32 names cost each name O(1)
// amortised moves besides its share of a sort.  The order never depends on the key but through
// the second tags.
//
// Memory: 8 bytes a name in the list, groups of 16 to 32 names at 4 bytes a group (0.25 bytes a
// name), and for the moment of a merge as much again as the list and the spills.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "item_records.hpp"

namespace stock::detail {

template <class Tally>
class spilled_names {
public:
    // A name kept in the list: its second tag and its record.
    struct entry {
        std::uint32_t second = 0, ref = 0;
    };

    explicit spilled_names(Tally counter) : tally(counter) {}

    std::size_t size() const { return list.size(); }
    std::span<const entry> entries() const { return list; }
    // The ref of entry i, which the index may point at a record's new place.
    std::uint32_t& ref_at(std::size_t i) {
        assert(i < list.size());
        return list[i].ref;
    }
    bool merged() const { return spills.empty(); }

    // Where name w, of second tag `second`, is in the list (size() if it is not there): a binary
    // search in its group.
    std::size_t find(std::string_view w, std::uint32_t second, const item_records& records) const {
        const std::size_t group = group_of(second), end = groups[group + 1];
        // The first entry of the group whose second tag is not below w's, by halving without a
        // branch, which would be mispredicted at every step (a third less time for the lookups
        // of the floods of bench/cases_index.py than std::lower_bound); then, among the entries
        // of w's second tag, if there are more than one, the first whose name is not before w.
        std::size_t at = groups[group];
        if (std::size_t count = end - at; count > 0) {
            for (; count > 1; count -= count / 2) {
                tally();
                at += static_cast<std::size_t>(list[at + count / 2 - 1].second < second) * (count / 2);
            }
            tally();
            at += static_cast<std::size_t>(list[at].second < second);
        }
        if (at + 1 < end && list[at + 1].second == second) {
            auto from = list.begin() + static_cast<std::ptrdiff_t>(at),
                 to = list.begin() + static_cast<std::ptrdiff_t>(end);
            to = std::upper_bound(from, to, second, [&](std::uint32_t x, const entry& e) {
                tally();
                return x < e.second;
            });
            from = std::lower_bound(from, to, w, [&](const entry& e, std::string_view x) {
                tally();
                return bytes_order(records.name(e.ref), x) < 0;
            });
            at = static_cast<std::size_t>(from - list.begin());
        }
        if (at == end || list[at].second != second) return list.size();
        tally();
        return item_records::same(records.name(list[at].ref), w) ? at : list.size();
    }

    // Keeps the name of record `ref`, of second tag `second`, for the next merge().
    void spill(std::uint32_t second, std::uint32_t ref) { spills.push_back({second, ref}); }

    // Merges the names spilled since the last merge into the list, in one sort and one pass
    // over the list: a name there already, or spilled earlier, keeps its first record, given
    // the last column, and the later records are marked dropped; returns the number of those.
    std::size_t merge(item_records& records) {
        if (spills.empty()) return 0;
        sort_spills(records);
        std::size_t dropped = 0;
        std::vector<entry> merged;
        merged.reserve(list.size() + spills.size());
        auto add = [&](const entry& e) {
            if (!merged.empty() && order(merged.back(), e, records) == 0) {
                records.set_column(merged.back().ref, records.column_of(e.ref));
                records.set_column(e.ref, item_records::dropped_mark);
                ++dropped;
            } else {
                merged.push_back(e);
            }
        };
        std::size_t i = 0;
        for (const entry& e : spills) {
            while (i < list.size() && order(list[i], e, records) <= 0) merged.push_back(list[i++]);
            add(e);
        }
        merged.insert(merged.end(), list.begin() + static_cast<std::ptrdiff_t>(i), list.end());
        list.swap(merged);
        spills.clear();
        group_list();
        return dropped;
    }

    // Empties the list, as the index places every name again.
    void clear() {
        assert(spills.empty());
        list.clear();
        group_list();
    }

private:
    std::size_t group_of(std::uint32_t second) const {
        return static_cast<std::size_t>(std::uint64_t{second} >> group_shift);
    }
    // Bytes compared as unsigned, the shorter first where one starts the other.
    static int bytes_order(std::string_view x, std::string_view y) {
        std::size_t n = std::min(x.size(), y.size());
        if (int c = n == 0 ? 0 : std::memcmp(x.data(), y.data(), n); c != 0) return c;
        return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
    }
    // The order of entries a and b (below 0: a first): by second tag, then by bytes.
    int order(const entry& a, const entry& b, const item_records& records) const {
        tally();
        if (a.second != b.second) return a.second < b.second ? -1 : 1;
        return bytes_order(records.name(a.ref), records.name(b.ref));
    }

    // Sorts the spilled names in the list's order, equal names by record (in input order): by
    // their second tags in two counting passes of 16 bits each, then each run of one second tag
    // by the rest, so that most names are sorted without reading their records.
    void sort_spills(const item_records& records) {
        std::vector<entry> to(spills.size());
        for (unsigned shift : {0u, 16u}) {
            std::vector<std::uint32_t> at(std::size_t(1) << 16);
            for (const entry& e : spills) ++at[e.second >> shift & 0xFFFF];
            std::uint32_t sum = 0;
            for (std::uint32_t& a : at) sum += a, a = sum - a;
            for (const entry& e : spills) to[at[e.second >> shift & 0xFFFF]++] = e;
            spills.swap(to);
        }
        for (auto run = spills.begin(); run != spills.end();) {
            auto end = std::find_if(run, spills.end(), [&](const entry& e) { return e.second != run->second; });
            if (end - run > 1)
                std::sort(run, end, [&](const entry& a, const entry& b) {
                    int c = order(a, b, records);
                    return c != 0 ? c < 0 : a.ref < b.ref;
                });
            run = end;
        }
    }
    // Where each group of second tags (by their top bits, 16 to 32 names a group in a list of 32 or
    // more) starts in the list, so that a lookup searches its group alone: one read of this, at
    // most a 32nd of the list's size, in place of the first steps of a binary search, each of
    // which misses the cache.
    void group_list() {
        unsigned bits = 0;
        while (bits < 32 && std::uint64_t{16} << bits <= list.size()) ++bits;
        group_shift = 32 - bits;
        groups.assign((std::size_t(1) << bits) + 1, 0);
        for (const entry& e : list) ++groups[group_of(e.second) + 1];
        for (std::size_t g = 1; g < groups.size(); ++g) groups[g] += groups[g - 1];
    }

    [[no_unique_address]] Tally tally;
    // The names kept, in the list's order, and those spilled and not yet merged into them.
    std::vector<entry> list, spills;
    std::vector<std::uint32_t> groups = {0, 0};
    unsigned group_shift = 32;
};

}  // namespace stock::detail
