// The stock-allocation task without its rules: the item index, the two tables, reading the input,
// the request loop and writing the answer.  How a build holds and serves is in its own file.
//
// Memory, for n stores, m items and D distinct names of B bytes in all: the two tables (8*n*m
// bytes) and, when m >= 16, 4 bytes a store; for the builds that track holders, 3 bytes a 16
// columns and 4 bytes a column written only where sought (see holders); the item index, B + 6*D
// bytes of records (8 more for a name of 255 bytes or more) and at most 8.6*D + 128 bytes of slots;
// and about 3 MiB of fixed buffers, plus up to 2 MiB for each of the seven large blocks (the
// tables, the holders' three, the index's slots and records), which are held in whole huge pages,
// and up to 8 MiB of records faulted in ahead (see pager).  While the names are read, a name listed
// again takes room until it is dropped (in all at most half the records, or 1 MiB, and one name),
// and the names not yet indexed 16 bytes each (at most 16 MiB, 4 MiB of it while the slots grow);
// as those count when the slots grow, with names listed again the slots take at most 69*D bytes and
// 2.3 MiB, or, once D reaches m/64, up to 8.6*m bytes.  A request's name is kept only until its
// lookup.
#pragma once

#include <sys/mman.h>
#include <sys/random.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if !defined(MADV_POPULATE_WRITE)
#define MADV_POPULATE_WRITE 23  // from Linux 5.14 on; an older kernel refuses it (see pager)
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "io.hpp"

namespace stock {

// For every build's --help: the input all four read, and where the README describes them.
constexpr std::string_view reads = "n m, m item names, n rows of m counts, q, q requests \"store item\"";
constexpr std::string_view section = "allocate1, allocate2, allocate3, allocate4";

// A fresh page costs its first write: the kernel clears it, and on a virtual machine whose host
// takes freed memory back (the one measured on does within seconds) the host supplies it again,
// up to 1.5 ms a MiB, which was a quarter to a third of the time on 3 * 10^7 4-byte names.  So a
// thread of its own faults in the pages that are about to be written, ahead of the writes, with
// madvise(MADV_POPULATE_WRITE), which leaves a page that is there already as it is and so never
// changes what the writes see.  A mapping that moves or goes first takes its pages off the list
// and waits for the 2 MiB being faulted in.  Where the kernel or the limits allow no such thread,
// each page is faulted where it is written, as before.  On 3 * 10^7 4-byte names: 7% less time
// at best and 15% at the median, and after the host took the memory back, 1.56 to 1.82 s instead
// of 2.22 to 2.54 s; on 1.7 * 10^7 9-byte names and 8.5 * 10^6 requests, 4% less to 4% more at
// best and 10% less at the median (allocate3).
class pager {
public:
    // Asks for the pages of [from, from + bytes), which lie in one mapping, to be faulted in.
    static void ahead(char* from, std::size_t bytes) {
        if (pager* p = get()) p->add(from, bytes);
    }
    // Withdraws what was asked for in [from, from + bytes): what is not begun is left out, and
    // what is being faulted in is waited for.
    static void forget(const char* from, std::size_t bytes) {
        if (started) get()->drop(from, bytes);
    }

    pager(const pager&) = delete;
    pager& operator=(const pager&) = delete;
    ~pager() {
        if (!worker.joinable()) return;
        {
            std::lock_guard hold(lock);
            stop = true;
        }
        wake.notify_one();
        worker.join();
    }

private:
    struct range {
        char* from;
        std::size_t bytes;
        bool meets(const char* at, std::size_t count) const {
            auto a = reinterpret_cast<std::uintptr_t>(from), b = reinterpret_cast<std::uintptr_t>(at);
            return a < b + count && b < a + bytes;
        }
    };
    static constexpr std::size_t step = std::size_t(1) << 21;  // bytes faulted in at a time

    pager() {
        try {
            worker = std::thread([this] { run(); });
            started = true;
        } catch (const std::system_error&) {  // no thread to be had: the writes fault their pages
        }
    }
    static pager* get() {
        static pager one;
        return started ? &one : nullptr;
    }
    void add(char* from, std::size_t bytes) {
        {
            std::lock_guard hold(lock);
            if (refused) return;
            todo.push_back({from, bytes});
        }
        wake.notify_one();
    }
    void drop(const char* from, std::size_t bytes) {
        std::unique_lock hold(lock);
        std::erase_if(todo, [&](const range& r) { return r.meets(from, bytes); });
        done.wait(hold, [&] { return !busy.meets(from, bytes); });
    }
    void run() {
        std::unique_lock hold(lock);
        for (;;) {
            wake.wait(hold, [&] { return stop || !todo.empty(); });
            if (stop) return;
            range& next = todo.front();
            busy = {next.from, std::min(step, next.bytes)};
            next.from += busy.bytes, next.bytes -= busy.bytes;
            if (next.bytes == 0) todo.pop_front();
            hold.unlock();
            bool refuses = madvise(busy.from, busy.bytes, MADV_POPULATE_WRITE) != 0 && errno == EINVAL;
            hold.lock();
            if (refuses) refused = true, todo.clear();
            busy = {nullptr, 0};
            done.notify_all();
        }
    }

    inline static std::atomic<bool> started = false;  // read by every thread that asks
    std::mutex lock;
    std::condition_variable wake, done;
    std::deque<range> todo;
    range busy{nullptr, 0};
    bool stop = false, refused = false;
    std::thread worker;
};

// A block of `count` values in heap storage.  A small block comes from the C allocator.  One of
// 2 MiB or more is a mapping of its own, placed on a 2 MiB boundary and marked for huge pages,
// whose fresh pages cost nothing until written and read as zeros; it grows by moving its pages
// into a larger such mapping (mremap), which copies nothing and keeps its huge pages whole.  A
// lookup at random in a large index or table then rarely misses the TLB: 15% to 23% less time
// on 262144 names and 4 * 10^7 requests, 6% to 17% on 3 * 10^7 names.  While memory
// runs out the new-handler is called, as new does, and the input layer's handler ends the run
// with its message.
template <class T>
class block {
public:
    block() = default;
    block(const block&) = delete;
    block& operator=(const block&) = delete;
    ~block() { release(); }

