// The item index: the column of every listed name, a name listed again standing for its last
// column, and column 0 for a name that is not listed.
//
// Linear probing over a table of buckets of 10 slots, 64 bytes each (one cache line in a table
// of 2 MiB or more, which starts on a huge-page boundary), filled from the first and at most
// three quarters full in all.  A slot holds the low 16 bits of its name's 32-bit keyed tag
// (keyed_hash.hpp) and where its record starts; the tag scaled to the table picks the name's
// home bucket, and the name lies in the first bucket from there that had room when it came.  So
// a lookup reads buckets from the home until one holds the tag's 16 bits or has room, and
// compares the 10 of a bucket at once.  Two names of a bucket share those bits with chance about
// 2^-16, or, in a table of more than 2^16 buckets, where the tags in a bucket lie close
// together, about as seldom as whole tags.  A record holds the column, the length and the name,
// once per distinct name.
//
// Guarantee: a run of full buckets is a range of tags that at least as many names fall into as
// it has slots, which the argument that bounds linear probing under simple tabulation bounds
// too.  So whatever the names, a lookup or an insertion reads O(1) buckets and compares O(1)
// names in expectation, and costs O(length) to hash; the answers do not depend on the key.
// Names are inserted in passes (see index()), at the same cost each.  A lookup allocates
// nothing, and an unlisted name is not added.
//
// Memory, for D distinct names of B bytes in all: B + 6*D bytes of records (8 more for a name of
// 255 bytes or more) and at most 8.6*D + 128 bytes of slots.  While the names are read, a name
// listed again takes room until its pass drops it (at most half the records, or 1 MiB, and one
// name), and each name not yet placed 8 bytes in the queue and 8 in its pass (at most 16 MiB);
// as those count when the slots grow, with names listed again the slots take at most 69*D bytes
// and 2.3 MiB or, once D reaches m/64, up to 8.6*m bytes.
//
// Buckets against single slots in a power-of-two table at most three quarters full: 21% less
// memory and 8% to 24% less time on allocation (e), 4-byte names, 5% to 26% less on (c).
// Against 8 slots of 32-bit tags a bucket: 20% less memory for the slots, 8% less time on (e),
// 4-byte names, but 9% more on (d).
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "cpu.hpp"
#include "keyed_hash.hpp"
#include "storage.hpp"

namespace stock {

class item_index {
public:
    // What a lookup needs of a name before it reads the table.
    struct key {
        std::uint32_t tag;
        std::size_t len;
    };

    // For `count` names to come (the input's m), which the table may grow in advance for.
    explicit item_index(std::size_t count) : announced(count) {
        table.grow(buckets);
        std::fill_n(&table[0], buckets, bucket{});
        records_for(1024);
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
        if (last != 0 && same(name(last), w)) {
            set_column(last, j);
            return;
        }
        std::uint32_t tag = hash(w);
        if (repeating) {
            if (std::uint32_t ref = ref_at(find(home(tag), tag, [&] { return w; })); ref != 0) {
                set_column(last = ref, j);
                return;
            }
        }
        std::size_t size = units(w.size()), ref = records_end;
        if (size > std::numeric_limits<std::uint32_t>::max() - records_end) out_of_memory();  // 8 GiB of names
        // By 8 at a time, as the stock table (stock.hpp, read_table).
        if (records_end + size > records_room) records_for(std::max(8 * records_room, records_end + size));
        set_column(last = static_cast<std::uint32_t>(ref), j);
        char* r = record(ref);
        r[4] = static_cast<char>(std::min(w.size(), long_name));
        if (w.size() >= long_name) {
            std::uint64_t len = w.size();
            std::memcpy(r + 5, &len, 8);
        }
        keep(r + start(w.size()), w);
        records_end += size;
        queue.push_back({tag, static_cast<std::uint32_t>(ref)});
        if (queue.size() >= due || records_end >= due_at) index();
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
        while (4 * (names + queue.size()) > 3 * width * buckets)
            grow(64 * names >= announced ? planned() : std::min(4 * buckets, planned()));
        std::size_t dropped = place(queue);
        if (dropped > 0) drop_records();
        last = 0;
        repeating = 2 * dropped > queue.size();
        queue.clear();
        set_due();
    }

