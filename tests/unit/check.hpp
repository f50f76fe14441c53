// The unit tests' one check: when the condition fails, it names the file, the line and what was
// checked, with whatever replays the case (a key, a seed, an input), and ends the test with
// status 1.  It is not assert(), so that it holds in every build, NDEBUG or not.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace unit {

inline void fail(const char* file, int line, std::string_view what) {
    std::fprintf(stderr, "%s:%d: failed: %.*s\n", file, line, static_cast<int>(what.size()), what.data());
    std::exit(1);
}

}  // namespace unit

// CHECK(condition, what): `what` is evaluated only when the condition fails.
#define CHECK(condition, what) /* NOLINT(cppcoreguidelines-macro-usage): names the caller's line */ \
    do {                                                                                            \
        if (!(condition)) unit::fail(__FILE__, __LINE__, what);                                     \
    } while (false)