    void grow(std::size_t count) { resize(bytes_of(count)); }
    void zeroed(std::size_t count) {
        release();
        std::size_t bytes = bytes_of(count);
        if (bytes >= huge) {
            resize(bytes);  // a fresh mapping
        } else if (count > 0) {
            void* p;
            while (!(p = std::calloc(count, sizeof(T)))) std::get_new_handler()();
            data = static_cast<T*>(p), size = bytes;
        }
    }
    // Values [from, to) are about to be written: their pages are faulted in ahead (see pager).
    void ahead(std::size_t from, std::size_t to) const {
        std::size_t start = from * sizeof(T) & ~std::size_t{4095}, end = std::min(size, to * sizeof(T));
        if (size >= huge && start < end) pager::ahead(reinterpret_cast<char*>(data) + start, end - start);
    }
    T& operator[](std::size_t i) const { return data[i]; }
    T* get() const { return data; }

private:
    static constexpr std::size_t huge = std::size_t(1) << 21;
    T* data = nullptr;
    std::size_t size = 0;  // bytes held; a mapping when at least `huge`

    static std::size_t bytes_of(std::size_t count) {
        if (count > std::numeric_limits<std::size_t>::max() / 2 / sizeof(T)) std::get_new_handler()();
        return count * sizeof(T);
    }
    // Keeps the first min(size, bytes) bytes; none at all is no storage.
    void resize(std::size_t bytes) {
        if (bytes == 0) return release();
        if (bytes < huge) {
            void* p;
            if (size < huge) {
                while (!(p = std::realloc(data, bytes))) std::get_new_handler()();
            } else {
                pager::forget(reinterpret_cast<char*>(data), size);
                while (!(p = std::malloc(bytes))) std::get_new_handler()();
                std::memcpy(p, data, bytes);
                munmap(data, size);
            }
            data = static_cast<T*>(p), size = bytes;
            return;
        }
        bytes = (bytes + huge - 1) & ~(huge - 1);
        if (size >= huge) pager::forget(reinterpret_cast<char*>(data), size);
        char* to = map(bytes);
        std::size_t kept = std::min(size, bytes);
        if (size >= huge) {
            if (mremap(data, size, kept, MREMAP_MAYMOVE | MREMAP_FIXED, to) == MAP_FAILED) {
                std::memcpy(to, data, kept);
                munmap(data, size);
            }
        } else if (data) {
            std::memcpy(to, data, kept);
            std::free(data);
        }
        data = reinterpret_cast<T*>(to), size = bytes;
    }
    // A fresh mapping of `bytes` (a multiple of `huge`) on a `huge` boundary, cut out of one
    // that is `huge` longer.
    static char* map(std::size_t bytes) {
        void* p;
        while ((p = mmap(nullptr, bytes + huge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)) ==
               MAP_FAILED)
            std::get_new_handler()();
        char* start = static_cast<char*>(p);
        char* at = start + (-reinterpret_cast<std::uintptr_t>(start) & (huge - 1));
        if (at > start) munmap(start, static_cast<std::size_t>(at - start));
        if (at < start + huge) munmap(at + bytes, static_cast<std::size_t>(start + huge - at));
        madvise(at, bytes, MADV_HUGEPAGE);
        return at;
    }
    void release() {
        if (size >= huge) pager::forget(reinterpret_cast<char*>(data), size), munmap(data, size);
        else std::free(data);
        data = nullptr, size = 0;
    }
};

// A short word, the usual kind, has up to 16 bytes; a name that short is compared as two 8-byte
// loads, masked to its length.  So that such a load stays in memory that was allocated and
// written, every name kept (in the item index's records and in a batch's stash) is followed by
// 16 zero bytes, which the next name kept may overwrite; a word in the input buffer is followed
// there by at least 16 bytes.
constexpr std::size_t short_word = 16;

// Writes word w at `to`, followed by `short_word` zero bytes.  A short word goes in two
// overlapping pieces of 8 or 4 bytes, or three single bytes, without a call to the C library
// (3% to 10% less time for allocate4 on 3 * 10^7 4-byte names, each kept in a record).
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

// The 32-bit tag of a word, hashed under a key drawn afresh for every run, which the input
// cannot know.  A word of up to 16 bytes is hashed by simple tabulation: each of its 16 bytes
// (zeros after its end) and its length select a random word from a table of their own, and the
// tag is their XOR; a word of up to 8 bytes leaves out the last 8 tables, and one of 9 to 12
// bytes the last 4, whose entries at zero would only add the same word to the tag of every
// length they cover.  A longer word is hashed by SipHash-1-3, a pseudo-random function, under a
// 128-bit key; the tables are filled with that function's values at 2-byte strings, which no
// longer word can be.  Either way two names share a tag with chance 2^-32, and linear probing
// with simple tabulation is known to take O(1) expected probes per operation on any set of
// keys fixed before the tables are drawn, as it does under a pseudo-random function (for the
// index's buckets of slots, see item_index).
// The lookups are written out in groups of four: as a loop, which GCC keeps, eight take about
// 100 instructions, as many as SipHash, and written out about 30.  On 262144 8-byte names and
// 4 * 10^7 requests that takes 19% of allocate1's instructions off, and 9% to 18% of the time;
// tabulating words of 9 to 16 bytes too, rather than SipHash, takes 7% off on 1.7 * 10^7 9-byte
// names and 8.5 * 10^6 requests, and leaving out the last 4 tables for 9 to 12 bytes 2.5% of
// allocate3's instructions on 10^6 9-byte names and 5 * 10^5 requests.
class keyed_hash {
public:
    // The key comes from the operating system, fresh for every run (and, should that fail, from
    // the clock and where the stack lies, which the input cannot know either).
    keyed_hash() {
        if (getrandom(k, sizeof k, 0) != sizeof k) {
            k[0] = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
            k[1] = reinterpret_cast<std::uintptr_t>(&k) * 0x9e3779b97f4a7c15;
        }
        auto drawn = [&](char table, char entry) {
            const char at[2] = {table, entry};
            return static_cast<std::uint32_t>(sip(std::string_view(at, 2)) >> 32);
        };
        for (std::size_t i = 0; i < short_word; ++i)
            for (std::size_t b = 0; b < 256; ++b) by_byte[i][b] = drawn(static_cast<char>(i), static_cast<char>(b));
        for (std::size_t len = 0; len <= short_word; ++len) by_length[len] = drawn(short_word, static_cast<char>(len));
    }

