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
// Byte order: names are compared as 8-byte words loaded as they lie in memory, under masks of
// their length built for the machine's byte order (see same()); the numbers in the records are
// written and read in the machine's own order.
//
// A name lies at most 8 buckets from its home (its window), and behind fewer than 2 names of
// its window whose tags end in the same 16 bits.  A name that finds no such place when it comes
// is kept outside the slots, in a list ordered by a second tag and then by the name's bytes
// (spilled_name), and a lookup that reads its whole window, or 2 other names of its tag there,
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
#include <span>
#include <string_view>
#include <vector>

#include "cpu.hpp"
#include "detail/slack.hpp"
#include "keyed_hash.hpp"
#include "storage.hpp"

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
        : hash(secret), tally(counter), announced(count) {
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
            if (std::uint32_t ref = ref_of(find(home(tag), 0, tag, [&] { return w; }), w); ref != 0) {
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
            grow(64 * std::uint64_t{names} >= announced ? planned() : std::min(4 * buckets, planned()));
        std::size_t dropped = place(queue);
        dropped += keep_spilled();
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
            again[i] = i > 0 && same_word(words[i], words[i - 1]);
            if (!again[i]) keys[i] = {hash(words[i]), words[i].size()};
        }
        for (std::size_t i = 0; i < words.size(); ++i)
            if (!again[i]) cpu::touch(&table[home(keys[i].tag)]);
        for (std::size_t i = 0; i < words.size(); ++i)
            if (!again[i]) slots[i] = probe(keys[i]);
        for (std::size_t i = 0; i < words.size(); ++i)
            columns[i] = again[i] ? columns[i - 1] : column(slots[i], keys[i], words[i]);
    }

    // The name that stands for column j, if one does; found by a walk over the slots and the
    // list, for messages only.
    std::optional<std::string_view> name_of(std::uint32_t j) const {
        for (std::size_t b = 0; b < buckets; ++b)
            for (std::uint32_t ref : table[b].ref)
                if (ref != 0 && column_of(ref) == j) return name(ref);
        for (const spilled_name& e : list)
            if (column_of(e.ref) == j) return name(e.ref);
        return std::nullopt;
    }

