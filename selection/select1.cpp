// select1: reads n contestants (id, word, eligibility a, eligibility b, score) and q olympiad
// names, ranks the contestants by score, highest first (equal scores in input order), and
// answers each name with its block: the name, the ids of the delegation its rule chooses in
// ascending order, one per line, and an empty line.  "IOI" and "CEOI" take the first four of
// the ranking and "BaltOI" the first six; "EGOI" (word not exactly "male"), "EJOI" (b <= 15),
// "BalkOI" (a <= 10) and "JBOI" (a <= 9) take the first four that meet their condition; any
// other name gets an empty delegation.
//
// Only those first few of each rule are ever printed, so the ranking is never built: while the
// contestants are read, each rule keeps its first six (or four) in ranking order, and a
// contestant enters only when `comp` ranks it strictly before the last one kept, so an equal
// score never passes one read earlier.  That is O(1) per contestant and O(1) memory whatever
// n is.  Each rule's block is then written out once; a name costs O(1) plus its block.
#include <algorithm>
#include <string>
#include <vector>

#include "io.hpp"

struct contestant {
    std::int32_t id, not_male, eligibility_a, eligibility_b, score;
};

bool comp(contestant a, contestant b) { return a.score > b.score; }

// The first `most` contestants of the ranking among those offered, in ranking order.
struct leaders {
    std::size_t most, size = 0;
    contestant at[6]{};
};

// Offers c, which comes after everyone offered before it in the input.
void offer(leaders& l, contestant c) {
    std::size_t i = l.size;
    while (i > 0 && comp(c, l.at[i - 1])) --i;
    if (i == l.most) return;
    if (l.size < l.most) ++l.size;
    for (std::size_t j = l.size - 1; j > i; --j) l.at[j] = l.at[j - 1];
    l.at[i] = c;
}

// The block of `name` for the first `take` of `l`, ids ascending.
std::string block(std::string_view name, const leaders& l, std::size_t take) {
    std::vector<std::int32_t> ids;
    for (std::size_t i = 0; i < std::min(take, l.size); ++i) ids.push_back(l.at[i].id);
    std::sort(ids.begin(), ids.end());
    std::string b(name);
    b += '\n';
    for (auto id : ids) b += std::to_string(id) + '\n';
    b += '\n';
    return b;
}

constexpr std::string_view usage =
    "Usage: select1 < INPUT\n"
    "select1: ranks contestants by score, highest first, and writes for each olympiad name\n"
    "its delegation, ids in ascending order.\n"
    "Input on standard input, as whitespace-separated tokens: n, n contestants \"id word a b score\", q, q olympiad names.\n"
    "Options: --help (this text), --version.  README.md, section \"select1, select2, select3\", has the details.\n";

int main(int argc, char** argv) {
    io::console io(argc, argv, "select1", usage);
    auto n = io.integer(0, std::numeric_limits<std::int32_t>::max(), "the number of contestants");
    leaders all{6}, egoi{4}, ejoi{4}, balkoi{4}, jboi{4};
    for (std::int64_t i = 0; i < n; ++i) {
        contestant c{};
        c.id = io.i32("an id");
        c.not_male = io.word("a word") != "male";
        c.eligibility_a = io.i32("eligibility a");
        c.eligibility_b = io.i32("eligibility b");
        c.score = io.i32("a score");
        offer(all, c);
        if (c.not_male == 1) offer(egoi, c);
        if (c.eligibility_b <= 15) offer(ejoi, c);
        if (c.eligibility_a <= 10) offer(balkoi, c);
        if (c.eligibility_a <= 9) offer(jboi, c);
    }
    const std::pair<std::string_view, std::string> blocks[] = {
        {"IOI", block("IOI", all, 4)},       {"CEOI", block("CEOI", all, 4)},
        {"EGOI", block("EGOI", egoi, 4)},    {"EJOI", block("EJOI", ejoi, 4)},
        {"BaltOI", block("BaltOI", all, 6)}, {"BalkOI", block("BalkOI", balkoi, 4)},
        {"JBOI", block("JBOI", jboi, 4)},
    };
    auto q = io.i32("the number of names");
    for (std::int32_t i = 0; i < q; ++i) {
        auto name = io.word("an olympiad name");
        auto known = std::find_if(std::begin(blocks), std::end(blocks), [&](const auto& b) { return b.first == name; });
        if (known != std::end(blocks)) {
            io.put(known->second);
        } else {
            io.put(name);
            io.put("\n\n");
        }
    }
}