    // w is followed by at least 16 readable bytes (see short_word).
    std::uint32_t operator()(std::string_view w) const {
        std::size_t len = w.size();
        if (len > short_word) return static_cast<std::uint32_t>(sip(w) >> 32);
        // The `count` (4 or 8) bytes from `at` on, zeros from w's end on, looked up in the tables
        // from `at` on.
        auto entries = [&](std::size_t at, std::size_t count) {
            std::uint64_t x;
            std::memcpy(&x, w.data() + at, 8);
            if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
            if (len - at < 8) x &= (std::uint64_t{1} << (8 * (len - at))) - 1;
            auto entry = [&](std::size_t i) { return by_byte[at + i][(x >> (8 * i)) & 0xFF]; };
            std::uint32_t four = entry(0) ^ entry(1) ^ entry(2) ^ entry(3);
            return count == 4 ? four : four ^ entry(4) ^ entry(5) ^ entry(6) ^ entry(7);
        };
        std::uint32_t tag = by_length[len] ^ entries(0, 8);
        if (len <= 8) return tag;
        return tag ^ (len > 12 ? entries(8, 8) : entries(8, 4));
    }

private:
    std::uint64_t sip(std::string_view w) const {
        std::uint64_t v0 = k[0] ^ 0x736f6d6570736575, v1 = k[1] ^ 0x646f72616e646f6d;
        std::uint64_t v2 = k[0] ^ 0x6c7967656e657261, v3 = k[1] ^ 0x7465646279746573;
        auto round = [&] {
            v0 += v1, v1 = rotl(v1, 13), v1 ^= v0, v0 = rotl(v0, 32);
            v2 += v3, v3 = rotl(v3, 16), v3 ^= v2;
            v0 += v3, v3 = rotl(v3, 21), v3 ^= v0;
            v2 += v1, v1 = rotl(v1, 17), v1 ^= v2, v2 = rotl(v2, 32);
        };
        const char* p = w.data();
        std::size_t whole = w.size() & ~std::size_t{7};
        for (std::size_t i = 0; i < whole; i += 8) {
            std::uint64_t b;
            std::memcpy(&b, p + i, 8);
            v3 ^= b, round(), v0 ^= b;
        }
        // The last 0 to 7 bytes, in two overlapping loads or three single bytes rather than byte by
        // byte (4% less time on 2.5 * 10^7 requests for one name).
        std::uint64_t b = std::uint64_t{w.size()} << 56;
        std::size_t rest = w.size() - whole;
        const char* t = p + whole;
        if (rest >= 4) {
            std::uint32_t low, high;
            std::memcpy(&low, t, 4);
            std::memcpy(&high, t + rest - 4, 4);
            b |= low | std::uint64_t{high} << (8 * (rest - 4));
        } else if (rest > 0) {
            auto byte = [&](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(t[i])} << (8 * i); };
            b |= byte(0) | byte(rest / 2) | byte(rest - 1);
        }
        v3 ^= b, round(), v0 ^= b;
        v2 ^= 0xff, round(), round(), round();
        return v0 ^ v1 ^ v2 ^ v3;
    }
    static std::uint64_t rotl(std::uint64_t x, int s) { return x << s | x >> (64 - s); }

    std::uint64_t k[2];
    std::array<std::array<std::uint32_t, 256>, short_word> by_byte;
    std::array<std::uint32_t, short_word + 1> by_length;
};

// Column of every listed name: linear probing over a table of buckets of 10 slots, 64 bytes each
// (one cache line in a table of 2 MiB or more, which starts a page), filled from the first and
// at most three quarters full in all.  A slot holds the low 16 bits of its name's 32-bit keyed
// tag and where its record starts; the tag scaled to the table picks the name's home bucket, and
// the name lies in the first bucket from there that had room when it came.  So a lookup reads
// buckets from the home until one holds the tag's 16 bits or has room, and compares the 10 of a
// bucket at once.  Two names of a bucket share those bits with chance about 2^-16, or, in a
// table of more than 2^16 buckets, where the tags in a bucket lie close together, about as
// seldom as whole tags.  A record holds the column, the length and the name, once per distinct
// name.  The hash is keyed afresh for every run; a run of full buckets is a range of tags that
// at least as many names fall into as it has slots, which the argument that bounds linear
// probing under simple tabulation bounds too.  So whatever the names, a lookup or an insertion
// reads O(1) buckets and compares O(1) names in expectation, and costs O(length) to hash; the
// answers do not depend on the key.  Names are inserted in passes (see index()), at the same
// cost each.  A lookup allocates nothing, and an unlisted name is not added.  Against single slots in a
// power-of-two table at most three quarters full: 21% less memory and 8% to 24% less time on
// 3 * 10^7 4-byte names, 5% to 26% less time on 262144 names and 4 * 10^7 requests, and 9%
// less to 2% more on 1.7 * 10^7 9-byte names and 8.5 * 10^6 requests.  Against 8 slots of 32-bit
// tags a bucket: 20% less memory for the slots, and 8% less time on 3 * 10^7 4-byte names, 1% on
// 1.7 * 10^7 9-byte names and 8.5 * 10^6 requests, but 9% more on 7 * 10^7 copies of one name.
class item_index {
public:
    struct key {
        std::uint32_t tag;
        std::size_t len;
    };

    item_index() {
        table.grow(buckets);
        std::fill_n(&table[0], buckets, bucket{});
        records_for(1024);
        set_due();
    }

    key key_of(std::string_view w) const { return {hash(w), w.size()}; }
    void prefetch(const key& k) const { __builtin_prefetch(&table[home(k.tag)]); }

