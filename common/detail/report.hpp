// How a run that cannot go on ends: one line on standard error, then exit status 1.  A line is
// built in a fixed buffer and nothing here allocates, so that it can be written when memory has
// run out.  quote() shows a token in a message so that the message stays one readable line
// whatever bytes came in.
#pragma once

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "detail/system.hpp"

namespace io::detail::report {

// One line for standard error, cut to its buffer; end() writes it and ends the run.
class error_line {
public:
    error_line& operator<<(std::string_view part) {
        std::size_t k = std::min(part.size(), sizeof text - 1 - size);
        std::memcpy(text + size, part.data(), k);
        size += k;
        return *this;
    }
    error_line& operator<<(std::uint64_t v) {
        char digits[24];
        auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
        return *this << std::string_view(digits, static_cast<std::size_t>(end - digits));
    }
    [[noreturn]] void end() {
        text[size++] = '\n';
        sys::write_all(sys::stream::error, text, size);
        std::_Exit(1);
    }

private:
    char text[512];
    std::size_t size = 0;
};

// "PROGRAM: WHAT: REASON" with the reason errno gives, and the run ends.
[[noreturn]] inline void stream_failed(std::string_view program, std::string_view what) {
    const char* reason = std::strerror(errno);
    error_line m;
    m << program << ": " << what << ": " << reason;
    m.end();
}

// The token as it stands, but with every byte that is not printable ASCII escaped as \xHH, a
// quote or a backslash escaped with a backslash, and cut after `quote_cut` bytes with "...", or
// sooner where the quotes and all between them would take more than `columns` columns (at
// least 5).  The token's bytes can never break the line or reach a terminal as a control.
constexpr std::size_t quote_cut = 40;

inline void quote(std::string& m, std::string_view t, std::size_t columns = std::string::npos) {
    auto width = [&](std::size_t i) -> std::size_t {
        unsigned char c = static_cast<unsigned char>(t[i]);
        return c == '"' || c == '\\' ? 2 : c >= 0x20 && c < 0x7f ? 1 : 4;
    };
    std::size_t shown = 0, used = 2;
    for (; shown < t.size() && shown < quote_cut && used + width(shown) <= columns; ++shown) used += width(shown);
    bool cut = shown < t.size();
    while (cut && shown > 0 && used + 3 > columns) used -= width(--shown);
    m += '"';
    for (std::size_t i = 0; i < shown; ++i) {
        unsigned char c = static_cast<unsigned char>(t[i]);
        if (c == '"' || c == '\\') {
            m += '\\';
            m += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7f) {
            m += static_cast<char>(c);
        } else {
            constexpr char hex[] = "0123456789abcdef";
            m += "\\x";
            m += hex[c >> 4];
            m += hex[c & 15];
        }
    }
    if (cut) m += "...";
    m += '"';
}

}  // namespace io::detail::report
