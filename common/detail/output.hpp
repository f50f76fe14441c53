// Buffered standard output: bytes, characters and integers in decimal, written in pieces of up
// to `size` bytes.  A failed write ends the run with "PROGRAM: cannot write standard output:
// REASON" and status 1, so that a full disk or a closed output never passes for success.
// Memory: the buffer, touched only as far as it is filled.
#pragma once

#include <charconv>
#include <concepts>
#include <cstring>
#include <memory>
#include <string_view>

#include "detail/report.hpp"
#include "detail/system.hpp"

namespace io::detail {

// An integer that put() writes in decimal: a char is written as one byte, a bool not at all.
template <class T>
concept decimal = std::integral<T> && !std::same_as<T, char> && !std::same_as<T, bool>;

// Writes p[0, n) to standard output at once, unbuffered; a failure ends the run as above.
inline void write_output(std::string_view program, const char* p, std::size_t n) {
    if (!sys::write_all(sys::stream::output, p, n)) report::stream_failed(program, "cannot write standard output");
}

class output {
public:
    explicit output(std::string_view name) : program(name), buffer(std::make_unique_for_overwrite<char[]>(size)) {}
    ~output() { flush(); }
    output(const output&) = delete;
    output& operator=(const output&) = delete;

    void put(std::string_view s) {
        if (s.empty()) return;  // its data() may be null, not to be copied from
        if (s.size() > size - filled) {
            flush();
            if (s.size() > size) return write_output(program, s.data(), s.size());
        }
        std::memcpy(buffer.get() + filled, s.data(), s.size());
        filled += s.size();
    }
    void put(char c) {
        if (filled == size) flush();
        buffer[filled++] = c;
    }
    template <decimal T>
    void put(T v) {
        if (size - filled < 24) flush();
        filled =
            static_cast<std::size_t>(std::to_chars(buffer.get() + filled, buffer.get() + size, v).ptr - buffer.get());
    }

    // Writes what is buffered.  Safe to call at any time, also when the buffer is not yet there.
    void flush() {
        if (filled == 0) return;
        std::size_t n = filled;
        filled = 0;
        write_output(program, buffer.get(), n);
    }

private:
    static constexpr std::size_t size = std::size_t{1} << 20;
    std::string_view program;
    std::unique_ptr<char[]> buffer;  // not zero-filled: a short run touches only what it uses
    std::size_t filled = 0;          // buffer[0, filled) is waiting to be written
};

}  // namespace io::detail
