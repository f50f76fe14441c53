// Integer tokens read by common/detail/digits.hpp against a plain reading, digit by digit: every
// length from 1 to 25 digits with each sign, the bounds of 32 and 64 bits, and every token with
// one stray byte in each place (the neighbours of '0' and '9', a blank, NUL, bytes of 0x80 and
// over, a sign inside).  plain_integer() is read with digits and with random bytes around the
// token, so that a byte read outside it must not count; the accumulator in pieces cut at every
// place.  The portable preset runs the 64-bit path, the other presets on x86 the SSE2 one.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "check.hpp"
#include "detail/digits.hpp"

namespace {

namespace digits = io::detail::digits;

// The value of an integer token, digit by digit: an optional sign, then at least one digit and
// nothing else, within the signed 64-bit range; nothing otherwise.
std::optional<std::int64_t> plain_reading(std::string_view t) {
    bool neg = !t.empty() && t[0] == '-';
    if (!t.empty() && (t[0] == '-' || t[0] == '+')) t.remove_prefix(1);
    if (t.empty()) return std::nullopt;
    const std::uint64_t limit = (std::uint64_t{1} << 63) - !neg;
    std::uint64_t v = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return std::nullopt;
        auto d = static_cast<std::uint64_t>(c - '0');
        if (v > (limit - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    return neg ? static_cast<std::int64_t>(0 - v) : static_cast<std::int64_t>(v);
}

std::size_t digit_count(std::string_view t) { return t.size() - (!t.empty() && (t[0] == '-' || t[0] == '+')); }

std::string shown(std::string_view t) {
    constexpr char hex[] = "0123456789abcdef";
    std::string s = "\"";
    for (char ch : t) {
        auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c < 0x7f) s += static_cast<char>(c);
        else s += std::string("\\x") + hex[c >> 4] + hex[c & 15];
    }
    return s + "\"";
}

// plain_integer<quick>() on t placed in memory between `around` bytes, which are readable there:
// a token of up to 19 digits reads as the plain reading does, a longer one is refused.
template <std::size_t quick>
void check_plain(std::string_view t, char around) {
    constexpr std::size_t margin = 32;
    std::string memory(margin + t.size() + margin, around);
    memory.replace(margin, t.size(), t);
    const std::string_view placed(memory.data() + margin, t.size());
    std::optional<std::int64_t> expected = digit_count(t) <= 19 ? plain_reading(t) : std::nullopt;
    std::int64_t v = 0;
    bool read = digits::plain_integer<quick>(placed, v);
    CHECK(read == expected.has_value() && (!read || v == *expected),
          "plain_integer<" + std::to_string(quick) + "> of " + shown(t) + " between bytes " +
              std::to_string(static_cast<unsigned char>(around)) + ": " + (read ? std::to_string(v) : "refused"));
}

// The accumulator fed the digits of t (after its sign) in two pieces cut at every place, and in
// single bytes, as the scanner reads a token that crosses its buffer; judged as the scanner does.
void check_pieces(std::string_view t) {
    bool neg = !t.empty() && t[0] == '-';
    std::string_view body = t.substr(!t.empty() && (t[0] == '-' || t[0] == '+'));
    std::optional<std::int64_t> expected = plain_reading(t);
    auto judged = [&](const digits::accumulator& a) -> std::optional<std::int64_t> {
        if (a.malformed || a.count == 0 || a.too_big || a.value > (std::uint64_t{1} << 63) - !neg) return std::nullopt;
        return neg ? static_cast<std::int64_t>(0 - a.value) : static_cast<std::int64_t>(a.value);
    };
    for (std::size_t cut = 0; cut <= body.size(); ++cut) {
        digits::accumulator a;
        a.add(body.data(), body.data() + cut);
        a.add(body.data() + cut, body.data() + body.size());
        CHECK(judged(a) == expected, "accumulator on " + shown(t) + " cut after " + std::to_string(cut));
    }
    digits::accumulator bytes;
    for (std::size_t i = 0; i < body.size(); ++i) bytes.add(body.data() + i, body.data() + i + 1);
    CHECK(judged(bytes) == expected, "accumulator on " + shown(t) + " byte by byte");
}

void check_all(std::string_view t) {
    for (char around : {'9', '0', ' ', '\xff'}) {
        check_plain<1>(t, around);
        check_plain<2>(t, around);
    }
    check_pieces(t);
}

}  // namespace

int main() {
    std::mt19937_64 rng(38);
    // Every length and sign, digits at random (the first never 0, so that each length is a
    // magnitude), all nines and all zeros; each with one stray byte in every place.
    const std::string strays = std::string("/:@`+- \n") + '\0' + "\x80\xb0\xb9\xff";
    for (std::size_t length = 1; length <= 25; ++length) {
        std::vector<std::string> bodies{std::string(length, '9'), std::string(length, '0')};
        for (int k = 0; k < 6; ++k) {
            std::string b;
            for (std::size_t i = 0; i < length; ++i)
                b += static_cast<char>('0' + (i == 0 ? 1 + rng() % 9 : rng() % 10));
            bodies.push_back(b);
        }
        for (const std::string& body : bodies)
            for (const char* sign : {"", "-", "+"}) {
                const std::string t = sign + body;
                check_all(t);
                for (std::size_t at = 0; at < t.size(); at += 1 + (t.size() > 12) * static_cast<std::size_t>(rng() % 3))
                    for (char stray : strays) {
                        std::string bad = t;
                        bad[at] = stray;
                        check_all(bad);
                    }
            }
    }
    // The bounds of 32 and 64 bits and their neighbours; leading zeros; signs alone.
    for (const char* t : {"2147483647",
                          "2147483648",
                          "-2147483648",
                          "-2147483649",
                          "4294967295",
                          "4294967296",
                          "9223372036854775807",
                          "9223372036854775808",
                          "-9223372036854775808",
                          "-9223372036854775809",
                          "+9223372036854775807",
                          "18446744073709551615",
                          "18446744073709551616",
                          "99999999999999999999",
                          "0000000000000000009",
                          "-000000000000000000009223372036854775808",
                          "00000000000000000000",
                          "-0",
                          "+0",
                          "-",
                          "+",
                          "--1",
                          "+-1",
                          "1-",
                          "9999999999999999",
                          "10000000000000000",
                          "1000000000000000000"})
        check_all(t);
    // With quick == 2 the tokens of one and two digits take their own test.
    for (int v = 0; v < 100; ++v) {
        check_all(std::to_string(v));
        if (v < 10) check_all("0" + std::to_string(v));
    }
}
