// The 32-bit tag of a word, hashed under a 128-bit key drawn for every run, which the input
// cannot know, so that no choice of names makes the item index degrade.
//
// A word of up to 16 bytes is hashed by simple tabulation: each of its 16 bytes (zeros after its
// end) and its length select a random word from a table of their own, and the tag is their XOR;
// a word of up to 8 bytes leaves out the last 8 tables, and one of 9 to 12 bytes the last 4,
// whose entries at zero would only add the same word to the tag of every length they cover.  A
// longer word is hashed by SipHash-1-3, a pseudo-random function, under the key; the tables are
// filled with that function's values at 2-byte strings, which no longer word can be.  Either way
// two names share a tag with chance 2^-32, and linear probing with simple tabulation is known to
// take O(1) expected probes per operation on any set of keys fixed before the tables are drawn,
// as it does under a pseudo-random function.  Cost: 17 KiB of tables, filled once (about 4100
// SipHash calls), and per word O(its length).
//
// Byte order: the bytes of a word are loaded 8 or 4 at a time with the first one lowest on
// either order (swapped on a big-endian machine), so that a word hashes alike everywhere.
//
// The key comes from std::random_device.  Where that throws or yields only a constant (the
// standard allows a device without entropy), the key is mixed from the clock and from where the
// stack and the heap lie: unpredictable in practice, but not a secret that a determined input
// could not learn by timing many runs.  The item index bounds its cost even for names crafted
// against a known key (item_index.hpp); a test builds it with a key of its own.
#pragma once

#include <array>
#include <bit>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string_view>

#include "detail/digits.hpp"
#include "detail/slack.hpp"
#include "storage.hpp"

namespace stock {

namespace digits = io::detail::digits;

// The key: two 64-bit halves.
struct hash_key {
    std::uint64_t half[2] = {0, 0};

    // A key from std::random_device, or else from the clock and addresses (see above).
    static hash_key drawn() {
        hash_key key;
        try {
            auto held = std::make_unique<std::random_device>();  // 5 KiB, too much for the stack
            std::random_device& device = *held;
            if (device.entropy() > 0) {
                for (std::uint64_t& half : key.half) half = std::uint64_t{device()} << 32 | device();
                return key;
            }
        } catch (const std::exception&) {  // no device to be had: the fallback below
        }
        auto heap = std::make_unique<char>();
        key.half[0] = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        key.half[1] = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
        key.half[0] ^= reinterpret_cast<std::uintptr_t>(&heap) * 0x9e3779b97f4a7c15;
        key.half[1] ^= reinterpret_cast<std::uintptr_t>(heap.get()) * 0xc2b2ae3d27d4eb4f;
        return key;
    }
};

class keyed_hash {
public:
    explicit keyed_hash(const hash_key& key) : k{key.half[0], key.half[1]} {
        auto drawn = [&](char table, char entry) {
            const char at[2] = {table, entry};
            return static_cast<std::uint32_t>(sip(std::string_view(at, 2)) >> 32);
        };
        for (std::size_t i = 0; i < short_word; ++i)
            for (std::size_t b = 0; b < 256; ++b) t->by_byte[i][b] = drawn(static_cast<char>(i), static_cast<char>(b));
        for (std::size_t len = 0; len <= short_word; ++len)
            t->by_length[len] = drawn(short_word, static_cast<char>(len));
    }

    // w is followed by at least 16 readable bytes (see short_word).
    static_assert(short_word <= io::slack);
    //
    // The lookups are written out in groups of four: as a loop, which GCC keeps, eight take
    // about 100 instructions, as many as SipHash, and written out about 30: 9% to 18% less time
    // on allocation (c); tabulating words of 9 to 16 bytes too, rather than SipHash, 7% on
    // allocation (e), 9-byte names.
    std::uint32_t operator()(std::string_view w) const {
        std::size_t len = w.size();
        if (len > short_word) return static_cast<std::uint32_t>(sip(w) >> 32);
        // The `count` (4 or 8) bytes from `at` on, zeros from w's end on, looked up in the tables
        // from `at` on.
        auto entries = [&](std::size_t at, std::size_t count) {
            std::uint64_t x = load_little(w.data() + at);
            if (len - at < 8) x &= (std::uint64_t{1} << (8 * (len - at))) - 1;
            auto entry = [&](std::size_t i) { return t->by_byte[at + i][(x >> (8 * i)) & 0xFF]; };
            std::uint32_t four = entry(0) ^ entry(1) ^ entry(2) ^ entry(3);
            return count == 4 ? four : four ^ entry(4) ^ entry(5) ^ entry(6) ^ entry(7);
        };
        std::uint32_t tag = t->by_length[len] ^ entries(0, 8);
        if (len <= 8) return tag;
        return tag ^ (len > 12 ? entries(8, 8) : entries(8, 4));
    }

