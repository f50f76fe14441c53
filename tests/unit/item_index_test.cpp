// The item index (allocation/item_index.hpp) against a plain std::map from each name to its last
// column, under fixed keys and one drawn for the run: every listed name found at its last column,
// unlisted ones at column 0, while the index takes the names in passes and grows; names that
// share a slot's tag told apart by their last byte and by their length; and names crafted against
// the key (tests/unit/flood.hpp), which cost O(log n) comparisons each.  A failure names its key,
// which the keys of main() then take to replay it.
#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "check.hpp"
#include "flood.hpp"
#include "item_index.hpp"

namespace {

using stock::hash_key;

// n in hexadecimal, `digits` digits at least.
std::string hex(std::uint64_t n, std::size_t digits = 1) {
    char text[16];
    auto end = std::to_chars(text, text + sizeof text, n, 16).ptr;
    std::string digits_of(text, end);
    return std::string(digits > digits_of.size() ? digits - digits_of.size() : 0, '0') + digits_of;
}

std::string text_of(const hash_key& key) { return hex(key.half[0], 16) + hex(key.half[1], 16); }

// Words laid end to end in one buffer with 16 bytes after the last, as the input buffer holds
// them, which the hash and the compare may read past a word's end.
struct laid {
    std::string text;
    std::vector<std::string_view> words;