private:
    // What a lookup needs of a name before it reads the table.
    struct key {
        std::uint32_t tag;
        std::size_t len;
    };

    // The slot (bucket * width + index) where w's lookup goes on: the first of w's window whose
    // tag is w's, with its record fetched into the cache, or else the first empty slot of the
    // first bucket with room; `spilled` if the window is full and holds no such tag.
    std::size_t probe(const key& k) const {
        assert(queue.empty());
        std::size_t b = home(k.tag);
        for (std::size_t d = 0; d < reach; ++d, b = after(b)) {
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
        return spilled;
    }
    // The column of w (0 for an unlisted name), from slot `at` of probe(k), k being w's key.  An
    // empty slot there ends the lookup: it is the first one of its bucket, after none with w's
    // tag.
    std::uint32_t column(std::size_t at, const key& k, std::string_view w) const {
        assert((at < buckets * width || at == spilled) && k.len == w.size());
        if (at != spilled) {
            std::uint32_t ref = ref_at(at);
            if (ref == 0) return 0;
            tally();
            if (same(name(ref), w)) return column_of(ref);
            // The first name of w's tag in the window is another: go on from its bucket, which
            // lies `d` buckets from w's home.
            std::size_t h = home(k.tag), b = at / width, d = b >= h ? b - h : b + buckets - h;
            at = find(b, d, k.tag, [&] { return w; });
        }
        std::uint32_t ref = ref_of(at, w);
        return ref == 0 ? 0 : column_of(ref);
    }

    // Whether two words, which are never empty, are the same.  Their lengths and last bytes are
    // compared first, without a branch between them (mispredicted in a random mix of lengths), and
    // the bytes only when both agree: with a call for every pair of equal lengths, the check of a
    // name against the one before cost 10% more time on allocation (c), with a branch on the
    // lengths 3.5% on (a); so, 1% on (a) and at most 3% on (c).
    static bool same_word(std::string_view a, std::string_view b) {
        assert(!a.empty() && !b.empty());
        return (unsigned{a.size() == b.size()} & unsigned{a.back() == b.back()}) != 0 && a == b;
    }

    static constexpr std::size_t width = 10;  // slots a bucket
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
    // A name to be placed: its tag and its record.
    struct slot {
        std::uint32_t tag = 0, ref = 0;
    };
    // A name kept in the list: its second tag (keyed_hash.hpp), by which the list is ordered
    // first, so that most comparisons read no record, and its record.  Names of one second tag
    // follow in the order of their bytes, compared as unsigned.
    struct spilled_name {
        std::uint32_t second = 0, ref = 0;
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
        // Four slots at a time in a 64-bit word: a slot's top bit is set where its 16 bits equal
        // the tag's, without a carry from one slot into the next, and a multiplication gathers
        // the four top bits (6% less time for the portable allocate1 on allocation (c), 2.5% on
        // (a), than a loop over the slots).
        constexpr std::uint64_t ones = 0x0001000100010001, tops = 0x8000800080008000, rest = ~tops;
        constexpr bool little = std::endian::native == std::endian::little;
        std::uint64_t words[3];
        static_assert(sizeof(words) == sizeof(b.low));
        std::memcpy(words, b.low.data(), sizeof(words));
        const std::uint64_t wanted = ones * static_cast<std::uint16_t>(tag);
        unsigned m = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            std::uint64_t x = words[k] ^ wanted, equal = ~(((x & rest) + rest) | x) & tops;
            // The top bit of the slot at bits 16i to 16i + 15 goes to bit 48 + i.
            auto four = static_cast<unsigned>((equal >> 15) * 0x0001000200040008u >> 48 & 0xF);
            if constexpr (!little) four = (four & 1) << 3 | (four & 2) << 1 | (four & 4) >> 1 | (four & 8) >> 3;
            m |= four << (4 * k);
        }
        return m & ((1u << filled(b)) - 1);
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
    void records_for(std::size_t count) { records.grow(std::uint64_t{unit} * (records_room = count) + short_word); }

    // A name of up to 16 bytes compared without a branch on its length, which in a random mix of
    // lengths is mispredicted: 9% less time for allocate4 on allocation (a), 3% for allocate1.
    // Byte i of a name is byte i % 8 of its word from the low end on a little-endian machine,
    // from the high end on a big-endian one.
    static bool same(std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        if (a.size() > short_word) return a == b;
        static constexpr auto masks = [] {
            constexpr bool little = std::endian::native == std::endian::little;
            std::array<std::array<std::uint64_t, 2>, short_word + 1> m{};
            for (std::size_t len = 0; len <= short_word; ++len)
                for (std::size_t i = 0; i < len; ++i)
                    m[len][i / 8] |= std::uint64_t{0xFF} << (8 * (little ? i % 8 : 7 - i % 8));
            return m;
        }();
        std::uint64_t x[2], y[2];
        static_assert(short_word <= io::slack);  // a word in the input buffer has as much behind it
        std::memcpy(x, a.data(), short_word);
        std::memcpy(y, b.data(), short_word);
        const auto& mask = masks[a.size()];
        return (((x[0] ^ y[0]) & mask[0]) | ((x[1] ^ y[1]) & mask[1])) == 0;
    }
    // The slot from bucket b (which lies d buckets into the window, after no slot of the tag)
    // on that holds the name w() has, which is asked for only when a slot's tag matches, or else
    // the first empty slot of the first bucket with room; `spilled` once the window ends or
    // `crowd` names of the tag differ from w().
    template <class Name>
    std::size_t find(std::size_t b, std::size_t d, std::uint32_t tag, const Name& w) const {
        unsigned compared = 0;
        for (; d < reach; ++d, b = after(b)) {
            const bucket& x = table[b];
            for (unsigned m = same_tag(x, tag); m != 0; m &= m - 1) {
                auto i = static_cast<std::size_t>(std::countr_zero(m));
                tally();
                if (same(name(x.ref[i]), w())) return b * width + i;
                if (++compared == crowd) return spilled;
            }
            if (!full(x)) return b * width + first_empty(x);
        }
        return spilled;
    }
    // The record of name w from slot `at` of find() (0 for none).
    std::uint32_t ref_of(std::size_t at, std::string_view w) const {
        if (at != spilled) return ref_at(at);
        std::size_t i = in_list(w);
        return i < list.size() ? list[i].ref : 0;
    }
    // Where name w is in the list (list.size() if it is not there): a binary search in its group.
    std::size_t in_list(std::string_view w) const {
        const std::uint32_t second = hash.second(w);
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
            to = std::upper_bound(from, to, second, [&](std::uint32_t x, const spilled_name& e) {
                tally();
                return x < e.second;
            });
            from = std::lower_bound(from, to, w, [&](const spilled_name& e, std::string_view x) {
                tally();
                return bytes_order(name(e.ref), x) < 0;
            });
            at = static_cast<std::size_t>(from - list.begin());
        }
        if (at == end || list[at].second != second) return list.size();
        tally();
        return same(name(list[at].ref), w) ? at : list.size();
    }
    std::size_t group_of(std::uint32_t second) const {
        return static_cast<std::size_t>(std::uint64_t{second} >> group_shift);
    }
    // Bytes compared as unsigned, the shorter first where one starts the other.
    static int bytes_order(std::string_view x, std::string_view y) {
        std::size_t n = std::min(x.size(), y.size());
        if (int c = n == 0 ? 0 : std::memcmp(x.data(), y.data(), n); c != 0) return c;
        return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
    }
    // The order of list entries a and b (below 0: a first): by second tag, then by bytes.
    int order(const spilled_name& a, const spilled_name& b) const {
        tally();
        if (a.second != b.second) return a.second < b.second ? -1 : 1;
        return bytes_order(name(a.ref), name(b.ref));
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
    // dropped; returns the number of those.  A name with no place in its window goes to
    // `spills`, for keep_spilled().
    std::size_t place(const std::vector<slot>& from) {
        assert(4 * (names + from.size()) <= 3 * width * buckets);
        // By the top 12 bits of their tags, which the homes follow, in one counting pass; within
        // one of the 4096 parts the order is the input's, so the last of equal names comes last.
        std::vector<std::uint32_t> part(4097);
        for (const slot& e : from) ++part[(e.tag >> 20) + 1];
        for (std::size_t b = 0; b < 4096; ++b) part[b + 1] += part[b];
        std::vector<slot> order(from.size());
        for (const slot& e : from) order[part[e.tag >> 20]++] = e;
        std::size_t dropped = 0;
        for (std::size_t i = 0; i < order.size(); ++i) {
            const slot& e = order[i];
            if (std::size_t ahead = i + 32; ahead < order.size()) cpu::touch(&table[home(order[ahead].tag)]);
            // A new name's record is not read: in this order it would miss the cache.
            std::size_t p = find(home(e.tag), 0, e.tag, [&] { return name(e.ref); });
            if (p == spilled) {
                spills.push_back({hash.second(name(e.ref)), e.ref});
            } else if (std::uint32_t ref = ref_at(p); ref != 0) {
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
    // Merges the names spilled since the last merge into the list, in one sort and one pass
    // over the list: a name there already, or spilled earlier, keeps its first record, given
    // the last column, and the later records are marked dropped; returns the number of those.
    // The passes hold at least a 32nd as many names as the list (set_due()), so that a name
    // costs O(1) amortised moves and comparisons here besides its share of the sort.
    std::size_t keep_spilled() {
        if (spills.empty()) return 0;
        sort_spills();
        std::size_t dropped = 0;
        std::vector<spilled_name> merged;
        merged.reserve(list.size() + spills.size());
        auto add = [&](const spilled_name& e) {
            if (!merged.empty() && order(merged.back(), e) == 0) {
                set_column(merged.back().ref, column_of(e.ref));
                set_column(e.ref, dropped_mark);
                ++dropped;
            } else {
                merged.push_back(e);
            }
        };
        std::size_t i = 0;
        for (const spilled_name& e : spills) {
            while (i < list.size() && order(list[i], e) <= 0) merged.push_back(list[i++]);
            add(e);
        }
        merged.insert(merged.end(), list.begin() + static_cast<std::ptrdiff_t>(i), list.end());
        list.swap(merged);
        spills.clear();
        group_list();
        return dropped;
    }
    // Sorts the spilled names in the list's order, equal names by record (in input order): by
    // their second tags in two counting passes of 16 bits each, then each run of one second tag
    // by the rest, so that most names are sorted without reading their records.
    void sort_spills() {
        std::vector<spilled_name> to(spills.size());
        for (unsigned shift : {0u, 16u}) {
            std::vector<std::uint32_t> at(std::size_t(1) << 16);
            for (const spilled_name& e : spills) ++at[e.second >> shift & 0xFFFF];
            std::uint32_t sum = 0;
            for (std::uint32_t& a : at) sum += a, a = sum - a;
            for (const spilled_name& e : spills) to[at[e.second >> shift & 0xFFFF]++] = e;
            spills.swap(to);
        }
        for (auto run = spills.begin(); run != spills.end();) {
            auto end = std::find_if(run, spills.end(), [&](const spilled_name& e) { return e.second != run->second; });
            if (end - run > 1)
                std::sort(run, end, [&](const spilled_name& a, const spilled_name& b) {
                    int c = order(a, b);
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
        for (const spilled_name& e : list) ++groups[group_of(e.second) + 1];
        for (std::size_t g = 1; g < groups.size(); ++g) groups[g] += groups[g - 1];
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
                // Its slot is in its window, or else its list entry, found by its name before
                // the move.
                std::uint32_t* at = nullptr;
                std::size_t b = home(e.tag);
                for (std::size_t d = 0; d < reach && !at; ++d, b = after(b))
                    for (std::uint32_t& ref : table[b].ref)
                        if (ref == e.ref) at = &ref;
                if (!at) {
                    std::size_t i = in_list(name(e.ref));
                    assert(i < list.size());
                    at = &list[i].ref;
                }
                std::memmove(record(to), record(e.ref), unit * size);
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
        assert(to > buckets && spills.empty());
        buckets = to, names = 0;
        table.grow(buckets);
        std::fill_n(&table[0], buckets, bucket{});
        list.clear();
        group_list();
        std::size_t end = queue.empty() ? records_end : queue.front().ref;
        std::vector<slot> again;
        for (std::size_t ref = 1; ref < end; ref += units(length(ref))) {
            again.push_back({hash(name(ref)), static_cast<std::uint32_t>(ref)});
            if (again.size() == std::size_t(1) << 18) place(again), again.clear();
        }
        place(again);
        [[maybe_unused]] std::size_t dropped = keep_spilled();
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
        due_at = records_end + std::max(std::size_t(1) << 19, records_end / 2);
    }

    keyed_hash hash;
    [[no_unique_address]] Tally tally;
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
    // The names kept outside the slots, ordered by name, and those spilled by place() and not
    // yet merged into them.
    std::vector<spilled_name> list, spills;
    std::vector<std::uint32_t> groups = {0, 0};
    unsigned group_shift = 32;
};

using item_index = basic_item_index<>;

}  // namespace stock
