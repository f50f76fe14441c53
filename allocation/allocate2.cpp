// allocate2: serves requests for named items out of the stock of n stores and writes the final
// stock table and the table of requests that got nothing.
//
// Input: n and m, m item names (column order), the n x m counts row by row, q, then q requests
// "store item".  A name listed twice stands for its last column, an unlisted name for column 0.
// Output: the stock table, then the unmet table, one row a line, every value followed by a blank.
//
// Differs from allocate1: any non-zero count is stock, so taking from a negative count makes it
//   more negative (a store holds an item when its count is not 0); taking a unit from
//   -2147483648 would go below 32 bits and ends the run with a message.
// Serving: a request for column c takes one unit from the first column j >= c that some store
//   holds, from the requesting store if it holds j, else from the lowest-numbered store that
//   does; when no store holds any column from c on, it adds 1 to the unmet cell (store, c).
// Method: the first holder of each column and the next held column (holders.hpp).
// Time: O(n*m + length of the input), and per request a near-constant (O(log m) amortised at
//   worst) plus the name's lookup, O(1) expected whatever the names.
// Memory: O(n*m) for the two tables and O(length of the names) for their index, as shop.hpp
//   sets out in full.
#include "holders.hpp"
#include "requests.hpp"

constexpr io::about usage{
    "serves requests for named items from a table of store stocks, then writes the\n"
    "final stock table and the table of requests that got nothing. Differs from allocate1: "
    "any non-zero count is stock, so taking from a negative count makes it more negative.",
    stock::reads,
    stock::section,
};

constexpr bool holds(std::int32_t count) { return count != 0; }

int main(int argc, char** argv) {
    io::console io(argc, argv, SOLVERS_PROGRAM, usage);
    stock::shop shop(io);
    stock::holders<holds> held(shop);
    std::int64_t q = shop.requests(io);
    // Only q requests can lower a count, so below -2147483648 + q a count might reach the bottom,
    // and then each request is served before the next is read: an error about one comes before
    // anything about a later one.
    constexpr std::int32_t bottom = std::numeric_limits<std::int32_t>::min();
    std::int64_t low = 0;
    for (std::size_t s = 0; s < shop.stores(); ++s)
        for (std::int32_t count : shop.row(s)) low = std::min<std::int64_t>(low, count);
    stock::serve_requests(
        io, shop, q, low - bottom < q ? 1 : stock::batch,
        [&](std::size_t r, std::uint32_t c, auto& ahead) {
            std::uint32_t j = held.from(c);
            if (j < shop.items()) ahead.add(&shop.count(r, j));
            if (j == shop.items()) ahead.add(&shop.unmet(r, c));
        },
        [&](std::size_t r, std::uint32_t c, std::int64_t number) {
            std::uint32_t j = held.from(c);
            if (j == shop.items()) return shop.unserved(r, c);
            std::size_t s = holds(shop.count(r, j)) ? r : held.first_of(j);
            if (shop.count(s, j) == bottom)
                io.fail("expected the count of " + shop.cell(s, j) + " above -2147483648 to serve request " +
                        std::to_string(number) + ", found -2147483648");
            held.take(s, j);
        });
    shop.write(io);
}