    // Name w stands for column j from now on, once index() has run after this: its record is
    // written now, its slot when the names queued so far are indexed, which is done once they
    // are as many as those indexed already (from 2^16 up to 2^20 names), or once their records
    // take half as much room as those indexed (and at least 1 MiB).
    void add(std::string_view w, std::uint32_t j) {
        std::size_t size = units(w.size()), ref = used;
        if (size > std::numeric_limits<std::uint32_t>::max() - used) std::get_new_handler()();  // 8 GiB of names
        if (used + size > reserved) records_for(std::max(2 * reserved, used + size));
        if (used + window > paged && paged < reserved) page_ahead();
        set_column(ref, j);
        char* r = record(ref);
        r[4] = static_cast<char>(std::min(w.size(), long_name));
        if (w.size() >= long_name) {
            std::uint64_t len = w.size();
            std::memcpy(r + 5, &len, 8);
        }
        keep(r + start(w.size()), w);
        used += size;
        queue.push_back({key_of(w).tag, static_cast<std::uint32_t>(ref)});
        if (queue.size() >= due || used >= due_at) index();
    }

    // Gives the queued names their slots (see place()).  A name queued again (or indexed before)
    // keeps its first record, given the last column, and the later records are dropped.
    void index() {
        // The table grows by 4 at a time up to the size that the names announced take, which
        // holds all names that can come, so that a slot moves fewer times (measured on single
        // slots, against growing by 2: 23% less time on 3 * 10^7 4-byte names, 16% on
        // 1.7 * 10^7 9-byte names and 8.5 * 10^6 requests); and straight to that size once the
        // distinct names are a 64th of those announced, as then they most likely all differ
        // (12% less time on 3 * 10^7 4-byte names, 14% on 1.7 * 10^7 9-byte names and 8.5 * 10^6
        // requests, where the last steps moved half the names).
        while (4 * (names + queue.size()) > 3 * width * buckets)
            grow(64 * names >= announced ? planned() : std::min(4 * buckets, planned()));
        if (place(queue)) drop_records();
        queue.clear();
        set_due();
    }

    // The number of names the input announces (its m), which the table may grow in advance for.
    void announce(std::size_t count) { announced = count; }