    // A lookup in three steps, so that a batch of them can overlap their misses: key_of() and
    // prefetch() for each, then probe() for each, then column() for each.
    key key_of(std::string_view w) const { return {hash(w), w.size()}; }
    void prefetch(const key& k) const { cpu::touch(&table[home(k.tag)]); }
    // The slot (bucket * width + index) where w's lookup goes on: the first from w's home whose
    // tag is w's, with its record fetched into the cache, or else the first empty slot of the
    // first bucket with room.
    std::size_t probe(const key& k) const {
        assert(queue.empty());
        for (std::size_t b = home(k.tag);; b = after(b)) {
            const bucket& x = table[b];
            if (unsigned m = same_tag(x, k.tag)) {
                auto i = static_cast<std::size_t>(std::countr_zero(m));
                const char* r = record(x.ref[i]);
                cpu::touch(r);
                cpu::prefetch(r + start(k.len) + k.len);  // where a name of k.len ends
                return b * width + i;
            }
            if (!full(x)) return b * width + first_empty(x);
        }
    }
    // The column of w (0 for an unlisted name), from slot `at` of probe(k), k = key_of(w).  An
    // empty slot there ends the lookup: it is the first one of its bucket, after none with w's
    // tag.
    std::uint32_t column(std::size_t at, const key& k, std::string_view w) const {
        assert(at < buckets * width && k.len == w.size());
        std::uint32_t ref = ref_at(at);
        if (ref != 0 && !same(name(ref), w)) ref = ref_at(find(at / width, k.tag, [&] { return w; }));
        return ref == 0 ? 0 : column_of(ref);
    }

    // The name that stands for column j, if one does; found by a walk over the slots, for
    // messages only.
    std::optional<std::string_view> name_of(std::uint32_t j) const {
        for (std::size_t b = 0; b < buckets; ++b)
            for (std::uint32_t ref : table[b].ref)
                if (ref != 0 && column_of(ref) == j) return name(ref);
        return std::nullopt;
    }

private:
    static constexpr std::size_t width = 10;  // slots a bucket
    // A name to be placed: its tag and its record.
    struct slot {
        std::uint32_t tag = 0, ref = 0;
    };
    // The low 16 bits of the slots' tags, the number of slots filled (from the first) in
    // low[width], and where the slots' records start (0 for an empty slot).
    struct bucket {
        std::array<std::uint16_t, width + 2> low{};
        std::array<std::uint32_t, width> ref{};
    };
    static_assert(sizeof(bucket) == 64);
    static std::size_t filled(const bucket& b) { return b.low[width]; }
    static bool full(const bucket& b) { return filled(b) == width; }
    static std::size_t first_empty(const bucket& b) { return filled(b); }
    // The filled slots of b whose tags end in the 16 bits of `tag`, one bit each.
    static unsigned same_tag(const bucket& b, std::uint32_t tag) {
#if SOLVERS_SSE2
        // Slots 0 to 7, then 4 to 11, one byte each, in a few vector instructions.
        const __m128i x = _mm_set1_epi16(static_cast<short>(tag));
        auto at = [&](std::size_t i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(b.low.data() + i)); };
        auto m = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(at(0), x), _mm_cmpeq_epi16(at(4), x))));
        return ((m & 0xFF) | (m >> 4 & 0xF00)) & ((1u << filled(b)) - 1);
#else
        unsigned m = 0;
        for (std::size_t i = 0; i < filled(b); ++i)
            m |= static_cast<unsigned>(b.low[i] == static_cast<std::uint16_t>(tag)) << i;
        return m;
