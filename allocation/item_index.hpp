// The item index: the column of every listed name, a name listed again standing for its last
// column, and column 0 for a name that is not listed.
//
// Linear probing over a table of buckets of 10 slots (item_buckets.hpp), at most three quarters
// full in all.  A slot holds the low 16 bits of its name's 32-bit keyed tag (keyed_hash.hpp) and
// where its record starts; the tag scaled to the table picks the name's home bucket, and the name
// lies in the first bucket from there that had room when it came.  So a lookup reads buckets from
// the home until one holds the tag's 16 bits or has room, and compares the 10 of a bucket at
// once.  Two names of a bucket share those bits with chance about 2^-16, or, in a table of more
// than 2^16 buckets, where the tags in a bucket lie close together, about as seldom as whole
// tags.  A record (item_records.hpp) holds the column, the length and the name, once per distinct
// name.
//
// A name lies at most 8 buckets from its home (its window), and behind fewer than 2 names of
// its window whose tags end in the same 16 bits.  A name that finds no such place when it comes
// is kept outside the slots, in a list ordered by a second tag and then by the name's bytes
// (item_spills.hpp), and a lookup that reads its whole window, or 2 other names of its tag there,
// goes on in that list.
//
// Guarantee, under a secret key: a run of full buckets is a range of tags that at least as many
// names fall into as it has slots, which the argument that bounds linear probing under simple
// tabulation bounds too.  So whatever the names, a lookup or an insertion reads O(1) buckets and
// compares O(1) names in expectation, and costs O(length) to hash; random names leave about one
// in 10^4 to the list.  Under a key that the input knows, names can crowd one window or one tag,
// but a lookup still reads at most 8 buckets and compares at most 2 names there, then at most
// 3 log2(L) + 2 second tags and names in the list of L names; an insertion costs as much, and
// O(1) amortised moves and comparisons in the list besides its share of a sort.  So n names
// cost O(n log n) comparisons, however they are chosen (tests/unit/item_index_test.cpp counts
// them), and the answers never depend on the key.  Names are inserted in passes (see index()).
// A lookup allocates nothing, and an unlisted name is not added.
//
// Memory, for D distinct names of B bytes in all: B + 6*D bytes of records (8 more for a name of
// 255 bytes or more) and at most 8.6*D + 128 bytes of slots and list (8.25 bytes a name in the
// list, which takes no slot, and for the moment of a pass as much again).  While the names are
// read, a name listed again takes room until its pass drops it (at most half the records, or 1
// MiB, and one name), and each name not yet placed 8 bytes in the queue and 8 in its pass (at
// most 16 MiB, or half a byte for each name in the list); as those count when the slots grow,
// with names listed again the slots take at most 69*D bytes and 2.3 MiB or, once D reaches m/64,
// up to 8.6*m bytes.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "cpu.hpp"
#include "item_buckets.hpp"
#include "item_records.hpp"
#include "item_spills.hpp"
#include "keyed_hash.hpp"

namespace stock {

// What the index calls once for every comparison of two names, so that a test can count them;
// the solvers' index counts nothing.
struct no_tally {
    void operator()() const {}
};

template <class Tally = no_tally>
class basic_item_index {
public:
    // For `count` names to come (the input's m), which the table may grow in advance for.
    explicit basic_item_index(std::size_t count, const hash_key& secret = hash_key::drawn(), Tally counter = {})
        : hash(secret), tally(counter), announced(count), names_kept(records::bound_for(count)), list(counter) {
        set_due();
    }

    // Name w stands for column j from now on, once index() has run after this; the columns
    // come in order, from 0.  Its record is written now, its slot when the names queued so far
    // are placed, which is done once they are as many as those placed already (from 2^16 up to
    // 2^20 names), or once their records take half as much room as those placed (and at least
    // 1 MiB).  Where most names of the last pass were placed already, a name is first looked up,
    // and one that is there takes its new column at once, without a record or a pass: 28% less
    // time on allocation (d), where all but one are so.
    void add(std::string_view w, std::uint32_t j) {
        assert(j == added && j < announced);
        ++added;
        // A name equal to the one before takes its column without a lookup or a hash: 40% less
        // time on allocation (d), where all are so.
        if (last != 0 && records::same(names_kept.name(last), w)) {
            names_kept.set_column(last, j);
            return;
        }
        std::uint32_t tag = hash(w);
        if (std::uint32_t ref = repeating ? ref_of(find(table.home(tag), 0, tag, [&] { return w; }), w) : 0; ref != 0) {
            names_kept.set_column(last = ref, j);
            return;
        }
        last = names_kept.add(w, j);
        queue.push_back({tag, last});
        if (queue.size() >= due || names_kept.end() >= due_at) index();
    }

