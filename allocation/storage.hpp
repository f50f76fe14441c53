// Heap storage for the stock-allocation builds: blocks of values that grow, and names kept with
// zero bytes behind them so that they can be loaded and compared in whole 8-byte pieces.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>
#include <type_traits>

#include "detail/slack.hpp"
#include "detail/system.hpp"

namespace stock {

namespace sys = io::detail::sys;

// Memory has run out: the new-handler is called, as new does (the input layer's handler ends
// the run with its message), and without one std::bad_alloc is thrown.
inline void out_of_memory() {
    if (std::new_handler h = std::get_new_handler()) return h();
    throw std::bad_alloc();
}

// A block of values of a trivially copyable type in heap storage.  A block of sys::large bytes
// or more comes from sys::allocate_large (on a huge-page boundary, with the hint where there is
// one), a smaller one from the C allocator.  Growing copies the values kept, so callers grow a
// block geometrically (by 2 to 8 at a time), which keeps the copying amortised O(1) a value.
template <class T>
class block {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    block() = default;
    block(const block&) = delete;
    block& operator=(const block&) = delete;
    ~block() { release(); }

    // Room for `count` values, the first min(count, as before) of them kept, the others not
    // written.  A count is taken in 64 bits, so that a size that std::size_t cannot hold (on a
    // 32-bit system) runs out of memory here instead of wrapping.
    void grow(std::uint64_t count) {
        std::size_t bytes = bytes_of(count);
        if (bytes == 0) return release();
        void* p = nullptr;
        if (bytes >= sys::large) {
            while (!(p = sys::allocate_large(bytes))) out_of_memory();
            if (data) std::memcpy(p, data, std::min(bytes, size));
            release();
        } else if (!large) {
            while (!(p = std::realloc(data, bytes))) out_of_memory();
        } else {
            while (!(p = std::malloc(bytes))) out_of_memory();
            std::memcpy(p, data, bytes);
            release();
        }
        data = static_cast<T*>(p), size = bytes, large = bytes >= sys::large;
    }
    // Room for `count` values, all zero; the values held before go.  From std::calloc, whose
    // large blocks are fresh pages that read as zero without being written, so that a table of
    // which only a part is ever written takes memory for that part alone: against allocate_large
    // and zeroing, the same time within noise and 302 MiB less peak memory for allocate1 on
    // allocation (d), whose unmet table and first holders are never written.  A large one's
    // whole 2 MiB pages are advised for huge pages as allocate_large's are, so that writes at
    // random take fewer faults and TLB misses, while a page no one writes still takes nothing:
    // 3% to 4% less time for allocate4 on allocation (a), which writes an eighth of its requests
    // into the unmet table.
    void zeroed(std::uint64_t count) {
        std::size_t bytes = bytes_of(count);
        release();
        if (bytes == 0) return;
        void* p;
        while (!(p = std::calloc(bytes / sizeof(T), sizeof(T)))) out_of_memory();
        if (bytes >= sys::large) sys::hint_huge(p, bytes);
        data = static_cast<T*>(p), size = bytes;
    }

    T& operator[](std::size_t i) {
        assert(i < size / sizeof(T));
        return data[i];
    }
    const T& operator[](std::size_t i) const {
        assert(i < size / sizeof(T));
        return data[i];
    }
    T* get() { return data; }
    const T* get() const { return data; }

private:
    T* data = nullptr;
    std::size_t size = 0;  // bytes held
    bool large = false;    // from sys::allocate_large

    static std::size_t bytes_of(std::uint64_t count) {
        if (count > std::numeric_limits<std::size_t>::max() / 2 / sizeof(T)) out_of_memory();
        return static_cast<std::size_t>(count) * sizeof(T);
    }
    void release() {
        if (large) sys::release_large(data);
        else std::free(data);
        data = nullptr, size = 0, large = false;
    }
};

// The room, in values of `value_bytes`, that a block growing by 8 takes next when it holds
// `room` and must hold `needed`: 8 times as much, or, once that is a large block, as far as
// `bound` reaches (the values that the input can hold, 0 when nothing bounds them), at most an
// eighth of the address space.  The room is reserved and written only as values come, so that
// a large block from a regular file is not copied again.
inline std::uint64_t grown_room(std::uint64_t room, std::uint64_t needed, std::uint64_t bound,
                                std::size_t value_bytes) {
    std::uint64_t next = 8 * room;
    if (value_bytes * next >= sys::large)
        next =
            std::max(next, std::min<std::uint64_t>(bound, std::numeric_limits<std::size_t>::max() / 8 / value_bytes));
    return std::max(next, needed);
}

// A name of up to 16 bytes, the usual kind, is compared as two 8-byte loads, masked to its
// length.  So that such a load stays in memory that was allocated and written, every name kept
// is followed by 16 zero bytes, which the next name kept may overwrite; a word in the input
// buffer is followed there by at least 16 bytes.
constexpr std::size_t short_word = 16;
static_assert(short_word <= io::slack);

// Writes word w at `to`, followed by `short_word` zero bytes.  A short word goes in two
// overlapping pieces of 8 or 4 bytes, or three single bytes, without a call to the C library
// (3% to 10% less time for allocate4 on allocation (e), 4-byte names).
inline void keep(char* to, std::string_view w) {
    std::size_t len = w.size();
    auto piece = [&]<class T>(T, std::size_t at) { std::memcpy(to + at, w.data() + at, sizeof(T)); };
    if (len > short_word) {
        std::memcpy(to, w.data(), len);
    } else if (len >= 8) {
        piece(std::uint64_t{}, 0), piece(std::uint64_t{}, len - 8);
    } else if (len >= 4) {
        piece(std::uint32_t{}, 0), piece(std::uint32_t{}, len - 4);
    } else if (len > 0) {
        piece(char{}, 0), piece(char{}, len / 2), piece(char{}, len - 1);
    }
    std::memset(to + len, 0, short_word);
}

}  // namespace stock
