// The delegation-selection task without its rules: the contestant record, the rule table's
// shape, the few leaders each rule keeps, reading the contestants and answering the names.  How
// a build ranks, whom each rule takes and in which order a block lists them are in its own file.
//
// Only the first few of each rule are ever printed, so the ranking is never built: while the
// contestants are read, each rule keeps its first ones in ranking order, and a contestant enters
// only when the build's `comp` ranks it strictly before the last one kept, so an equal score
// never passes one read earlier.  That is O(1) per contestant and O(1) memory whatever n is.
// Each rule's block is then written out once; a name costs O(1) plus its block.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "console.hpp"
#include "cpu.hpp"

namespace delegation {

struct contestant {
    std::int32_t id, not_male, eligibility_a, eligibility_b, score;
};

// An olympiad's rule: its name, who may be chosen, how many (from 1 to leaders::most_kept).
struct rule {
    std::string_view name;
    bool (*accepts)(const contestant&);
    std::size_t most;
};

inline bool anyone(const contestant&) { return true; }

// The first few contestants of the ranking among those offered, in ranking order.  While the
// places from `size` to a rule's `most` are not filled, they hold stand-ins of the last score
// (below), so that the last place is always one to beat.
struct leaders {
    static constexpr std::size_t most_kept = 6;
    std::size_t size = 0;
    contestant at[most_kept]{};
};

// The score that ranks after every other under `comp`, which ranks by score alone.
template <auto comp>
constexpr std::int32_t last_score() {
    constexpr auto low = std::numeric_limits<std::int32_t>::min(), high = std::numeric_limits<std::int32_t>::max();
    constexpr contestant lowest{0, 0, 0, 0, low}, highest{0, 0, 0, 0, high};
    static_assert(comp(lowest, highest) != comp(highest, lowest), "comp ranks by score");
    return comp(highest, lowest) ? low : high;
}

// Puts c among the first `most` of `l` where it belongs, the last one dropping out when `l` is full.
template <auto comp>
void enter(leaders& l, std::size_t most, contestant c) {
    std::size_t i = l.size;
    while (i > 0 && comp(c, l.at[i - 1])) --i;
    if (l.size < most) ++l.size;
    for (std::size_t j = l.size - 1; j > i; --j) l.at[j] = l.at[j - 1];
    l.at[i] = c;
}

// Offers c, which comes after everyone offered before it in the input and whose score is not
// the last score, to a rule that takes it if `accepted`.  Once `most` are kept, almost every
// contestant ranks no better than the last of them and changes nothing; whether a rule accepts
// c is as good as random.  So the tests are one branch, almost never taken, and inlined: 24 %
// less time than a branch for each on "select, 6*10^6 random, 10^6 names".  The attribute keeps
// it inlined as a template too (without it, select1 took 40 % more time there).  A stand-in
// in the last place while there is room, which c always beats, spares a test of the room: 4 %
// less processor time on "select, 1.2*10^7 random, 2*10^6 names".
template <auto comp>
SOLVERS_ALWAYS_INLINE inline void offer(leaders& l, std::size_t most, contestant c, bool accepted) {
    assert(c.score != last_score<comp>());
    if (int{accepted} & int{comp(c, l.at[most - 1])}) enter<comp>(l, most, c);
}

// As offer(), for c of the last score, which ranks after every one kept: it takes the first place
// free, if there is one.
template <auto comp>
void offer_last(leaders& l, std::size_t most, contestant c, bool accepted) {
    if (accepted && l.size < most) enter<comp>(l, most, c);
}

// For each rule of `rules`, the rule whose leaders it takes the first of: among the rules with
// its test, the first one that takes the most.  The first few of the ranking among those a test
// accepts are the first of a longer list of them, so a test is offered each contestant once.
template <const auto& rules>
constexpr auto kept_by() {
    std::array<std::size_t, std::size(rules)> by{};
    for (std::size_t r = 0; r < by.size(); ++r) {
        by[r] = r;
        for (std::size_t s = 0; s < by.size(); ++s)
            if (rules[s].accepts == rules[r].accepts &&
                (rules[s].most > rules[by[r]].most || (rules[s].most == rules[by[r]].most && s < by[r])))
                by[r] = s;
    }
    return by;
}

// Reads n and the n contestants, offering each to every rule of `rules` (once to each test,
// kept_by); the leaders of each.
template <auto comp, const auto& rules>
auto choose(io::console& io) {
    static_assert(std::ranges::all_of(rules, [](const rule& r) { return r.most >= 1 && r.most <= leaders::most_kept; }),
                  "every rule takes at least one and at most leaders::most_kept");
    constexpr auto by = kept_by<rules>();
    auto n = io.integer(0, std::numeric_limits<std::int32_t>::max(), "the number of contestants");
    constexpr contestant stand_in{0, 0, 0, 0, last_score<comp>()};
    std::array<leaders, std::size(rules)> chosen;
    for (leaders& l : chosen) std::ranges::fill(l.at, stand_in);
    for (std::int64_t i = 1; i <= n; ++i) {
        auto field = [i](const char* what) {
            return [what, i] { return std::string("the ") + what + " of contestant " + std::to_string(i); };
        };
        contestant c{};
        c.id = io.i32(field("id"));
        c.not_male = !io.word_is("male", field("word"));
        c.eligibility_a = io.small_i32(field("eligibility a"));
        c.eligibility_b = io.small_i32(field("eligibility b"));
        c.score = io.i32(field("score"));
        // Every rule in turn, unrolled so that each test is inlined: 12 % faster than a loop
        // through the table on "select, 6*10^6 random, 10^6 names".  A rule whose test another
        // rule keeps more for is left out: with "IOI" and "CEOI" read from "BaltOI", 5 % less
        // processor time on "select, 1.2*10^7 random, 2*10^6 names".
        auto offer_to_each = [&]<std::size_t... r>(std::index_sequence<r...>) {
            ((by[r] == r ? offer<comp>(chosen[r], rules[r].most, c, rules[r].accepts(c)) : void()), ...);
        };
        if (c.score != stand_in.score) [[likely]] {
            offer_to_each(std::make_index_sequence<std::size(rules)>());
        } else {
            for (std::size_t r = 0; r < chosen.size(); ++r)
                if (by[r] == r) offer_last<comp>(chosen[r], rules[r].most, c, rules[r].accepts(c));
        }
    }
    for (std::size_t r = 0; r < chosen.size(); ++r) {
        if (by[r] == r) continue;
        chosen[r] = chosen[by[r]];
        chosen[r].size = std::min(chosen[r].size, rules[r].most);
    }
    return chosen;
}

// The first min(size, 8) bytes of w as one number, each byte where an 8-byte load of w puts it
// (so on either byte order), the rest 0.
constexpr std::uint64_t packed(std::string_view w) {
    std::uint64_t p = 0;
    for (std::size_t i = 0; i < w.size() && i < 8; ++i)
        p |= std::uint64_t{static_cast<unsigned char>(w[i])}
             << 8 * (std::endian::native == std::endian::big ? 7 - i : i);
    return p;
}

// Reads q and the q names, answering each with the block of its rule in `rules`, made once by
// block(name, leaders), or with the name and an empty delegation.
//
// A name is found among the rules' names as one 8-byte load (the slack behind a word keeps it
// in the input buffer), masked to its length and compared with each rule's name packed the same
// way, the length folded into the same test, so that no branch depends on which name it is:
// 35 % less processor time than comparing the names in turn, a branch for each, on 1.2*10^7
// names after ten contestants, 5 % on "select, 1.2*10^7 random, 2*10^6 names".
template <const auto& rules, class Block>
void answer(io::console& io, const std::array<leaders, std::size(rules)>& chosen, Block block) {
    static_assert(std::ranges::all_of(rules, [](const rule& r) { return !r.name.empty() && r.name.size() <= 8; }),
                  "every rule's name is from 1 to 8 bytes long");
    static_assert(io::slack >= 8);
    constexpr auto keys = [] {
        std::array<std::uint64_t, std::size(rules)> k{};
        for (std::size_t r = 0; r < k.size(); ++r) k[r] = packed(rules[r].name);
        return k;
    }();
    constexpr auto masks = [] {  // masks[s]: the bytes of a word of s bytes
        std::array<std::uint64_t, 9> m{};
        for (std::size_t s = 0; s < m.size(); ++s)
            m[s] = packed(std::string_view("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", s));
        return m;
    }();
    std::array<std::string, std::size(rules)> blocks;
    for (std::size_t r = 0; r < blocks.size(); ++r) blocks[r] = block(rules[r].name, chosen[r]);
    auto q = io.i32("the number of names");
    for (std::int64_t i = 1; i <= q; ++i) {
        auto name = io.word([i, q] { return "olympiad name " + std::to_string(i) + " of " + std::to_string(q); });
        std::uint64_t bytes;
        std::memcpy(&bytes, name.data(), 8);
        const std::uint64_t key = bytes & masks[std::min<std::size_t>(name.size(), 8)];
        std::size_t r = std::size(rules);
        for (std::size_t j = 0; j < std::size(rules); ++j)
            r = ((keys[j] ^ key) | (rules[j].name.size() ^ name.size())) == 0 ? j : r;
        if (r < std::size(rules)) {
            io.put(blocks[r]);
        } else {
            io.put(name);
            io.put("\n\n");
        }
    }
}

}  // namespace delegation