    // Gives the queued names their slots (see place()).  A name queued again (or placed before)
    // keeps its first record, given the last column, and the later records are dropped.
    //
    // The table grows by 4 at a time up to the size that the names announced take, which holds
    // all names that can come, so that a slot moves fewer times (23% less time on allocation
    // (e), 4-byte names, than growing by 2, 16% on (e), 9-byte names); and straight to that
    // size once the distinct names are a 64th of those announced, as then they most likely all
    // differ (12% less time on (e), 4-byte names, 14% on (e), 9-byte names).
    void index() {
        while (4 * (names + queue.size()) > 3 * width * table.size())
            grow(64 * std::uint64_t{names} >= announced ? planned() : std::min(4 * table.size(), planned()));
        std::size_t dropped = place(queue);
        dropped += list.merge(names_kept);
        if (dropped > 0) drop_records();
        last = 0;
        repeating = 2 * dropped > queue.size();
        queue.clear();
        set_due();
    }

    // The most names that columns() looks up in one call.
    static constexpr std::size_t batch = 64;

    // Writes the column of each of `words` (0 for an unlisted name) to `columns`, in four loops
    // so that the misses of the batch overlap: the names' keys, their home buckets fetched,
    // then probed (which fetches the record of the first slot of the tag), then compared.  A
    // name equal to the one before it takes its column without a lookup, which would answer
    // alike: 19% less time on allocation (b), where every request names the same item.
    void columns(std::span<const std::string_view> words, std::uint32_t* columns) const {
        assert(words.size() <= batch && queue.empty());
        std::array<key, batch> keys;
        std::array<std::size_t, batch> slots;
        std::array<bool, batch> again;
        for (std::size_t i = 0; i < words.size(); ++i) {
            again[i] = i > 0 && records::same_word(words[i], words[i - 1]);
            if (!again[i]) keys[i] = {hash(words[i]), words[i].size()};
        }
        for (std::size_t i = 0; i < words.size(); ++i)
            if (!again[i]) cpu::touch(&table[table.home(keys[i].tag)]);
        cpu::fetches<batch> records_ahead;
        for (std::size_t i = 0; i < words.size(); ++i)
            if (!again[i]) slots[i] = probe(keys[i], records_ahead);
        records_ahead.start();
        for (std::size_t i = 0; i < words.size(); ++i)
            columns[i] = again[i] ? columns[i - 1] : column(slots[i], keys[i], words[i]);
    }

    // The name that stands for column j, if one does; found by a walk over the records, which
    // index() leaves one for each distinct name, for messages only.
    std::optional<std::string_view> name_of(std::uint32_t j) const {
        assert(queue.empty());
        for (std::size_t ref = 1; ref < names_kept.end(); ref = names_kept.next(ref))
            if (names_kept.column_of(ref) == j) return names_kept.name(ref);
        return std::nullopt;
    }

private:
    using records = detail::item_records;
    static constexpr std::size_t width = detail::bucket_table::width;
    // How far a name may lie from its home, in buckets, and how many other names of its tag (by
    // the slots' 16 bits) a lookup compares in its window.  With 8, random names spill about one
    // in 10^4 (one in 560 with 4, one in 2400 with 6, in tables of 10^5 to 10^7 names at three
    // quarters full, nearly all for a full window); a flood then costs a lookup 8 buckets that
    // stay in the cache.  Comparing 2 rather than 4 takes 5% less time on the one-tag flood of
    // bench/cases_index.py, and random names seldom have 2 others of their 16 bits so near.
    static constexpr std::size_t reach = 8;
    static constexpr unsigned crowd = 2;
    // What probe() and find() give where a name has no place in its window: look in the list.
    static constexpr std::size_t spilled = std::numeric_limits<std::size_t>::max();

