// The slack around words: every word the input layer hands out, and every name the stock
// tables keep, is followed by at least `slack` bytes that may be read, and a word in the input
// buffer is preceded by as many, so that a word of up to 16 bytes is loaded, hashed and
// compared in whole 8-byte pieces, and a short integer's last 16 bytes read at once, with no
// test of where the memory ends.  The scanner's buffer and the tables' storage set it up; the
// console's word_is(), the digits, the item index and the keyed hash read it, each with a
// static_assert on this constant.
#pragma once

#include <cstddef>

namespace io {

inline constexpr std::size_t slack = 16;

}  // namespace io