    // The slot (bucket * width + index) where w's lookup goes on: the first from w's home whose tag
    // is w's, with its record fetched into the cache, or else the first empty slot of the first
    // bucket with room.  The first half of a lookup, which column() completes.
    std::size_t probe(const key& k) const {
        for (std::size_t b = home(k.tag);; b = after(b)) {
            const bucket& x = table[b];
            if (unsigned m = same_tag(x, k.tag)) {
                auto i = static_cast<std::size_t>(std::countr_zero(m));
                const char* r = record(x.ref[i]);
                __builtin_prefetch(r);
                __builtin_prefetch(r + start(k.len) + k.len);  // where a name of k.len ends
                return b * width + i;
            }
            if (!full(x)) return b * width + first_empty(x);
        }
    }
    // The column of w (0 for an unlisted name), from slot `at` of probe(k).  An empty slot
    // there ends the lookup: it is the first one of its bucket, after none with w's tag.
    std::uint32_t column(std::size_t at, const key& k, std::string_view w) const {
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
    static std::size_t filled(const bucket& b) { return b.low[width]; }
    static bool full(const bucket& b) { return filled(b) == width; }
    static std::size_t first_empty(const bucket& b) { return filled(b); }
    // The filled slots of b whose tags end in the 16 bits of `tag`, one bit each, in a few vector
    // instructions where there are any.
    static unsigned same_tag(const bucket& b, std::uint32_t tag) {
#if defined(__SSE2__)
        const __m128i x = _mm_set1_epi16(static_cast<short>(tag));
        auto at = [&](std::size_t i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(b.low.data() + i)); };
        // Slots 0 to 7, then 4 to 11, one byte each.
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
    // A name of up to 16 bytes compared without a branch on its length, which in a random mix of
    // lengths is mispredicted: 9% less time for allocate4 on 1000 x 10000 counts and 2.5 * 10^7
    // requests for names of 3 to 10 letters, 3% for allocate1.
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
    // slot's tag matches, or else the first empty slot of the first bucket with room; if it is
    // `bounded`, `none` once the search comes to bucket `end`, which it does not read.
    static constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
    template <bool bounded = false, class Name>
    std::size_t find(std::size_t b, std::uint32_t tag, const Name& w, std::size_t end = none) const {
        for (; !bounded || b != end; b = after(b)) {
            const bucket& x = table[b];
            for (unsigned m = same_tag(x, tag); m != 0; m &= m - 1) {
                auto i = static_cast<std::size_t>(std::countr_zero(m));
                if (same(name(x.ref[i]), w())) return b * width + i;
            }
            if (!full(x)) return b * width + first_empty(x);
        }
        return none;
    }
    // Writes s into slot p, the first empty one of its bucket.
    void set(std::size_t p, const slot& s) {
        bucket& x = table[p / width];
        std::size_t i = p % width;
        x.low[i] = static_cast<std::uint16_t>(s.tag), x.ref[i] = s.ref,
        x.low[width] = static_cast<std::uint16_t>(i + 1);
    }
    // Gives the names of `from` their slots, visited in the order of their homes, so that the
    // table is swept from end to end instead of missing the cache once a name: 34% less time on
    // 3 * 10^7 4-byte names (2.55 s instead of 3.88 s) than one name at a time with the slots
    // prefetched in batches.  A name indexed already gets the column of the later one, whose
    // record is marked dropped; says whether there was one.
    bool place(const std::vector<slot>& from) {
        // By the top 12 bits of their tags, which the homes follow, in one counting pass; within
        // one of the 4096 parts the order is the input's, so the last of equal names comes last.
        std::array<std::uint32_t, 4097> part{};
        for (const slot& e : from) ++part[(e.tag >> 20) + 1];
        for (std::size_t b = 0; b < 4096; ++b) part[b + 1] += part[b];
        std::vector<slot> order(from.size());
        for (const slot& e : from) order[part[e.tag >> 20]++] = e;
        // Where most names of the last pass were new, those whose tags are below 2^31, which have
        // their homes in the lower half of the buckets, and the others are placed on two
        // threads, each in its own half; a name whose search leaves its half, or which is
        // listed already, is left to one more run after them, which alone writes records.  On
        // 3 * 10^7 4-byte names 10% less time, on 1.7 * 10^7 9-byte names and 8.5 * 10^6
        // requests 8%; 7 * 10^7 copies of one name run on one thread from the second pass on.
        slot* const low = order.data();
        slot* const high = low + part[2047];
        slot* const top = low + order.size();
        std::size_t before = names, left = order.size();
        placed upper;
        std::thread upper_half;
        if (mostly_new && order.size() >= (std::size_t(1) << 14)) try {
                upper_half = std::thread([&] { upper = place_run<true>(high, top, 0); });
            } catch (const std::system_error&) {  // no thread to be had: one run places them all
            }
        if (upper_half.joinable()) {
            placed lower = place_run<true>(low, high, home(std::uint32_t{1} << 31));
            upper_half.join();
            names += lower.names + upper.names;
            std::copy(high, high + upper.kept, low + lower.kept);
            left = lower.kept + upper.kept;
        }
        placed rest = place_run<false>(low, low + left, none);
        names += rest.names;
        mostly_new = 2 * (names - before) >= order.size();
        return rest.dropped;
    }
    // What a run of place_run() did: the names it gave a slot, those it left, and whether it
    // dropped a record.
    struct placed {
        std::size_t names = 0, kept = 0;
        bool dropped = false;
    };
    // Places the names of [from, to) in turn.  A run `beside` another leaves a name whose search
    // comes to bucket `end` (see find()), or which is listed already, moved to the front of the
    // run in order, and writes no record, so that the other may read them.
    template <bool beside>
    placed place_run(slot* from, slot* to, std::size_t end) {
        placed did;
        for (slot* e = from; e != to; ++e) {
            constexpr std::ptrdiff_t ahead = 32;
            if (to - e > ahead) __builtin_prefetch(&table[home(e[ahead].tag)]);
            // A new name's record is not read: in this order it would miss the cache.
            auto w = [&] { return name(e->ref); };
            std::size_t p = find<beside>(home(e->tag), e->tag, w, end);
            if (beside && (p == none || ref_at(p) != 0)) {
                from[did.kept++] = *e;
                continue;
            }
            std::uint32_t& ref = ref_at(p);
            if (ref != 0) {
                set_column(ref, column_of(e->ref));
                set_column(e->ref, dropped_mark);
                did.dropped = true;
            } else {
                set(p, *e);
                ++did.names;
            }
        }
        return did;
    }
    // Moves the queued records that are kept down over those dropped, in input order, and points
    // their slots at where they now are.
    void drop_records() {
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
        used = to;
        std::memset(record(used), 0, short_word);
    }

    // The table grows to `to` buckets where it lies (a large block grows without copying) and
    // is filled again from the records indexed so far, in order, by place() on 2^18 at a time
    // (4 MiB beside the table), as a slot keeps too few bits of its tag to find its new home.
    void grow(std::size_t to) {
        buckets = to, names = 0;
        table.grow(buckets);
        table.ahead(buckets / 2, buckets);  // while the fill faults the first half itself
        std::fill_n(&table[0], buckets, bucket{});
        std::size_t end = queue.empty() ? used : queue.front().ref;
        std::vector<slot> again;
        for (std::size_t ref = 1; ref < end; ref += units(length(ref))) {
            again.push_back({hash(name(ref)), static_cast<std::uint32_t>(ref)});
            if (again.size() == std::size_t(1) << 18) place(again), again.clear();
        }
        place(again);
    }

    keyed_hash hash;
    std::size_t buckets = 2, names = 0;
    // The queue is indexed once it holds `due` names or the records reach `due_at` units (see
    // add()), both set after each pass: 15 instructions fewer a name than working them out in
    // add(), 4% of allocate1's on 10^6 4-byte names (3% less time at best on 3 * 10^7).
    std::size_t due = 0, due_at = 0;
    void set_due() {
        due = std::clamp(names, std::size_t(1) << 16, std::size_t(1) << 20);
        due_at = used + std::max(std::size_t(1) << 19, used / 2);
    }
    std::size_t announced = 0;  // see announce()
    bool mostly_new = true;     // whether most names of the last pass were new (see place())
    // The buckets that the names announced take if they all differ: more than the table needs
    // whenever it grows, as the names read are never more than those announced.
    std::size_t planned() const { return (4 * announced + 3 * width - 1) / (3 * width); }
    // Zeroed by writing, not left to fresh pages: a page read before it is written faults
    // twice, and every page of a table at least a quarter full is written to (60% fewer
    // faults and 40% less time on 6*10^6 names).
    block<bucket> table;
    // Records in units of 2 bytes: the column (4 bytes), the length (1 byte, or 9 from 255 on),
    // the name padded to a whole unit; unit 0 is unused, so that ref 0 can mark an empty slot.
    // Against units of 4: 17% less memory for the records on 3 * 10^7 4-byte names (10 bytes a
    // name instead of 12) and 6% to 9% less time, 30% less on 9-byte ones (14 bytes instead of
    // 20) and 4% to 5% less time with 8.5 * 10^6 requests.
    static constexpr std::size_t unit = 2;
    block<char> records;
    std::size_t used = 1, reserved = 0;
    // The names whose records are written but not yet indexed, in input order: the last
    // records, from the first one's on.
    std::vector<slot> queue;
    static constexpr std::uint32_t dropped_mark = std::numeric_limits<std::uint32_t>::max();  // for a column
    // Room for `count` units of records, and behind them for the last one's zero bytes.
    void records_for(std::size_t count) {
        records.grow(unit * (reserved = count) + short_word);
        paged = used;  // what was asked for before the move is withdrawn
    }
    // The records' pages are faulted in 4 to 8 MiB ahead of add() (see pager): once the records
    // asked for, up to `paged`, reach less than 4 MiB beyond the last one, those up to 8 MiB
    // beyond it are asked for.
    static constexpr std::size_t window = (std::size_t{4} << 20) / unit;
    std::size_t paged = 0;
    void page_ahead() {
        std::size_t to = std::min(reserved, used + 2 * window);
        records.ahead(unit * paged, unit * to);
        paged = to;
    }
};

// Requests go in batches of this many: on a large table or index nearly every one
// misses the cache, on its slot, its name's record and its cell, and a batch lets those misses
// overlap (on 1000 x 10000 counts and 5 * 10^6 random requests, 3.0 times the parse-only time
// instead of 7.2 times one by one).
constexpr std::size_t batch = 64;

// Serves the requests looked up, in input order, on a thread of its own where `apart` and where
// one can be had, so that the lookups of the next requests overlap the serving of the last;
// they are handed over in chunks of 4096, up to 4 at a time.  Serving touches only the tables
// and the holders, which the lookups do not.  A chunk's cells are hinted in batches before they
// are served, as a loop of their own, whose misses overlap (9% less time on 262144 names and
// 4 * 10^6 requests than hinting each after its lookup).  Where no thread can be had, a chunk
// is served once it is full, hinted the same way (half the time of serving each request as it
// is added, on 1000 x 10000 counts and 2.5 * 10^7 requests); not apart, each request is served
// as soon as it is added.
template <class Hint, class Serve>
class alignas(64) server {
public:
    server(bool apart, Hint h, Serve s) : hint(h), serve(s), ring(apart ? depth * size : 1), limit(apart ? size : 1) {
        if (apart) try {
                worker = std::thread([this] { run(); });
            } catch (const std::system_error&) {  // no thread to be had: each chunk served here
            }
    }
    server(const server&) = delete;
    server& operator=(const server&) = delete;
    ~server() { finish(); }