    // What a lookup needs of a name before it reads the table.
    struct key {
        std::uint32_t tag;
        std::size_t len;
    };
    using slot = detail::named_slot;

    // The slot (bucket * width + index) where w's lookup goes on: the first of w's window whose
    // tag is w's, with its record added to `records_ahead`, or else the first empty slot of the
    // first bucket with room; `spilled` if the window is full and holds no such tag.
    std::size_t probe(const key& k, cpu::fetches<batch>& records_ahead) const {
        assert(queue.empty());
        std::size_t b = table.home(k.tag);
        for (std::size_t d = 0; d < reach; ++d, b = table.after(b)) {
            const detail::bucket& x = table[b];
            if (unsigned m = x.same_tag(k.tag)) {
                auto i = static_cast<std::size_t>(std::countr_zero(m));
                const char* r = names_kept.record_at(x.ref[i]);
                records_ahead.add(r);
                cpu::prefetch(r + records::name_end(k.len));  // where a name of k.len ends
                return b * width + i;
            }
            if (!x.full()) return b * width + x.first_empty();
        }
        return spilled;
    }
    // The column of w (0 for an unlisted name), from slot `at` of probe(k), k being w's key.  An
    // empty slot there ends the lookup: it is the first one of its bucket, after none with w's
    // tag.
    std::uint32_t column(std::size_t at, const key& k, std::string_view w) const {
        assert((at < table.size() * width || at == spilled) && k.len == w.size());
        if (at != spilled) {
            std::uint32_t ref = table.ref_at(at);
            if (ref == 0) return 0;
            tally();
            if (records::same(names_kept.name(ref), w)) return names_kept.column_of(ref);
            // The first name of w's tag in the window is another: go on from its bucket, which
            // lies `d` buckets from w's home.
            std::size_t h = table.home(k.tag), b = at / width, d = b >= h ? b - h : b + table.size() - h;
            at = find(b, d, k.tag, [&] { return w; });
        }
        std::uint32_t ref = ref_of(at, w);
        return ref == 0 ? 0 : names_kept.column_of(ref);
    }

    // The slot from bucket b (which lies d buckets into the window, after no slot of the tag)
    // on that holds the name w() has, which is asked for only when a slot's tag matches, or else
    // the first empty slot of the first bucket with room; `spilled` once the window ends or
    // `crowd` names of the tag differ from w().
    template <class Name>
    std::size_t find(std::size_t b, std::size_t d, std::uint32_t tag, const Name& w) const {
        unsigned compared = 0;
        for (; d < reach; ++d, b = table.after(b)) {
            const detail::bucket& x = table[b];
            for (unsigned m = x.same_tag(tag); m != 0; m &= m - 1) {
                auto i = static_cast<std::size_t>(std::countr_zero(m));
                tally();
                if (records::same(names_kept.name(x.ref[i]), w())) return b * width + i;
                if (++compared == crowd) return spilled;
            }
            if (!x.full()) return b * width + x.first_empty();
        }
        return spilled;
    }
    // The record of name w from slot `at` of find() (0 for none).
    std::uint32_t ref_of(std::size_t at, std::string_view w) const {
        if (at != spilled) return table.ref_at(at);
        std::size_t i = list.find(w, hash.second(w), names_kept);
        return i < list.size() ? list.entries()[i].ref : 0;
    }

    // Gives the names of `from` their slots, visited in the order of their homes, so that the table is swept
    // from end to end instead of missing the cache once a name: 34% less time on allocation (e), 4-byte
    // names, than one name at a time with the slots prefetched in batches.  A name placed already gets the
    // column of the later one, whose record is marked dropped; returns the number of those.  A name with no
    // place in its window is spilled to the list, for its merge.
    std::size_t place(const std::vector<slot>& from) {
        assert(4 * (names + from.size()) <= 3 * width * table.size());
        std::vector<slot> order = detail::in_home_order(from);
        std::size_t dropped = 0;
        // The home buckets of names further on are fetched ahead of their turn: with the hint, one a name, 32
        // names ahead; on the standard path, whose touch is a load that holds up the instructions behind it
        // until it ends, those of 64 names in a loop of their own once every 64 names, 64 ahead, so that
        // their misses overlap: 32% less time for the portable allocate1 on allocation (e), 4-byte names, 22%
        // on 9-byte names, than one a name.
        constexpr std::size_t ahead = SOLVERS_BUILTINS ? 32 : 64, group = SOLVERS_BUILTINS ? 1 : 64;
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (i % group == 0)
                for (std::size_t k = i == 0 ? 0 : i + ahead; k < std::min(i + ahead + group, order.size()); ++k)
                    cpu::touch(&table[table.home(order[k].tag)]);
            const slot& e = order[i];
            // A new name's record is not read: in this order it would miss the cache.
            std::size_t p = find(table.home(e.tag), 0, e.tag, [&] { return names_kept.name(e.ref); });
            if (p == spilled) {
                list.spill(hash.second(names_kept.name(e.ref)), e.ref);
            } else if (std::uint32_t ref = table.ref_at(p); ref != 0) {
                names_kept.set_column(ref, names_kept.column_of(e.ref));
                names_kept.set_column(e.ref, records::dropped_mark);
                ++dropped;
            } else {
                table.set(p, e.tag, e.ref);
                ++names;
            }
        }
        return dropped;
    }

