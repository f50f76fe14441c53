// select3: reads n contestants (id, word, eligibility a, eligibility b, score) and q olympiad
// names, ranks the contestants by score, lowest first (equal scores in input order), and
// answers each name with its block: the name, the ids of the delegation its rule chooses,
// in the order chosen, one per line, and an empty line.  Each rule of the table below takes
// the first few of the ranking among those it accepts; any other name gets an empty delegation.
// Differs from select1: ranks the lowest score first, and prints each delegation in ranking
// order, the order chosen.
//
// Method: each rule keeps its first few while the contestants are read, in O(1) time each and
// O(1) memory (delegation.hpp); the blocks are made once.
#include <string>

#include "delegation.hpp"

using delegation::anyone, delegation::contestant, delegation::leaders, delegation::rule;

constexpr bool comp(contestant a, contestant b) { return a.score < b.score; }

// The rules, in the order the names are compared.
constexpr rule rules[] = {
    {"IOI", anyone, 4},
    {"CEOI", anyone, 4},
    {"EGOI", [](const contestant& c) { return c.not_male == 1; }, 4},
    {"EJOI", [](const contestant& c) { return c.eligibility_b <= 15; }, 4},
    {"BaltOI", anyone, 6},
    {"BalkOI", [](const contestant& c) { return c.eligibility_a <= 10; }, 4},
    {"JBOI", [](const contestant& c) { return c.eligibility_a <= 9; }, 4},
};

// The block of `name` for the delegation `l`, in ranking order.
std::string block(std::string_view name, const leaders& l) {
    std::string b(name);
    b += '\n';
    for (std::size_t i = 0; i < l.size; ++i) b += std::to_string(l.at[i].id) + '\n';
    b += '\n';
    return b;
}

constexpr io::about usage{
    "ranks contestants by score and writes for each olympiad name its delegation. Differs "
    "from select1: ranks the lowest score first, and prints each delegation in ranking order.",
    "n, n contestants \"id word a b score\", q, q olympiad names",
    "select1, select2, select3",
};

int main(int argc, char** argv) {
    io::console io(argc, argv, SOLVERS_PROGRAM, usage);
    auto chosen = delegation::choose<comp, rules>(io);
    delegation::answer<rules>(io, chosen, block);
}
