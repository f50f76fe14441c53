// The keyed hash of allocation/keyed_hash.hpp: every byte of a word counts, on either byte order,
// for words hashed by tabulation (up to 16 bytes) and by SipHash (longer ones).  Two different
// words share a tag with chance 2^-32 under the run's random key, so a pair that does here was
// merged by the hash itself.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "check.hpp"
#include "keyed_hash.hpp"

namespace {

const stock::keyed_hash tag(stock::hash_key::drawn());

// w as the hash reads it: followed by 16 readable bytes.
std::uint32_t tag_of(const std::string& w) {
    return tag(std::string_view((w + std::string(16, '\0')).data(), w.size()));
}

std::string shown(const std::string& w) {
    std::string s;
    for (char c : w) {
        auto b = static_cast<unsigned char>(c);
        if (b >= ' ' && b <= '~') s += c;
        else s += {'\\', 'x', "0123456789abcdef"[b >> 4], "0123456789abcdef"[b & 15]};
    }
    return s;
}

}  // namespace

int main() {
    std::vector<std::pair<std::string, std::string>> pairs;
    // The first and the last byte changed, at every length up to that of two SipHash words.
    for (std::size_t len = 1; len <= 24; ++len) {
        std::string w(len, 'a'), first = w, last = w;
        first.front() = 'b', last.back() = 'b';
        pairs.emplace_back(w, first), pairs.emplace_back(w, last);
    }
    // Words of 21 to 23 bytes, whose last 5 to 7 SipHash takes in two overlapping 4-byte loads:
    // were those not read first byte lowest, each pair would be joined into one input.
    const std::string head(16, 'x');
    using namespace std::string_literals;
    pairs.emplace_back(head + "\0\0\1\0\0"s, head + "\0\0\1\0\1"s);
    pairs.emplace_back(head + "\0\0\0\0\0\1"s, head + "\0\1\0\0\0\0"s);
    pairs.emplace_back(head + "\0\0\0\0\0\0\1"s, head + "\1\0\0\0\0\0\0"s);
    for (const auto& [a, b] : pairs)
        CHECK(tag_of(a) != tag_of(b), "one tag for \"" + shown(a) + "\" and \"" + shown(b) + "\"");
}