    // Moves the queued records that are kept down over those dropped, in input order, and points
    // their slots at where they now are.
    void drop_records() {
        assert(!queue.empty());
        std::size_t to = queue.front().ref;
        for (const slot& e : queue) {
            if (names_kept.column_of(e.ref) == records::dropped_mark) continue;
            if (to != e.ref) {
                // Its slot is in its window, or else its list entry, found by its name before
                // the move.
                std::uint32_t* at = table.slot_of(e, reach);
                std::string_view w = names_kept.name(e.ref);
                if (!at) at = &list.ref_at(list.find(w, hash.second(w), names_kept));
                *at = static_cast<std::uint32_t>(to);
            }
            to = names_kept.move(to, e.ref);
        }
        names_kept.cut(to);
    }

    // The table grows to `to` buckets and is filled again from the records placed so far, in
    // order, by place() on 2^18 at a time (4 MiB beside the table), as a slot keeps too few
    // bits of its tag to find its new home.
    void grow(std::size_t to) {
        assert(to > table.size() && list.merged());
        names = 0;
        table.resize(to);
        list.clear();
        std::size_t end = queue.empty() ? names_kept.end() : queue.front().ref;
        std::vector<slot> again;
        for (std::size_t ref = 1; ref < end; ref = names_kept.next(ref)) {
            again.push_back({hash(names_kept.name(ref)), static_cast<std::uint32_t>(ref)});
            if (again.size() == std::size_t(1) << 18) place(again), again.clear();
        }
        place(again);
        [[maybe_unused]] std::size_t dropped = list.merge(names_kept);
        assert(dropped == 0);  // the records placed before differ
    }

    // The buckets that the names announced take if they all differ, but for those in the list:
    // more than the table needs whenever it grows, as the names read are never more than those
    // announced.  In 64 bits, as 4 * announced passes a 32-bit std::size_t.
    std::size_t planned() const {
        return static_cast<std::size_t>((4 * std::uint64_t{announced - list.size()} + 3 * width - 1) / (3 * width));
    }

    // The queue is placed once it holds `due` names or the records reach `due_at` units (see
    // add()), both set after each pass: 15 instructions fewer a name than working them out in
    // add(), 4% of allocate1's (3% less time at best on allocation (e), 4-byte names).
    void set_due() {
        due = std::max(std::clamp(names + list.size(), std::size_t(1) << 16, std::size_t(1) << 20), list.size() / 32);
        due_at = names_kept.end() + std::max(std::size_t(1) << 19, names_kept.end() / 2);
    }

    keyed_hash hash;
    [[no_unique_address]] Tally tally;
    std::size_t announced;  // names to come, the input's m
    std::size_t added = 0;  // names given to add()
    std::size_t names = 0;  // distinct names with a slot
    std::size_t due = 0, due_at = 0;
    bool repeating = false;  // whether most names of the last pass were placed already (see add())
    std::uint32_t last = 0;  // the record of the name added last, until a pass may move it
    detail::bucket_table table{2};
    records names_kept;
    // The names whose records are written but not yet placed, in input order: the last
    // records, from the first one's on.
    std::vector<slot> queue;
    detail::spilled_names<Tally> list;  // the names kept outside the slots
};

using item_index = basic_item_index<>;

}  // namespace stock
