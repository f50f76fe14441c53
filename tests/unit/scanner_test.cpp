// The scanner on input that arrives in pieces of every size, through a buffer of 256 bytes, so
// that tokens, line ends and blank runs cross every boundary of a read and of the buffer: the
// tokens and their places are those of a plain reading of the whole input, skimming stops at the
// token it should, and the bytes mapped stay within a small multiple of the input, also for one
// word read in many pieces.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "check.hpp"
#include "detail/output.hpp"
#include "detail/scanner.hpp"

namespace {

// The input, given in pieces of at most `piece` bytes; counts the reads and the bytes mapped.
struct pieces {
    static inline std::string_view input;
    static inline std::size_t at = 0, piece = 1, reads = 0, mapped_bytes = 0;

    static void start(std::string_view text, std::size_t size) {
        input = text, at = 0, piece = size, reads = 0, mapped_bytes = 0;
    }
    static std::ptrdiff_t read(char* to, std::size_t count) {
        ++reads;
        std::size_t n = std::min({count, piece, input.size() - at});
        std::memcpy(to, input.data() + at, n);
        at += n;
        return static_cast<std::ptrdiff_t>(n);
    }
    static void note_mapped(std::size_t bytes) { mapped_bytes += bytes; }
};

using small_scanner = io::detail::basic_scanner<pieces, 256>;

struct token {
    std::string text;
    std::uint64_t line, column;
    bool operator==(const token&) const = default;
};

bool blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The tokens of `text` and their places, byte by byte.
std::vector<token> plain_reading(std::string_view text) {
    std::vector<token> found;
    std::uint64_t line = 1, column = 1;
    for (std::size_t i = 0; i < text.size();) {
        if (blank(text[i])) {
            if (text[i] == '\n') ++line, column = 0;
            ++i, ++column;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && !blank(text[end])) ++end;
        found.push_back({std::string(text.substr(i, end - i)), line, column});
        column += end - i;
        i = end;
    }
    return found;
}

// The tokens as a solver reads them, each whole in the buffer just after it is read: the fast
// path where it applies, else the slow one.
std::vector<token> scanned(std::string_view text, std::size_t piece) {
    pieces::start(text, piece);
    io::detail::output out("scanner_test");
    small_scanner in("scanner_test", out);
    std::vector<token> found;
    while (in.more()) {
        std::string_view t;
        if (in.peek(t)) in.take(t);
        else CHECK(in.next_word(), "a token after more()");
        auto [line, column] = in.place();
        found.push_back({std::string(in.last()), line, column});
    }
    CHECK(in.last_line() == static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n')) + 1 -
                                (!text.empty() && text.back() == '\n'),
          "the last line");
    return found;
}

std::string describe(std::size_t piece, std::size_t k) {
    return "pieces of " + std::to_string(piece) + " bytes, token " + std::to_string(k);
}

// Words from 1 to 700 bytes, some of them the length of a buffer or of a block, between runs of
// every blank, some of them longer than a buffer.
std::string mixed_input() {
    std::mt19937 rng(36);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    const std::string blanks = " \t\n\v\f\r";
    std::string text;
    for (std::size_t k = 0; k < 300; ++k) {
        std::size_t gap = pick(8) == 0 ? 200 + pick(400) : 1 + pick(3);
        for (std::size_t i = 0; i < gap; ++i) text += blanks[pick(blanks.size())];
        std::size_t length = pick(6) == 0 ? std::size_t{1} << (6 + pick(3)) : 1 + pick(pick(3) == 0 ? 700 : 20);
        for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('!' + pick(94));
    }
    return text;
}

}  // namespace

int main() {
    const std::string mixed = mixed_input();
    const std::vector<token> expected = plain_reading(mixed);
    for (std::size_t piece : {1u, 3u, 63u, 64u, 65u, 255u, 256u, 257u, 1000u, 100000u}) {
        std::vector<token> found = scanned(mixed, piece);
        CHECK(found.size() == expected.size(), describe(piece, found.size()) + ": as many tokens");
        for (std::size_t k = 0; k < found.size(); ++k) CHECK(found[k] == expected[k], describe(piece, k));
        CHECK(pieces::mapped_bytes <= 2 * mixed.size() + 128 * (pieces::reads + 1),
              "bytes mapped, pieces of " + std::to_string(piece) + " bytes");
    }

    // Skimming k tokens stops at the first byte of the k-th, whatever cuts the tokens before it:
    // the next token read is the k-th, whole and in its place.
    for (std::size_t piece : {1u, 63u, 64u, 65u, 256u, 1000u})
        for (std::size_t k : {std::size_t{1}, std::size_t{2}, std::size_t{57}, expected.size(), expected.size() + 1}) {
            pieces::start(mixed, piece);
            io::detail::output out("scanner_test");
            small_scanner in("scanner_test", out);
            in.skim(k);
            bool found = in.next_word();
            auto [line, column] = in.place();
            CHECK(found == (k <= expected.size()) &&
                      (!found || token{std::string(in.last()), line, column} == expected[k - 1]),
                  "skim(" + std::to_string(k) + "), " + describe(piece, k));
        }

    // One word, and one integer, each read in at least 200 pieces: each read maps what it brings,
    // and a word is moved to the front of the buffer once.
    auto mapped_as_read = [](std::string_view text) {
        return pieces::mapped_bytes <= 2 * text.size() + 128 * (pieces::reads + 1);
    };
    for (std::size_t piece : {1u, 7u, 64u, 4096u}) {
        const std::string long_run(200 * std::max<std::size_t>(piece, 64), '0');
        const std::string word = "a " + long_run + " b\n";
        std::vector<token> found = scanned(word, piece);
        CHECK(found.size() == 3 && found[2].text == "b" && found[2].column == word.size() - 1, describe(piece, 3));
        CHECK(mapped_as_read(word), "bytes mapped: " + std::to_string(pieces::mapped_bytes) + " for " +
                                        std::to_string(word.size()) + " bytes in " + std::to_string(pieces::reads) +
                                        " reads");

        const std::string number = long_run + "123 b";
        pieces::start(number, piece);
        io::detail::output out("scanner_test");
        small_scanner in("scanner_test", out);
        std::int64_t v = 0;
        CHECK(in.next_integer(v) == io::detail::integer_read::value && v == 123, describe(piece, 0) + ": the integer");
        CHECK(mapped_as_read(number), "bytes mapped for the integer, pieces of " + std::to_string(piece) + " bytes");
    }
}