    void add(std::size_t r, std::uint32_t c) {
        ring[made % depth * size + filled++] = {static_cast<std::uint32_t>(r), c};
        if (filled == limit) hand_over();
    }
    // Serves what is left and waits until all is served.
    void finish() {
        if (filled > 0) hand_over();
        if (!worker.joinable()) return;
        {
            std::lock_guard hold(lock);
            ended = true;
        }
        moved.notify_all();
        worker.join();
    }

private:
    struct request {
        std::uint32_t r, c;
    };
    static constexpr std::size_t size = 4096, depth = 4;

    void hand_over() {
        if (!worker.joinable()) {
            serve_chunk(&ring[0], filled);
            filled = 0;
            return;
        }
        std::unique_lock hold(lock);
        counts[made % depth] = filled;
        ++made;
        moved.notify_all();
        moved.wait(hold, [&] { return made - used < depth; });  // the next chunk is free
        filled = 0;
    }
    void run() {
        std::unique_lock hold(lock);
        for (;;) {
            moved.wait(hold, [&] { return used < made || ended; });
            if (used == made) return;
            std::size_t k = used % depth, count = counts[k];
            hold.unlock();
            serve_chunk(&ring[k * size], count);
            hold.lock();
            ++used;
            moved.notify_all();
        }
    }
    void serve_chunk(const request* at, std::size_t count) {
        for (std::size_t from = 0; from < count; from += batch) {
            std::size_t to = std::min(count, from + batch);
            for (std::size_t i = from; i < to; ++i) hint(at[i].r, at[i].c);
            for (std::size_t i = from; i < to; ++i) serve(at[i].r, at[i].c, ++number);
        }
    }

    Hint hint;
    Serve serve;
    std::vector<request> ring;
    const std::size_t limit;  // requests a chunk
    // Written for every request, by the reading thread and by the serving thread: each on a
    // cache line of its own, as are the server, the shop and the holders, which the serving
    // thread reads for every request; a line that one thread writes while the other reads it
    // moves between their cores every time (on 4000 x 4000 counts and 2.5 * 10^7 requests for
    // one name, 2.1 s of processor time instead of 1.4 s, and 20% more time than serving each
    // batch after its lookups, instead of as much).
    alignas(64) std::size_t filled = 0;   // in the chunk being filled
    alignas(64) std::int64_t number = 0;  // of the last request served
    alignas(64) std::mutex lock;
    std::condition_variable moved;
    std::array<std::size_t, depth> counts{};
    std::size_t made = 0, used = 0;  // chunks handed over and served
    bool ended = false;
    std::thread worker;
};

// The words of a batch until it is looked up: views into the input buffer, and copies in a stash
// of their own for those that were there when it moved (which it does only when reading reaches
// its end), so that reading on never overwrites them.  A batch ends once its words pass
// `budget` bytes, and a stash grown by one long word is given back afterwards.  Against copying
// every word: 4% fewer instructions on 262144 names and 4 * 10^6 requests, and 1% to 5% less
// time on 1000 x 10000 counts and 2.5 * 10^7 requests.
class batch_words {
public:
    static constexpr std::size_t budget = 16 << 10;
    explicit batch_words(io::console& in) : io(in) {
        room_for(2 * budget);
        io.before_move([this] { keep_all(); });
    }
    ~batch_words() { io.before_move(nullptr); }
    batch_words(const batch_words&) = delete;
    batch_words& operator=(const batch_words&) = delete;

    void add(std::string_view w) {
        words[count++] = w;
        size += w.size();
    }
    std::string_view operator[](std::size_t i) const { return words[i]; }
    bool full() const { return count == batch || size >= budget; }
    void clear() {
        count = kept = size = used = 0;
        if (room > 2 * budget) room_for(2 * budget);
    }

private:
    // Copies the words still in the input buffer into the stash, then points every copied word
    // at its copy, as the stash may have moved while growing.
    void keep_all() {
        for (; kept < count; ++kept) {
            std::string_view w = words[kept];
            if (w.size() > room - used) room_for(std::max(2 * room, used + w.size()));
            at[kept] = used;
            keep(stash.get() + used, w);
            used += w.size();
        }
        for (std::size_t i = 0; i < kept; ++i) words[i] = {stash.get() + at[i], words[i].size()};
    }
    // Room for `bytes` of words, and behind them for the last one's zero bytes.
    void room_for(std::size_t bytes) { stash.grow((room = bytes) + short_word); }

