// The scanner's buffer of input and its two maps, one bit per byte for "is a blank" and one for
// "is a line end", with what the scanner asks of them: where a token starts and ends, and how
// many line ends lie before a place.  The scanner holds the read position and decides when to
// read, move and grow.  Memory: the buffer and, for each map, 1/8 of it; neither zero-filled, so
// that a short run touches only the pages it uses.
#pragma once

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

#include "detail/blank_map.hpp"
#include "detail/slack.hpp"

namespace io::detail {

// in[0, len) holds input; in[0, mapped) is in the maps.
struct text_buffer {
    explicit text_buffer(std::size_t chunk)
        : capacity(chunk),
          store(allocate(chunk)),
          in(store.get() + front),
          blanks(std::make_unique_for_overwrite<std::uint64_t[]>(chunk / 64 + pad / 64)),
          ends(std::make_unique_for_overwrite<std::uint64_t[]>(chunk / 64 + pad / 64)) {}

    // Room behind the input: the rest of its last block and the slack, blank, so that the map is
    // made of whole blocks and a load of `slack` bytes at any token reads written bytes of the
    // buffer; one more word of the map.
    static constexpr std::size_t pad = std::size_t{2} * 64;
    static_assert(pad >= 64 + slack);
    // Blanks before the input, so that the last `slack` bytes of any token can be loaded.
    static constexpr std::size_t front = slack;
    static std::unique_ptr<char[]> allocate(std::size_t capacity) {
        auto b = std::make_unique_for_overwrite<char[]>(front + capacity + pad);
        std::memset(b.get(), ' ', front);
        return b;
    }

    // Bit j % 64 of blanks[j / 64] tells whether in[j] is a blank, and the same bit of
    // ends[j / 64] whether it is a line end; bits at and after len are clear.  The maps are made
    // once per read, 64 bytes at a time.

    // The blank bits of in[i, i + 64), bit 0 for in[i] (i <= len).
    std::uint64_t window(std::size_t i) const {
        assert(i <= len);
        const std::uint64_t* b = blanks.get() + i / 64;
        unsigned k = i % 64;
        return b[0] >> k | b[1] << 1 << (63 - k);
    }
    // The first byte at or after i (i <= len) that is not a blank, or len.
    std::size_t token_start(std::size_t i) const {
        assert(i <= len);
        for (;; i += 64)
            if (std::uint64_t t = ~window(i)) return i + static_cast<std::size_t>(std::countr_zero(t));
    }
    // The first blank at or after i, or len when the token runs into the end of the data.
    std::size_t token_end(std::size_t i) const {
        for (; i < len; i += 64)
            if (std::uint64_t t = window(i)) return i + static_cast<std::size_t>(std::countr_zero(t));
        return len;
    }

    // Maps in[mapped, len) and the padding behind it; the number of bytes mapped.
    std::size_t map() {
        std::size_t first = mapped / 64, last_block = len / 64;
        assert(mapped <= len && len <= capacity);
        std::memset(in + len, ' ', (last_block + 1) * 64 + slack - len);
        if (mapped % 64)
            newlines -=
                static_cast<std::uint64_t>(std::popcount(ends[first] & ((std::uint64_t(1) << mapped % 64) - 1)));
        newlines += map_blocks(in + first * 64, last_block + 1 - first, blanks.get() + first, ends.get() + first);
        blanks[last_block] &= (std::uint64_t(1) << len % 64) - 1;
        blanks[last_block + 1] = 0;
        mapped = len;
        return (last_block + 1 - first) * 64;
    }

    // The number of line ends in in[0, at), counted back from the end of the mapped input:
    // what is asked about lies near it.
    std::uint64_t line_ends_before(std::size_t at) const {
        std::uint64_t after = static_cast<std::uint64_t>(std::popcount(ends[at / 64] >> at % 64));
        for (std::size_t b = at / 64 + 1; b <= mapped / 64; ++b)
            after += static_cast<std::uint64_t>(std::popcount(ends[b]));
        return newlines - after;
    }
    // The place of the last line end in in[0, at), if there is one.
    std::optional<std::size_t> last_line_end(std::size_t at) const {
        std::size_t b = at / 64;
        for (std::uint64_t e = ends[b] & ((std::uint64_t(1) << at % 64) - 1);; e = ends[--b]) {
            if (e) return b * 64 + 63 - static_cast<std::size_t>(std::countl_zero(e));
            if (b == 0) return std::nullopt;
        }
    }

    // A word as long as the buffer, all mapped: doubles the buffer and its maps (the
    // new-handler covers failure; nothing is changed until all three parts are there).
    void grow() {
        assert(len == capacity && mapped == len);
        capacity *= 2;
        auto wider = allocate(capacity);
        auto wider_blanks = std::make_unique_for_overwrite<std::uint64_t[]>(capacity / 64 + pad / 64);
        auto wider_ends = std::make_unique_for_overwrite<std::uint64_t[]>(capacity / 64 + pad / 64);
        std::memcpy(wider.get() + front, in, len);
        std::memcpy(wider_blanks.get(), blanks.get(), (len / 64 + 2) * sizeof(std::uint64_t));
        std::memcpy(wider_ends.get(), ends.get(), (len / 64 + 2) * sizeof(std::uint64_t));
        store = std::move(wider);
        in = store.get() + front;
        blanks = std::move(wider_blanks);
        ends = std::move(wider_ends);
    }

    std::size_t capacity;
    std::unique_ptr<char[]> store;
    char* in;
    std::unique_ptr<std::uint64_t[]> blanks, ends;
    std::size_t len = 0, mapped = 0;
    std::uint64_t newlines = 0;  // the line ends in in[0, mapped)
};

}  // namespace io::detail
