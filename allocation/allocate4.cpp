// allocate4: serves requests for named items, each out of the requesting store's own stock of
// that item only, and writes the final stock table and the table of requests that got nothing.
//
// Input: n and m, m item names (column order), the n x m counts row by row, q, then q requests
// "store item".  A name listed twice stands for its last column, an unlisted name for column 0.
// Output: the stock table, then the unmet table, one row a line, every value followed by a blank.
//
// Holding: a store holds an item when its count is above 0.
// Differs from allocate1: serves a request only from its own store's stock of the requested
//   item: a request for column c takes one unit of it when the requesting store holds it and
//   otherwise adds 1 to the unmet cell (store, c); no other store and no other item is tried.
// Method: one look at the requested cell; a request that goes unmet is counted a batch late
//   (requests.hpp).
// Time: O(n*m + length of the input), and per request O(1) plus the name's lookup, O(1)
//   expected whatever the names.
// Memory: O(n*m) for the two tables and O(length of the names) for their index, as shop.hpp
//   sets out in full.
#include "requests.hpp"

constexpr io::about usage{
    "serves requests for named items from a table of store stocks, then writes the\n"
    "final stock table and the table of requests that got nothing. Differs from allocate1: "
    "serves a request only from its own store's stock of the requested item.",
    stock::reads,
    stock::section,
};

constexpr bool holds(std::int32_t count) { return count > 0; }

int main(int argc, char** argv) {
    io::console io(argc, argv, SOLVERS_PROGRAM, usage);
    stock::shop shop(io);
    std::int64_t q = shop.requests(io);
    stock::unmet_later unmet(shop);
    stock::serve_requests(
        io, shop, q, stock::batch, [&](std::size_t r, std::uint32_t c, auto& ahead) { ahead.add(&shop.count(r, c)); },
        [&](std::size_t r, std::uint32_t c, std::int64_t) {
            if (holds(shop.count(r, c))) shop.take(r, c);
            else unmet.add(r, c);
        },
        [&] { unmet.count_all(); });  // those of the batch before
    unmet.count_all();
    shop.write(io);
}
