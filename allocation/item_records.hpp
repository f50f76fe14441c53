// The records of the item index's names (item_index.hpp): for each distinct name, in the order
// the names come, its column, its length and its bytes, and behind the last record 16 zero bytes,
// so that a name of up to 16 bytes is loaded and compared in two 8-byte words (same()).
//
// A record is known by where it starts (its ref), counted in units of 2 bytes from 1, so that
// ref 0 can mark an empty slot: the column (4 bytes), the length (1 byte, or 9 from 255 on), the
// name padded to a whole unit.  A record keeps its ref until cut() drops the records from it on
// or the index moves the ones it keeps down over those dropped (move()).
//
// Byte order: the numbers in the records are written and read in the machine's own order; names
// are compared as 8-byte words loaded as they lie in memory, under masks of their length built for
// the machine's byte order (see same()).
//
// Cost: B + 6*D bytes for D names of B bytes in all (8 more for a name of 255 bytes or more),
// 16 more behind the last (the room reserved beyond them is not written, and a growth copies
// only a full room), and for the moment of a growth as much again; writing a record costs
// O(its length), and growth by 8 at a time O(1) amortised.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "console.hpp"
#include "detail/slack.hpp"
#include "storage.hpp"

namespace stock::detail {

class item_records {
public:
    // Records in units of 2 bytes.  Against units of 4: 17% less memory for the records on
    // allocation (e), 4-byte names (10 bytes a name instead of 12) and 6% to 9% less time; 30%
    // less on 9-byte ones (14 bytes instead of 20) and 4% to 5% less time.
    static constexpr std::size_t unit = 2;
    // What a column reads once its record is dropped.
    static constexpr std::uint32_t dropped_mark = std::numeric_limits<std::uint32_t>::max();

    // Records that may reach `bytes` (0 if nothing bounds them): the room starts at 2 KiB and
    // grows by 8 at a time until it is large (sys::large), then straight to `bytes` (at most an
    // eighth of the address space), which is reserved and not written, so that large records
    // are copied once, at under 2 MiB, and small ones take no large block.  Against growth by 8
    // alone, which copies nearly all of them once: 23% less time on allocation (e), 4-byte
    // names, and 13% less peak memory, most of it the kernel's clearing of fresh pages; 9% less
    // time on (e), 9-byte names.
    explicit item_records(std::uint64_t bytes)
        : bound(std::min<std::uint64_t>(bytes / unit + 1, std::numeric_limits<std::uint32_t>::max())) {
        room_for(1024);
    }

    // The bytes of records that m names can take if standard input is a regular file (0 if
    // not): 6 a name besides its bytes (1 more in 32 from 255 bytes on), a name taking 2 bytes of
    // input at least, as a blank or the end follows it.
    static std::uint64_t bound_for(std::size_t m) {
        const std::uint64_t input = io::console::input_bound();
        return input == 0 ? 0 : 6 * std::min<std::uint64_t>(m, input / 2 + 1) + input + input / 32;
    }

    // Writes the record of name w, at column j, after the last one; returns its ref.
    std::uint32_t add(std::string_view w, std::uint32_t j) {
        std::size_t size = units(w.size()), ref = used;
        if (size > std::numeric_limits<std::uint32_t>::max() - used) out_of_memory();  // 8 GiB of names
        // By 8 at a time, as the stock table (shop.hpp, read_table), or to the bound.
        if (used + size > room) room_for(grown_room(room, used + size, bound, unit));
        set_column(ref, j);
        char* r = record(ref);
        r[4] = static_cast<char>(std::min(w.size(), long_name));
        if (w.size() >= long_name) {
            std::uint64_t len = w.size();
            std::memcpy(r + 5, &len, 8);
        }
        keep(r + start(w.size()), w);
        used += size;
        return static_cast<std::uint32_t>(ref);
    }

    // Where the next record will start: one past the last unit used.
    std::size_t end() const { return used; }
    // The ref of the record after the one at `ref`.
    std::size_t next(std::size_t ref) const { return ref + units(length(ref)); }
    // Moves the record at `from` to `to`, which is not after it, and returns where the next
    // record goes; the records between are overwritten.
    std::size_t move(std::size_t to, std::size_t from) {
        assert(to <= from && from < used);
        std::size_t size = units(length(from));
        if (to != from) std::memmove(record(to), record(from), unit * size);
        return to + size;
    }
    // Drops the records from `to` on, which end() gives from now on.
    void cut(std::size_t to) {
        assert(to >= 1 && to <= used);
        used = to;
        std::memset(record(used), 0, short_word);
    }

    std::uint32_t column_of(std::size_t ref) const {
        std::uint32_t j;
        std::memcpy(&j, record(ref), 4);
        return j;
    }
    void set_column(std::size_t ref, std::uint32_t j) { std::memcpy(record(ref), &j, 4); }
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
    // Where the record at `ref` starts, and where in it a name of len bytes ends, for a prefetch.
    const char* record_at(std::size_t ref) const { return record(ref); }
    static std::size_t name_end(std::size_t len) { return start(len) + len; }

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

    // Whether two words, which are never empty, are the same.  Their lengths and last bytes are
    // compared first, without a branch between them (mispredicted in a random mix of lengths), and
    // the bytes only when both agree: with a call for every pair of equal lengths, the check of a
    // name against the one before cost 10% more time on allocation (c), with a branch on the
    // lengths 3.5% on (a); so, 1% on (a) and at most 3% on (c).
    static bool same_word(std::string_view a, std::string_view b) {
        assert(!a.empty() && !b.empty());
        return (unsigned{a.size() == b.size()} & unsigned{a.back() == b.back()}) != 0 && a == b;
    }

private:
    // Where a record's name starts, in bytes: a length of 255 or more is kept in 8 more.
    static constexpr std::size_t long_name = 255;
    static std::size_t start(std::size_t len) { return len < long_name ? 5 : 13; }
    // The units of a record whose name has len bytes.
    static std::size_t units(std::size_t len) { return (start(len) + len + unit - 1) / unit; }

    const char* record(std::size_t ref) const { return records.get() + unit * ref; }
    char* record(std::size_t ref) { return records.get() + unit * ref; }
    // Room for `count` units of records, and behind them for the last one's zero bytes.
    // In 64 bits, so that a room past what std::size_t holds runs out of memory in the block.
    void room_for(std::uint64_t count) {
        records.grow(unit * count + short_word);
        room = static_cast<std::size_t>(count);
    }

    block<char> records;
    std::size_t used = 1, room = 0;  // in units; unit 0 is unused
    std::uint64_t bound;             // the most units that the input can fill
};

}  // namespace stock::detail
