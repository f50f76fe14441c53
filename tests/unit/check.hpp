// The unit tests' one check: when the condition fails, it names the file, the line and what was
// checked, with whatever replays the case (a key, a seed, an input), and ends the test with
// status 1.  It is a function and not assert(), so that it holds in every build, NDEBUG or not.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <source_location>
#include <string_view>

namespace unit {

inline void check(bool ok, std::string_view what, std::source_location where = std::source_location::current()) {
    if (ok) return;
    std::fprintf(stderr, "%s:%u: failed: %.*s\n", where.file_name(), static_cast<unsigned>(where.line()),
                 static_cast<int>(what.size()), what.data());
    std::exit(1);
}

}  // namespace unit