#endif
    }

    // Slot p is slot p % width of bucket p / width.
    std::uint32_t& ref_at(std::size_t p) const { return table[p / width].ref[p % width]; }
    std::size_t home(std::uint32_t tag) const { return static_cast<std::size_t>(std::uint64_t{tag} * buckets >> 32); }
    std::size_t after(std::size_t b) const { return b + 1 == buckets ? 0 : b + 1; }

    // Records in units of 2 bytes: the column (4 bytes), the length (1 byte, or 9 from 255 on),
    // the name padded to a whole unit; unit 0 is unused, so that ref 0 can mark an empty slot.
    // Against units of 4: 17% less memory for the records on allocation (e), 4-byte names (10
    // bytes a name instead of 12) and 6% to 9% less time; 30% less on 9-byte ones (14 bytes
    // instead of 20) and 4% to 5% less time.
    static constexpr std::size_t unit = 2;
    static constexpr std::uint32_t dropped_mark = std::numeric_limits<std::uint32_t>::max();  // for a column
    char* record(std::size_t ref) const { return records.get() + unit * ref; }
    std::uint32_t column_of(std::size_t ref) const {
        std::uint32_t j;
        std::memcpy(&j, record(ref), 4);
        return j;
    }
    void set_column(std::size_t ref, std::uint32_t j) { std::memcpy(record(ref), &j, 4); }
    // Where a record's name starts, in bytes: a length of 255 or more is kept in 8 more.
    static constexpr std::size_t long_name = 255;
    static std::size_t start(std::size_t len) { return len < long_name ? 5 : 13; }
    // The units of a record whose name has len bytes.
    static std::size_t units(std::size_t len) { return (start(len) + len + unit - 1) / unit; }
    std::size_t length(std::size_t ref) const {
        const char* r = record(ref);
        if (auto len = static_cast<unsigned char>(r[4]); len < long_name) return len;
        std::uint64_t len;
        std::memcpy(&len, r + 5, 8);
        return static_cast<std::size_t>(len);
    }
    std::string_view name(std::size_t ref) const {
        std::size_t len = length(ref);
        return {record(ref) + start(len), len};
    }
    // Room for `count` units of records, and behind them for the last one's zero bytes.
    void records_for(std::size_t count) { records.grow(unit * (records_room = count) + short_word); }

    // A name of up to 16 bytes compared without a branch on its length, which in a random mix of
    // lengths is mispredicted: 9% less time for allocate4 on allocation (a), 3% for allocate1.
    static bool same(std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        if (a.size() > short_word) return a == b;
        static constexpr auto masks = [] {
            std::array<std::array<std::uint64_t, 2>, short_word + 1> m{};
            for (std::size_t len = 0; len <= short_word; ++len)
                for (std::size_t i = 0; i < len; ++i) m[len][i / 8] |= std::uint64_t{0xFF} << (8 * (i % 8));
            return m;
        }();
        std::uint64_t x[2], y[2];
        std::memcpy(x, a.data(), short_word);
        std::memcpy(y, b.data(), short_word);
        const auto& mask = masks[a.size()];
        return (((x[0] ^ y[0]) & mask[0]) | ((x[1] ^ y[1]) & mask[1])) == 0;
    }
    // The slot from bucket b on that holds the name w() has, which is asked for only when a
    // slot's tag matches, or else the first empty slot of the first bucket with room.
    template <class Name>
    std::size_t find(std::size_t b, std::uint32_t tag, const Name& w) const {
        for (;; b = after(b)) {
            const bucket& x = table[b];
            for (unsigned m = same_tag(x, tag); m != 0; m &= m - 1) {
                auto i = static_cast<std::size_t>(std::countr_zero(m));
                if (same(name(x.ref[i]), w())) return b * width + i;
            }
            if (!full(x)) return b * width + first_empty(x);
        }
    }
    // Writes s into slot p, the first empty one of its bucket.
    void set(std::size_t p, const slot& s) {
        bucket& x = table[p / width];
        std::size_t i = p % width;
        assert(i == first_empty(x) && x.ref[i] == 0 && s.ref != 0);
        x.low[i] = static_cast<std::uint16_t>(s.tag), x.ref[i] = s.ref,
        x.low[width] = static_cast<std::uint16_t>(i + 1);
    }

    // Gives the names of `from` their slots, visited in the order of their homes, so that the
    // table is swept from end to end instead of missing the cache once a name: 34% less time on
    // allocation (e), 4-byte names, than one name at a time with the slots prefetched in
    // batches.  A name placed already gets the column of the later one, whose record is marked
    // dropped; returns the number of those.
    std::size_t place(const std::vector<slot>& from) {
        assert(4 * (names + from.size()) <= 3 * width * buckets);
        // By the top 12 bits of their tags, which the homes follow, in one counting pass; within
        // one of the 4096 parts the order is the input's, so the last of equal names comes last.
        std::array<std::uint32_t, 4097> part{};
        for (const slot& e : from) ++part[(e.tag >> 20) + 1];
        for (std::size_t b = 0; b < 4096; ++b) part[b + 1] += part[b];
        std::vector<slot> order(from.size());
        for (const slot& e : from) order[part[e.tag >> 20]++] = e;
        std::size_t dropped = 0;
        for (std::size_t i = 0; i < order.size(); ++i) {
            const slot& e = order[i];
            if (std::size_t ahead = i + 32; ahead < order.size()) cpu::touch(&table[home(order[ahead].tag)]);
            // A new name's record is not read: in this order it would miss the cache.
            std::size_t p = find(home(e.tag), e.tag, [&] { return name(e.ref); });
            if (std::uint32_t ref = ref_at(p); ref != 0) {
                set_column(ref, column_of(e.ref));
                set_column(e.ref, dropped_mark);
                ++dropped;
            } else {
                set(p, e);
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
            if (column_of(e.ref) == dropped_mark) continue;
            std::size_t size = units(length(e.ref));
            if (to != e.ref) {
                std::memmove(record(to), record(e.ref), unit * size);
                std::uint32_t* at = nullptr;
                for (std::size_t b = home(e.tag); !at; b = after(b))
                    for (std::uint32_t& ref : table[b].ref)
                        if (ref == e.ref) at = &ref;
                *at = static_cast<std::uint32_t>(to);
            }
            to += size;
        }
        records_end = to;
        std::memset(record(records_end), 0, short_word);
    }

    // The table grows to `to` buckets and is filled again from the records placed so far, in
    // order, by place() on 2^18 at a time (4 MiB beside the table), as a slot keeps too few
    // bits of its tag to find its new home.
    void grow(std::size_t to) {
        assert(to > buckets);
        buckets = to, names = 0;
        table.grow(buckets);
        std::fill_n(&table[0], buckets, bucket{});
        std::size_t end = queue.empty() ? records_end : queue.front().ref;
        std::vector<slot> again;
        for (std::size_t ref = 1; ref < end; ref += units(length(ref))) {
            again.push_back({hash(name(ref)), static_cast<std::uint32_t>(ref)});
            if (again.size() == std::size_t(1) << 18) place(again), again.clear();
        }
        place(again);
    }

    // The buckets that the names announced take if they all differ: more than the table needs
    // whenever it grows, as the names read are never more than those announced.
    std::size_t planned() const { return (4 * announced + 3 * width - 1) / (3 * width); }

    // The queue is placed once it holds `due` names or the records reach `due_at` units (see
    // add()), both set after each pass: 15 instructions fewer a name than working them out in
    // add(), 4% of allocate1's (3% less time at best on allocation (e), 4-byte names).
    void set_due() {
        due = std::clamp(names, std::size_t(1) << 16, std::size_t(1) << 20);
        due_at = records_end + std::max(std::size_t(1) << 19, records_end / 2);
    }

    keyed_hash hash;
    std::size_t announced;    // names to come, the input's m
    std::size_t added = 0;    // names given to add()
    std::size_t buckets = 2;  // in the table
    std::size_t names = 0;    // distinct names with a slot
    std::size_t due = 0, due_at = 0;
    bool repeating = false;  // whether most names of the last pass were placed already (see add())
    std::uint32_t last = 0;  // the record of the name added last, until a pass may move it
    // Filled with empty buckets by writing, as a block that grows holds no defined values.
    block<bucket> table;
    block<char> records;
    std::size_t records_end = 1, records_room = 0;  // in units
    // The names whose records are written but not yet placed, in input order: the last
    // records, from the first one's on.
    std::vector<slot> queue;
};

}  // namespace stock
