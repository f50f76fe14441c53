// index_flood [drawn]: the item index alone on the names of a stock-allocation input (as
// gen_flood writes it): each name added, then looked up once, in batches as the solvers look
// requests up, under the key that gen_flood crafts its names against, or with "drawn" under a
// key drawn for the run, for which the same names are as good as random.  Writes the sum of the
// columns found.  So the bench case sets a flood against random names of the same number and
// size.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "../allocation/item_index.hpp"
#include "../tests/unit/flood.hpp"

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && std::strcmp(argv[1], "drawn") != 0)) return 2;
    std::string text;
    char chunk[1 << 16];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, stdin)) > 0;) text.append(chunk, got);
    text.append(stock::short_word, '\0');
    // The header "1 m", then the m names.
    std::vector<std::string_view> names;
    std::size_t at = 0;
    auto word = [&] {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\n')) ++at;
        std::size_t from = at;
        while (at < text.size() && text[at] != ' ' && text[at] != '\n' && text[at] != '\0') ++at;
        return std::string_view(text.data() + from, at - from);
    };
    word();
    std::size_t m = std::stoul(std::string(word()));
    for (std::size_t j = 0; j < m; ++j) names.push_back(word());

    stock::item_index index(m, argc == 2 ? stock::hash_key::drawn() : flood::bench_key);
    for (std::size_t j = 0; j < m; ++j) index.add(names[j], static_cast<std::uint32_t>(j));
    index.index();
    // In batches, as the solvers look requests up.
    std::uint64_t sum = 0;
    std::array<std::uint32_t, stock::item_index::batch> columns{};
    for (std::size_t first = 0; first < m; first += index.batch) {
        std::size_t count = std::min(index.batch, m - first);
        index.columns({names.data() + first, count}, columns.data());
        for (std::size_t i = 0; i < count; ++i) sum += columns[i];
    }
    std::printf("%llu\n", static_cast<unsigned long long>(sum));
}
