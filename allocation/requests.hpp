// The requests of the stock-allocation task: read in batches, their names looked up together,
// then served one by one in input order by a build's own rule.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "console.hpp"
#include "item_index.hpp"
#include "shop.hpp"
#include "storage.hpp"

namespace stock {

// Requests go in batches of this many: on a large table or index nearly every one misses the
// cache, on its slot, its name's record and its cell, and a batch lets those misses overlap
// (on allocation (a) with a fifth of its requests, 3.0 times the parse-only time instead of 7.2
// times one by one).
constexpr std::size_t batch = item_index::batch;

// The words of a batch until it is looked up: views into the input buffer, and copies in a stash
// of their own for those that were there when it moved (which it does only when reading reaches
// its end), so that reading on never overwrites them.  A batch ends once its words pass
// `budget` bytes, and a stash grown by one long word is given back afterwards.  Against copying
// every word: 4% fewer instructions on allocation (c) with a tenth of its requests, 1% to 5%
// less time on (a).
class batch_words {
public:
    static constexpr std::size_t budget = 16 << 10;
    explicit batch_words(io::console& in) : moves(in, *this, &batch_words::keep_all) { room_for(2 * budget); }
    batch_words(const batch_words&) = delete;
    batch_words& operator=(const batch_words&) = delete;

    void add(std::string_view w) {
        assert(!full());
        words[count++] = w;
        bytes += w.size();
    }
    std::span<const std::string_view> view() const { return {words.data(), count}; }
    bool full() const { return count == batch || bytes >= budget; }
    void clear() {
        count = kept = bytes = stash_end = 0;
        if (room > 2 * budget) room_for(2 * budget);
    }

private:
    // Copies the words still in the input buffer into the stash, then points every copied word
    // at its copy, as the stash may have moved while growing.
    void keep_all() {
        for (; kept < count; ++kept) {
            std::string_view w = words[kept];
            if (w.size() > room - stash_end) room_for(std::max(2 * room, stash_end + w.size()));
            at[kept] = stash_end;
            keep(stash.get() + stash_end, w);
            stash_end += w.size();
        }
        for (std::size_t i = 0; i < kept; ++i) words[i] = {stash.get() + at[i], words[i].size()};
    }
    // Room for `bytes` of words, and behind them for the last one's zero bytes.
    void room_for(std::size_t size) { stash.grow((room = size) + short_word); }

    io::input_watch<batch_words> moves;
    std::array<std::string_view, batch> words;
    std::array<std::size_t, batch> at{};  // where a copied word lies in the stash
    std::size_t count = 0, kept = 0, bytes = 0;
    block<char> stash;
    std::size_t stash_end = 0, room = 0;
};

// Reads the q requests `per` at a time (1 for a build that must serve a request before it reads
// the next) and looks their names up together (item_index::columns), so that the misses of a
// batch overlap; then hint(r, c, ahead) adds to `ahead` the cells that serving will likely
// touch (at most 2 a request), which are fetched into the cache together for the whole batch,
// and serve(r, c, number) serves it in order: request `number` (from 1), from store row r, for
// column c.  Against hinting each request just before serving it: 9% less time on allocation
// (c) with a tenth of its requests.  looked_up(), if given, is called once a batch, after its
// lookup and before its hints.
struct no_step {
    void operator()() const {}
};
template <class Hint, class Serve, class Step = no_step>
void serve_requests(io::console& io, const shop& from, std::int64_t q, std::size_t per, Hint hint, Serve serve,
                    Step looked_up = {}) {
    assert(per >= 1 && per <= batch);
    std::array<std::size_t, batch> rows;
    std::array<std::uint32_t, batch> columns;
    batch_words words(io);
    cpu::fetches<2 * batch> ahead;
    for (std::int64_t done = 0; done < q;) {
        std::size_t count = 0;
        for (; count < per && done + static_cast<std::int64_t>(count) < q && !words.full(); ++count) {
            std::int64_t number = done + static_cast<std::int64_t>(count) + 1;
            auto k = io.integer(1, static_cast<std::int64_t>(from.stores()),
                                [&] { return "the store number of request " + std::to_string(number); });
            rows[count] = static_cast<std::size_t>(k - 1);
            words.add(io.word([&] { return "the item name of request " + std::to_string(number); }));
        }
        from.names().columns(words.view(), columns.data());
        looked_up();
        for (std::size_t i = 0; i < count; ++i) hint(rows[i], columns[i], ahead);
        ahead.start();
        for (std::size_t i = 0; i < count; ++i) serve(rows[i], columns[i], done + static_cast<std::int64_t>(i) + 1);
        done += static_cast<std::int64_t>(count);
        words.clear();
    }
}

// Unmet requests counted a batch late, for a build that finds out only while serving that a
// request goes unmet: its cell is fetched then, and counted once the next batch is looked up, so
// that the miss overlaps with that batch's instead of holding up the serving (12% less time for
// allocate4 on allocation (a), where 6% of the requests go unmet on cells all over the table).
// A table of fewer than 2^22 cells (16 MiB) is counted at once, as its cells are likely in the
// cache and keeping them costs more than it hides (5% to 9% more time for allocate4 on
// allocation (c), whose unmet table of 2 MiB takes nearly every request).  The unmet table ends
// the same, as its counts are only ever added to and nothing reads them while requests are
// served.
class unmet_later {
public:
    explicit unmet_later(shop& counted) : to(counted) {}
    unmet_later(const unmet_later&) = delete;
    unmet_later& operator=(const unmet_later&) = delete;

    // At most one a request of the batch being served.  Its cell is only hinted at: on the
    // standard path a load here would hold up the serving, while count_all()'s increments overlap
    // by themselves (7% less time for the portable allocate4 on allocation (a)).
    void add(std::size_t r, std::uint32_t c) {
        assert(count < cells.size());
        if (!late) return to.unserved(r, c);
        cpu::prefetch(&to.unmet(r, c));
        cells[count++] = {r, c};
    }
    // Counts the requests added so far: once the next batch is looked up, and at the end.
    void count_all() {
        for (std::size_t i = 0; i < count; ++i) to.unserved(cells[i].first, cells[i].second);
        count = 0;
    }

private:
    shop& to;
    const bool late = to.stores() * to.items() >= std::size_t(1) << 22;  // whether cells are kept
    std::array<std::pair<std::size_t, std::uint32_t>, batch> cells;
    std::size_t count = 0;
};

}  // namespace stock