    io::console& io;
    std::array<std::string_view, batch> words;
    std::array<std::size_t, batch> at{};  // where a copied word lies in the stash
    std::size_t count = 0, kept = 0, size = 0;
    block<char> stash;
    std::size_t used = 0, room = 0;
};

// The task's data, read by the constructor up to the stock table: the sizes, the item index, the
// stock table and the unmet table (both n x m, row-major, in the heap).
struct alignas(64) shop {  // on cache lines of its own (see server)
    std::size_t n = 0, m = 0;
    item_index items;
    block<std::int32_t> stock, unmet;
    // For a row of 16 columns or more, how far its unmet counts reach, so that the zeros after
    // that are written without reading their pages.
    std::vector<std::uint32_t> written;
    bool unmet_ahead = false;  // see unserved()

    explicit shop(io::console& io) {
        constexpr std::int64_t top = std::numeric_limits<std::int32_t>::max();
        n = static_cast<std::size_t>(io.integer(0, top, "a number of stores n"));
        m = static_cast<std::size_t>(io.integer(0, top, "a number of items m"));
        read_names(io);
        read_table(io);
    }

    std::int32_t& count(std::size_t s, std::size_t j) const { return stock[s * m + j]; }
    // The first one has the unmet table's pages faulted in ahead (see pager), as a build that
    // writes it once will likely write to most of it: 9% less time for allocate3 on 1.7 * 10^7
    // 9-byte names and 8.5 * 10^6 requests, a fifth of them served with a substitute.
    void unserved(std::size_t r, std::uint32_t c) {
        if (!unmet_ahead) unmet_ahead = true, unmet.ahead(0, n * m);
        ++unmet[r * m + c];
        if (!written.empty()) written[r] = std::max(written[r], c + 1);
    }
    // "store S, item J ("NAME")", the name left out for a column that no name stands for.
    std::string cell(std::size_t s, std::uint32_t j) const {
        std::string at = "store " + std::to_string(s + 1) + ", item " + std::to_string(j + 1);
        if (auto w = items.name_of(j)) at += " (" + io::console::quoted(*w) + ")";
        return at;
    }

    // Reads q; requests need a table to be served from.
    std::int64_t requests(io::console& io) const {
        std::int64_t q = io.i32("a number of requests q");
        if (q > 0 && n * m == 0)
            io.expected(n == 0 ? "no requests, as there are no stores" : "no requests, as there are no items");
        return q;
    }

    // Reads the q requests and has serve(r, c, number) serve them in input order: request
    // `number` (from 1), from store row r, for column c.  Before that, hint(r, c) fetches into
    // the cache the cells that serving will likely touch.  `per` requests go in each batch, 1 for
    // a build that must serve a request before it reads the next; with more, both run on a
    // thread of their own (see server), so they touch the tables and the holders alone.  On
    // 1.7 * 10^7 9-byte names and 8.5 * 10^6 requests, against serving each batch after its
    // lookups: 8% to 11% less time, 11% for allocate1 on 262144 names and 4 * 10^7 requests, 19%
    // on 1000 x 10000 counts and 2.5 * 10^7 requests.
    template <class Hint, class Serve>
    void serve(io::console& io, std::int64_t q, std::size_t per, Hint hint, Serve serve) {
        struct request {
            std::size_t r, slot;
            item_index::key key;
            std::uint32_t c;
        } ahead[batch];
        batch_words words(io);
        server<Hint, Serve> to(per > 1, hint, serve);
        for (std::int64_t done = 0; done < q;) {
            std::size_t count = 0;
            for (; count < per && done + static_cast<std::int64_t>(count) < q && !words.full(); ++count) {
                std::int64_t number = done + static_cast<std::int64_t>(count) + 1;
                auto k = io.integer(1, static_cast<std::int64_t>(n),
                                    [&] { return "the store number of request " + std::to_string(number); });
                std::string_view w = io.word([&] { return "the item name of request " + std::to_string(number); });
                request& a = ahead[count];
                a = {static_cast<std::size_t>(k - 1), 0, items.key_of(w), 0};
                words.add(w);
                items.prefetch(a.key);
            }
            for (std::size_t i = 0; i < count; ++i) ahead[i].slot = items.probe(ahead[i].key);
            for (std::size_t i = 0; i < count; ++i) ahead[i].c = items.column(ahead[i].slot, ahead[i].key, words[i]);
            for (std::size_t i = 0; i < count; ++i) to.add(ahead[i].r, ahead[i].c);
            done += static_cast<std::int64_t>(count);
            words.clear();
        }
        to.finish();
    }

    // The stock table, then the unmet table, one row a line, every value followed by a blank.
    void write(io::console& io) const {
        if (m == 0) {
            // 2n empty lines, which no amount of input bounds (a header alone can ask for 4 GiB
            // of them): written in blocks, not row by row.
            const std::string feeds(std::size_t(1) << 16, '\n');
            for (std::size_t left = 2 * n; left > 0;) {
                std::size_t k = std::min(left, feeds.size());
                io.put(std::string_view(feeds.data(), k));
                left -= k;
            }
            return;
        }
        std::string zeros;
        for (std::size_t j = 0; j < std::min(m, std::size_t(1) << 14); ++j) zeros += "0 ";
        for (std::size_t s = 0; s < n; ++s) put_row(io, &stock[s * m], m, zeros);
        for (std::size_t s = 0; s < n; ++s) put_row(io, &unmet[s * m], written.empty() ? m : written[s], zeros);
    }

private:
    void read_names(io::console& io) {
        items.announce(m);
        for (std::size_t j = 0; j < m; ++j)
            items.add(io.word([&] { return "item name " + std::to_string(j + 1) + " of " + std::to_string(m); }),
                      static_cast<std::uint32_t>(j));
        items.index();
    }

    // The stock table grows with the counts actually given, so that a header claiming more than
    // the input holds ends at the early end without reserving the claimed size.
    void read_table(io::console& io) {
        std::size_t cells = n * m;
        for (std::size_t i = 0, s = 0, j = 0; i < cells;) {
            std::size_t end = std::min(cells, std::max(2 * i, std::size_t(1) << 16));
            stock.grow(end);
            stock.ahead(i, end);
            for (; i < end; ++i) {
                stock[i] = io.i32([&] { return "the count of " + cell(s, static_cast<std::uint32_t>(j)); });
                if (++j == m) j = 0, ++s;
            }
        }
        unmet.zeroed(cells);
        if (m >= 16) written.assign(n, 0);
    }

