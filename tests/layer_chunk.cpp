// layer_chunk: writes the bytes of the input layer's first read, as the solvers are built with
// it, so that the tests of tokens across reads (tests/test_io.py) cross its edges whatever it is.
#include <cstddef>
#include <cstdio>
#include <string>

#include "detail/scanner.hpp"

namespace {

template <class>
struct chunk_of;
template <class Source, std::size_t chunk>
struct chunk_of<io::detail::basic_scanner<Source, chunk>> {
    static constexpr std::size_t value = chunk;
};

}  // namespace

int main() {
    const std::string line = std::to_string(chunk_of<io::detail::scanner>::value) + "\n";
    return std::fputs(line.c_str(), stdout) < 0 || std::fflush(stdout) != 0 ? 1 : 0;
}