    // A second tag of w, from the same tables but independent of the first on words of up to 8
    // bytes and unlike it on longer ones: bytes 0 to 7 are looked up in the tables of bytes 8 to
    // 15, and bytes 8 to 15 of a word of 9 to 16 bytes in those of 0 to 7; for a longer word, the
    // other half of SipHash.  The item index orders the names it keeps outside its slots by it.
    std::uint32_t second(std::string_view w) const {
        std::size_t len = w.size();
        if (len > short_word) return static_cast<std::uint32_t>(sip(w));
        // The 8 bytes from `at` on, zeros from w's end on, looked up in the tables from `first` on.
        auto entries = [&](std::size_t at, std::size_t first) {
            std::uint64_t x = load_little(w.data() + at);
            if (len - at < 8) x &= (std::uint64_t{1} << (8 * (len - at))) - 1;
            std::uint32_t h = 0;
            for (std::size_t i = 0; i < 8; ++i) h ^= t->by_byte[first + i][(x >> (8 * i)) & 0xFF];
            return h;
        };
        std::uint32_t tag = std::rotl(t->by_length[len], 16) ^ entries(0, 8);
        return len <= 8 ? tag : tag ^ entries(8, 0);
    }

private:
    // 8 bytes at p, the first one lowest.
    static std::uint64_t load_little(const char* p) {
        std::uint64_t x;
        std::memcpy(&x, p, 8);
        if constexpr (std::endian::native == std::endian::big) x = digits::byteswap(x);
        return x;
    }
    // 4 bytes at p, the first one lowest.
    static std::uint32_t load_little4(const char* p) {
        std::uint32_t x;
        std::memcpy(&x, p, 4);
        if constexpr (std::endian::native == std::endian::big)
            x = static_cast<std::uint32_t>(digits::byteswap(x) >> 32);
        return x;
    }

    std::uint64_t sip(std::string_view w) const {
        std::uint64_t v0 = k[0] ^ 0x736f6d6570736575, v1 = k[1] ^ 0x646f72616e646f6d;
        std::uint64_t v2 = k[0] ^ 0x6c7967656e657261, v3 = k[1] ^ 0x7465646279746573;
        auto round = [&] {
            v0 += v1, v1 = std::rotl(v1, 13), v1 ^= v0, v0 = std::rotl(v0, 32);
            v2 += v3, v3 = std::rotl(v3, 16), v3 ^= v2;
            v0 += v3, v3 = std::rotl(v3, 21), v3 ^= v0;
            v2 += v1, v1 = std::rotl(v1, 17), v1 ^= v2, v2 = std::rotl(v2, 32);
        };
        const char* p = w.data();
        std::size_t whole = w.size() & ~std::size_t{7};
        for (std::size_t i = 0; i < whole; i += 8) {
            std::uint64_t b = load_little(p + i);
            v3 ^= b, round(), v0 ^= b;
        }
        // The last 0 to 7 bytes, in two overlapping loads or three single bytes rather than byte
        // by byte (4% less time on 2.5 * 10^7 requests for one name).
        std::uint64_t b = std::uint64_t{w.size()} << 56;
        std::size_t rest = w.size() - whole;
        const char* tail = p + whole;
        if (rest >= 4) {
            b |= load_little4(tail) | std::uint64_t{load_little4(tail + rest - 4)} << (8 * (rest - 4));
        } else if (rest > 0) {
            auto byte = [&](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(tail[i])} << (8 * i); };
            b |= byte(0) | byte(rest / 2) | byte(rest - 1);
        }
        v3 ^= b, round(), v0 ^= b;
        v2 ^= 0xff, round(), round(), round();
        return v0 ^ v1 ^ v2 ^ v3;
    }

    std::uint64_t k[2] = {0, 0};
    // In the heap, as they would take most of a solver's stack.
    struct tables {
        std::array<std::array<std::uint32_t, 256>, short_word> by_byte;
        std::array<std::uint32_t, short_word + 1> by_length;
    };
    std::unique_ptr<tables> t = std::make_unique<tables>();
};

}  // namespace stock
