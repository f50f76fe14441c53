// The holders of allocation/holders.hpp against a scan of the same table, under both holding rules
// (a count above 0; a count not 0, so that a negative count stays held as it is taken from): on
// random tables of 1 to 100 stores and 1 to 300 columns, with counts of 0 and below in all of
// them and runs of columns that no store holds, requests are served as the builds serve them
// until most of the stock has run out.  At each request the next held column and the first
// holder that serve it are checked, and now and then the next held column from every column.  A
// failure names the rule, the table's size and seed, and the request.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "check.hpp"
#include "holders.hpp"

namespace {

constexpr bool above_zero(std::int32_t count) { return count > 0; }
constexpr bool not_zero(std::int32_t count) { return count != 0; }

// The table itself, looked at cell by cell.
template <bool (*holds)(std::int32_t)>
struct scan {
    std::size_t n, m;
    std::vector<std::int32_t> count;

    bool held(std::size_t j) const {
        for (std::size_t s = 0; s < n; ++s)
            if (holds(count[s * m + j])) return true;
        return false;
    }
    std::uint32_t from(std::uint32_t j) const {
        while (j < m && !held(j)) ++j;
        return j;
    }
    std::size_t first_of(std::uint32_t j) const {
        std::size_t s = 0;
        while (!holds(count[s * m + j])) ++s;
        return s;
    }
};

// n x m counts, the columns of each word of 64 all empty, sparse (about one cell in 16 of a
// column holding), or dense (half the cells), with negative counts among those held.
std::vector<std::int32_t> table(std::size_t n, std::size_t m, std::mt19937& random) {
    std::vector<std::int32_t> counts(n * m, 0);
    for (std::size_t w = 0; w < m; w += 64) {
        const std::size_t kind = random() % 3, per_16 = kind == 0 ? 0 : kind == 1 ? 1 : 8;
        for (std::size_t s = 0; s < n; ++s)
            for (std::size_t j = w; j < m && j < w + 64; ++j)
                if (random() % 16 < per_16) counts[s * m + j] = static_cast<std::int32_t>(random() % 6) - 2;
    }
    return counts;
}

template <bool (*holds)(std::int32_t)>
void check_table(const char* rule, std::size_t n, std::size_t m, unsigned seed) {
    const std::string case_of =
        std::string(rule) + ", " + std::to_string(n) + " x " + std::to_string(m) + ", seed " + std::to_string(seed);
    std::mt19937 random(seed);
    scan<holds> plain{n, m, table(n, m, random)};
    stock::shop shop(n, m, plain.count);
    stock::holders<holds> held(shop);

    // After request `after`, 0 for the table as read.
    auto check_every_column = [&](std::size_t after) {
        const std::string when =
            case_of + (after == 0 ? std::string(", as read") : ", after request " + std::to_string(after));
        for (std::uint32_t j = 0; j < m; ++j)
            CHECK(held.from(j) == plain.from(j),
                  when + ": the next held column from " + std::to_string(j) + " is " + std::to_string(plain.from(j)));
    };
    check_every_column(0);

    std::size_t units = 0;
    for (std::int32_t c : plain.count) units += c > 0 ? static_cast<std::size_t>(c) : 0;
    const std::size_t requests = 2 * units + m;
    for (std::size_t i = 1; i <= requests; ++i) {
        // Half the requests for column 0, which drain the table from the left; the others for a
        // column at either edge of a word, or anywhere.
        const auto r = static_cast<std::size_t>(random() % n);
        const std::size_t w = 64 * (random() % ((m + 63) / 64));
        const std::size_t edges[] = {0, w, w + 63, w + 64, random() % m};
        const auto c = static_cast<std::uint32_t>(std::min(edges[random() % 2 == 0 ? 0 : 1 + random() % 4], m - 1));
        const std::string request = case_of + ", request " + std::to_string(i) + " (store " + std::to_string(r) +
                                    ", column " + std::to_string(c) + ")";

        const std::uint32_t j = held.from(c);
        CHECK(j == plain.from(c),
              request + ": served from column " + std::to_string(j) + ", not " + std::to_string(plain.from(c)));
        if (j < m) {
            std::size_t s = r;
            if (!holds(shop.count(r, j))) {
                s = held.first_of(j);
                CHECK(s == plain.first_of(j), request + ": served by store " + std::to_string(s) + ", not " +
                                                  std::to_string(plain.first_of(j)));
            }
            held.take(s, j);
            --plain.count[s * m + j];
            CHECK(shop.count(s, j) == plain.count[s * m + j], request + ": the count taken from");
        }
        if (i % 64 == 0) check_every_column(i);
    }
    check_every_column(requests);
}

struct size {
    std::size_t n, m;
};

}  // namespace

int main() {
    // One column, one word, words and a column more or less, many stores.
    for (const size t : {size{1, 1}, size{1, 64}, size{2, 65}, size{3, 128}, size{1, 300}, size{7, 129}, size{12, 192},
                         size{40, 70}, size{100, 20}})
        for (unsigned seed = 1; seed <= 3; ++seed) {
            check_table<above_zero>("above 0", t.n, t.m, seed);
            check_table<not_zero>("not 0", t.n, t.m, seed);
        }
}