    // A row formatted through a fixed buffer, values below 100 (the bulk of most tables) the
    // short way; its values from `given` on are zeros, put from `zeros` without reading them.
    void put_row(io::console& io, const std::int32_t* row, std::size_t given, std::string_view zeros) const {
        char line[1 << 14];
        char* p = line;
        for (std::size_t j = 0; j < given; ++j) {
            if (p > std::end(line) - 12) {
                io.put(std::string_view(line, static_cast<std::size_t>(p - line)));
                p = line;
            }
            auto v = static_cast<std::uint32_t>(row[j]);
            if (v < 10) *p++ = static_cast<char>('0' + v);
            else if (v < 100) *p++ = static_cast<char>('0' + v / 10), *p++ = static_cast<char>('0' + v % 10);
            else p = std::to_chars(p, std::end(line), row[j]).ptr;
            *p++ = ' ';
        }
        io.put(std::string_view(line, static_cast<std::size_t>(p - line)));
        for (std::size_t left = 2 * (m - given); left > 0;) {
            std::size_t k = std::min(left, zeros.size());
            io.put(zeros.substr(0, k));
            left -= k;
        }
        io.put('\n');
    }
};

// Where the builds that look beyond the requesting store find stock, for a holding rule under
// which taking a unit leaves a count held or makes it never held again.  A bit a column tells
// whether some store holds it, and the next held column at or after j is the first set bit
// from j on in j's word of 64 bits or, past it, in the first word with a bit set: a disjoint
// set of the words ("the next word with a held column at or after w"), joined in order with
// path halving, so q lookups over m/64 words cost O((m/64 + q) * log_{2 + 64q/m} (m/64)) in
// all, a near-constant per request and O(log m) amortised at worst.  first[j] is 0 until
// column j's first holder is sought, then 1 + that store (left as it was once no store holds
// j): found by a walk down the column, it only moves down the stores, so all its moves together
// cost O(n*m), the size of the table, and its pages stay unwritten (zero) for the columns
// whose first holder no one seeks.  Memory: 4 bytes a column, written only where sought, and
// 3 bytes a 16 columns.  Against a first holder and a next held column for every column, filled
// as the table is read: 17% to 19% less time and 22% less memory for allocate1 and allocate2 on
// 3 * 10^7 4-byte names, 5% to 10% less time and 18% less memory on 1.7 * 10^7 9-byte names
// and 8.5 * 10^6 requests.
template <bool (*holds)(std::int32_t)>
class alignas(64) holders {  // on cache lines of its own (see server)
public:
    explicit holders(shop& of) : t(of), words((t.m + 63) / 64) {
        held.zeroed(words);
        for (std::size_t s = 0; s < t.n; ++s)
            for (std::size_t w = 0; w < words; ++w) {
                std::uint64_t bits = 0;
                for (std::size_t j = 64 * w, end = std::min(t.m, j + 64); j < end; ++j)
                    bits |= std::uint64_t{holds(t.count(s, j))} << (j % 64);
                held[w] |= bits;
            }
        next.grow(words + 1);  // next[words] = words stands for "no word"
        for (std::size_t w = 0; w <= words; ++w)
            next[w] = static_cast<std::uint32_t>(w < words && held[w] == 0 ? w + 1 : w);
        first.zeroed(t.m);
    }

    // The first column at or after j that some store holds; m if there is none.
    std::uint32_t from(std::uint32_t j) {
        std::size_t w = j / 64;
        if (std::uint64_t rest = held[w] & ~std::uint64_t(0) << (j % 64)) return at(w, rest);
        for (w = w + 1; next[w] != w;) w = next[w] = next[next[w]];
        return w == words ? static_cast<std::uint32_t>(t.m) : at(w, held[w]);
    }
    // The first store that holds column j, which some store holds.
    std::size_t first_of(std::uint32_t j) {
        if (first[j] == 0) first[j] = static_cast<std::uint32_t>(holder_from(0, j) + 1);
        return first[j] - 1;
    }

    // Takes a unit of column j from store s, which holds it; when that empties the column's
    // first holder, first[j] moves on to the next store that holds j, and when none does, the
    // column leaves the set.  first[j] is not looked up when s is store 0, which, holding j, is
    // its first holder, nor written for a column that no store holds any more, which no one asks
    // about again: so a request that empties a column held by store 0 alone touches its word
    // alone (14% less time on one store, 1.7 * 10^7 columns and 8.5 * 10^6 requests).
    void take(std::size_t s, std::uint32_t j) {
        if (holds(--t.count(s, j))) return;
        std::size_t walk = s + 1;  // on from s, j's first holder until now
        if (s > 0) {
            if (first[j] == 0) walk = 0;         // not sought yet: from the top
            else if (first[j] != s + 1) return;  // j's first holder, another store, still holds it
        }
        std::size_t u = holder_from(walk, j);
        if (u < t.n) {
            first[j] = static_cast<std::uint32_t>(u + 1);
            return;
        }
        std::size_t w = j / 64;
        held[w] &= ~(std::uint64_t(1) << (j % 64));
        if (held[w] == 0) next[w] = static_cast<std::uint32_t>(w + 1);
    }

private:
    static std::uint32_t at(std::size_t w, std::uint64_t bits) {
        return static_cast<std::uint32_t>(64 * w + static_cast<std::size_t>(std::countr_zero(bits)));
    }
    // The first store from s on that holds column j, or n; the cells below are fetched ahead,
    // as each lies a row further down.
    std::size_t holder_from(std::size_t s, std::uint32_t j) const {
        for (; s < t.n && !holds(t.count(s, j)); ++s)
            if (s + 8 < t.n) __builtin_prefetch(&t.count(s + 8, j));
        return s;
    }

    shop& t;
    std::size_t words;
    block<std::uint64_t> held;
    block<std::uint32_t> next, first;
};

}  // namespace stock