    explicit laid(const std::vector<std::string>& from) {
        for (const std::string& w : from) text += w;
        text.append(stock::short_word, '\0');
        for (std::size_t at = 0; const std::string& w : from)
            words.emplace_back(text.data() + at, w.size()), at += w.size();
    }
};

// Counts the index's name comparisons.
struct counter {
    std::uint64_t* count;
    void operator()() const { ++*count; }
};

// An index of `listed` for `announced` names under each key, each of `asked` looked up against
// the map; returns the comparisons made, all told.
std::uint64_t check(const std::vector<hash_key>& keys, const std::vector<std::string>& listed,
                    const std::vector<std::string>& asked, std::size_t announced, const std::string& what) {
    std::map<std::string, std::uint32_t, std::less<>> last;
    for (std::uint32_t j = 0; j < listed.size(); ++j) last[listed[j]] = j;
    const laid names(listed), questions(asked);
    std::uint64_t compared = 0;
    for (const hash_key& key : keys) {
        const std::string case_of = what + ", key " + text_of(key);
        stock::basic_item_index<counter> index(announced, key, counter{&compared});
        for (std::uint32_t j = 0; j < names.words.size(); ++j) index.add(names.words[j], j);
        index.index();
        // In batches, as the solvers look requests up, the last one short.
        const std::vector<std::string_view>& ask = questions.words;
        for (std::size_t first = 0; first < ask.size(); first += index.batch) {
            std::span<const std::string_view> batch(ask.data() + first, std::min(index.batch, ask.size() - first));
            std::array<std::uint32_t, index.batch> columns{};
            index.columns(batch, columns.data());
            for (std::size_t i = 0; i < batch.size(); ++i) {
                auto found = last.find(batch[i]);
                std::uint32_t expected = found == last.end() ? 0 : found->second;
                CHECK(columns[i] == expected, case_of + ": \"" + std::string(batch[i]) + "\" at column " +
                                                  std::to_string(columns[i]) + ", not " + std::to_string(expected));
            }
        }
        // The name of a column, as messages show it: that of the last column listed, and none
        // for a column whose name is listed again later.
        if (listed.empty()) continue;
        auto j = static_cast<std::uint32_t>(listed.size() - 1);
        CHECK(index.name_of(j) == std::string_view(listed.back()), case_of + ": the last name");
        for (std::uint32_t i = 0; i < j && i < 1000; ++i)
            if (last[listed[i]] != i) {
                CHECK(!index.name_of(i), case_of + ": column " + std::to_string(i) + " named");
                break;
            }
    }
    return compared;
}

std::vector<std::string> hex_names(std::size_t count, const std::string& prefix = "") {
    std::vector<std::string> names;
    for (std::size_t j = 0; j < count; ++j) names.push_back(prefix + hex(j));
    return names;
}

// The index takes the names in passes (of 2^16 and more), and its table grows before a pass: by
// 4 at a time up to the size that the names announced take, and straight to it once the distinct
// names are a 64th of those, refilled from the names' records.
void grows(const std::vector<hash_key>& keys) {
    // A table of 32768 buckets that holds 245760 names grows to 40000 for m = 300000.
    std::vector<std::string> names = hex_names(300000), asked(names.rbegin(), names.rend());
    asked.insert(asked.end(), {"unlisted", "300000"});
    check(keys, names, asked, names.size(), "300000 names");
    // A name listed again at the start of the first pass has its record dropped there, and the
    // records after it move down, before the table grows from them for m = 400000.
    names = hex_names(399998, "n");
    names.insert(names.begin(), {"a", "a"});
    check(keys, names, {"a", "n0", "n1", "n61a7d", "n61a7e", "unlisted"}, names.size(), "a name listed again");
    // With m = 2^24 announced and 262144 names, the table grows by 4, from 32768 to 131072
    // buckets; names listed again, one in 8, far apart and close.
    names = hex_names(262144, "r");
    for (std::size_t j = 0; j < names.size(); j += 8) names[j] = names[(j * 7919) % names.size()];
    asked = hex_names(1000, "r");
    asked.insert(asked.end(), names.end() - 1000, names.end());
    check(keys, names, asked, std::size_t(1) << 24, "4 times as many buckets");
}

// With standard input a regular file, large records grow at once to as much as its size lets
// the names take, and past that, for names of more bytes than the file (which no input holds),
// by 8 at a time again: from 1 MiB to about the 12.5 MiB that 12 MiB allow, then past it.
void presized(const hash_key& key) {
    const auto path =
        std::filesystem::temp_directory_path() /
        ("item_index_test." + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::ofstream(path, std::ios::binary) << std::string(std::size_t(12) << 20, ' ');
    CHECK(std::freopen(path.string().c_str(), "rb", stdin) != nullptr, "standard input from " + path.string());
    std::vector<std::string> names = hex_names(14000, std::string(1000, 'p'));
    check({key}, names, {names[0], names[7000], names.back(), "unlisted"}, names.size(),
          "records past the input's size");
    std::fclose(stdin);
    std::filesystem::remove(path);
}

// Names that share a slot's 16 bits of tag, under a key found for them: the compare after a
// tag's match must tell them apart by their last byte ("ab" against "aa") and by their length
// ("ab" against "a", read from a buffer where "b" follows).  Each key found is shown on a failure.
void shared_tags() {
    auto low = [](const stock::keyed_hash& hash, std::string_view w) {
        std::string at(w);
        at.append(stock::short_word, '\0');
        return static_cast<std::uint16_t>(hash(std::string_view(at.data(), w.size())));
    };
    bool last_byte = false, length = false;
    for (std::uint64_t seed = 1; !(last_byte && length); ++seed) {
        CHECK(seed < 100000, "no key gives names that share a slot's tag");
        const hash_key key{{seed * 0x9e3779b97f4a7c15, seed}};
        const stock::keyed_hash hash(key);
        for (char b = 'b'; b <= 'z'; ++b) {
            std::string two = {'a', b};
            if (!last_byte && low(hash, "aa") == low(hash, two)) {
                last_byte = true;
                // Each listed, the other asked for, then both listed; never at column 0, which
                // an unlisted name gets.
                check({key}, {"x", two}, {"aa", two}, 2, "\"aa\" against \"" + two + "\"");
                check({key}, {"x", "aa"}, {"aa", two}, 2, "\"aa\" against \"" + two + "\"");
                check({key}, {"x", "aa", two}, {"aa", two}, 3, "\"aa\" against \"" + two + "\"");
            }
            if (!length && low(hash, "a") == low(hash, two)) {
                length = true;
                // The word "a" is asked for where "b" follows it in the buffer.
                check({key}, {"x", two}, {"a", two.substr(1), two}, 2, "\"a\" against \"" + two + "\"");
                check({key}, {"x", "a"}, {two, "a"}, 2, "\"a\" against \"" + two + "\"");
                check({key}, {"x", "a", two}, {two, "a"}, 3, "\"a\" against \"" + two + "\"");
            }
        }
    }
}

// Names crafted against the key: 10^5 that share one tag, and 10^5 that share their home bucket,
// each listed and looked up once, with as many unlisted names of the same kind looked up too,
// take at most 2 log2(n) comparisons an insertion or lookup (0.3 to 0.45 log2(n) here), where a
// list of one tag would take n / 2 each.  Then such names among random ones, and listed again
// near and far, across passes.
void floods(const hash_key& key) {
    const stock::keyed_hash hash(key);
    constexpr std::size_t n = 100000;
    const std::uint64_t bound = std::uint64_t{6} * n * static_cast<std::uint64_t>(std::bit_width(n));
    for (bool tag : {true, false}) {
        std::vector<std::string> names = tag ? flood::one_tag(hash, 2 * n) : flood::one_home(hash, 2 * n, 7);
        if (tag)
            for (const std::string& w : names) CHECK(flood::tag(hash, w) == flood::tag(hash, names[0]), "one tag");
        std::vector<std::string> listed(names.begin(), names.begin() + n), asked = names;
        std::string what = tag ? "10^5 names of one tag" : "10^5 names of one home";
        std::uint64_t compared = check({key}, listed, asked, n, what);
        CHECK(compared <= bound, what + ", key " + text_of(key) + ": " + std::to_string(compared) + " comparisons");
    }
    std::mt19937_64 rng(key.half[0]);
    auto below = [&](std::size_t size) { return static_cast<std::size_t>(rng() % size); };
    std::vector<std::string> tag = flood::one_tag(hash, 3000), home = flood::one_home(hash, 3000, 5), mixed;
    std::vector<std::string> random = hex_names(100000, "m");
    for (std::size_t j = 0; j < random.size(); ++j) {
        mixed.push_back(random[j]);
        if (j % 16 == 0) mixed.push_back(tag[below(tag.size())]);
        if (j % 16 == 8) mixed.push_back(home[below(home.size())]);
        if (j % 64 == 1) mixed.push_back(mixed[below(mixed.size())]);
    }
    std::vector<std::string> asked = mixed;
    asked.insert(asked.end(), tag.begin(), tag.end());
    asked.insert(asked.end(), home.begin(), home.end());
    check({key}, mixed, asked, mixed.size(), "crafted names among others");
}

}  // namespace

int main() {
    const std::vector<hash_key> keys = {{{0x0123456789abcdef, 0xfedcba9876543210}}, hash_key::drawn()};
    grows(keys);
    presized(keys[0]);
    for (const hash_key& key : keys) floods(key);
    shared_tags();
}
