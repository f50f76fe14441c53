// The table of the item index (item_index.hpp): buckets of 10 slots, 64 bytes each (one cache
// line in a table of 2 MiB or more, which starts on a huge-page boundary), each filled from its
// first slot.  A slot holds the low 16 bits of its name's 32-bit tag and the ref of its record
// (item_records.hpp), 0 for an empty slot; the tag scaled to the table picks the name's home
// bucket, and a bucket after the last is the first again.
//
// Guarantee: a bucket's slots of a tag are found in a few vector instructions, or a loop over
// its filled slots on the standard path; slots are only ever added, until the table is emptied
// by resize().  Cost: 6.4 bytes a slot, and O(1) a call but for resize(), O(size).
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
#include <vector>

#include "cpu.hpp"
#include "storage.hpp"

namespace stock::detail {

// The low 16 bits of the slots' tags, the number of slots filled (from the first) in
// low[width], and where the slots' records start (0 for an empty slot).
struct bucket {
    static constexpr std::size_t width = 10;  // slots a bucket
    std::array<std::uint16_t, width + 2> low{};
    std::array<std::uint32_t, width> ref{};

    std::size_t filled() const { return low[width]; }
    bool full() const { return filled() == width; }
    std::size_t first_empty() const { return filled(); }
    // The filled slots whose tags end in the 16 bits of `tag`, one bit each.
    unsigned same_tag(std::uint32_t tag) const {
#if SOLVERS_SSE2
        // Slots 0 to 7, then 4 to 11, one byte each, in a few vector instructions.
        const __m128i x = _mm_set1_epi16(static_cast<short>(tag));
        auto at = [&](std::size_t i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(low.data() + i)); };
        auto m = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(at(0), x), _mm_cmpeq_epi16(at(4), x))));
        return ((m & 0xFF) | (m >> 4 & 0xF00)) & ((1u << filled()) - 1);
#else
        // Four slots at a time in a 64-bit word: a slot's top bit is set where its 16 bits equal
        // the tag's, without a carry from one slot into the next, and a multiplication gathers
        // the four top bits (6% less time for the portable allocate1 on allocation (c), 2.5% on
        // (a), than a loop over the slots).
        constexpr std::uint64_t ones = 0x0001000100010001, tops = 0x8000800080008000, rest = ~tops;
        constexpr bool little = std::endian::native == std::endian::little;
        std::uint64_t words[3];
        static_assert(sizeof(words) == sizeof(low));
        std::memcpy(words, low.data(), sizeof(words));
        const std::uint64_t wanted = ones * static_cast<std::uint16_t>(tag);
        unsigned m = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            std::uint64_t x = words[k] ^ wanted, equal = ~(((x & rest) + rest) | x) & tops;
            // The top bit of the slot at bits 16i to 16i + 15 goes to bit 48 + i.
            auto four = static_cast<unsigned>((equal >> 15) * 0x0001000200040008u >> 48 & 0xF);
            if constexpr (!little) four = (four & 1) << 3 | (four & 2) << 1 | (four & 4) >> 1 | (four & 8) >> 3;
            m |= four << (4 * k);
        }
        return m & ((1u << filled()) - 1);
#endif
    }
};
static_assert(sizeof(bucket) == 64);

// A name to be placed: its tag and its record.
struct named_slot {
    std::uint32_t tag = 0, ref = 0;
};

// Buckets, and slots numbered bucket * width + index.
class bucket_table {
public:
    static constexpr std::size_t width = bucket::width;

    explicit bucket_table(std::size_t count) { resize(count); }

    // `count` empty buckets; the slots held before go.  Filled by writing, as a block that grows
    // holds no defined values.
    void resize(std::size_t count) {
        assert(count > 0);
        buckets = count;
        table.grow(buckets);
        std::fill_n(&table[0], buckets, bucket{});
    }

    std::size_t size() const { return buckets; }
    const bucket& operator[](std::size_t b) const { return table[b]; }
    std::size_t home(std::uint32_t tag) const { return static_cast<std::size_t>(std::uint64_t{tag} * buckets >> 32); }
    std::size_t after(std::size_t b) const { return b + 1 == buckets ? 0 : b + 1; }
    // The ref in slot p.
    std::uint32_t ref_at(std::size_t p) const { return table[p / width].ref[p % width]; }

    // Writes a name's tag and ref into slot p, the first empty one of its bucket.
    void set(std::size_t p, std::uint32_t tag, std::uint32_t ref) {
        bucket& x = table[p / width];
        std::size_t i = p % width;
        assert(i == x.first_empty() && x.ref[i] == 0 && ref != 0);
        x.low[i] = static_cast<std::uint16_t>(tag), x.ref[i] = ref, x.low[width] = static_cast<std::uint16_t>(i + 1);
    }

    // The slot that holds `s.ref`, searched in the `reach` buckets from s's home; null if none does.
    std::uint32_t* slot_of(const named_slot& s, std::size_t reach) {
        std::size_t b = home(s.tag);
        for (std::size_t d = 0; d < reach; ++d, b = after(b))
            for (std::uint32_t& ref : table[b].ref)
                if (ref == s.ref) return &ref;
        return nullptr;
    }

private:
    std::size_t buckets = 0;
    block<bucket> table;
};

// The names of `from` in the order of their homes in any table: by the top 12 bits of their
// tags, which the homes follow, in one counting pass; within one of the 4096 parts the order is
// the input's, so the last of equal names comes last.
inline std::vector<named_slot> in_home_order(const std::vector<named_slot>& from) {
    std::vector<std::uint32_t> part(4097);
    for (const named_slot& e : from) ++part[(e.tag >> 20) + 1];
    for (std::size_t b = 0; b < 4096; ++b) part[b + 1] += part[b];
    std::vector<named_slot> order(from.size());
    for (const named_slot& e : from) order[part[e.tag >> 20]++] = e;
    return order;
}

}  // namespace stock::detail
