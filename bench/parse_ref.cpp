// The parse-only reference of the benchmark: the plainest fast tokenizer (read(2) in large
// chunks, skip blanks, std::from_chars on each integer token), deliberately not the solvers'
// input layer.  It reads the whole input and writes one checksum, so that no work is optimised
// away.  O(input) time, O(1) memory.
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

int main() {
    std::vector<char> buf(std::size_t(1) << 20);
    std::size_t keep = 0;
    std::uint64_t sum = 0;
    for (;;) {
        ssize_t r = read(0, buf.data() + keep, buf.size() - keep);
        std::size_t len = keep + static_cast<std::size_t>(r > 0 ? r : 0);
        const char* p = buf.data();
        const char* e = p + len;
        const char* start = e;
        while (p < e) {
            while (p < e && static_cast<unsigned char>(*p) <= ' ') ++p;
            start = p;
            while (p < e && (static_cast<unsigned char>(*p) > ' ')) ++p;
            if (p == e && r > 0) break;  // the token may go on in the next chunk
            std::int64_t v = 0;
            if (std::from_chars(start, p, v).ec == std::errc()) sum += static_cast<std::uint64_t>(v);
            else sum += static_cast<std::uint64_t>(p - start);
            start = e;
        }
        if (r <= 0) break;
        keep = static_cast<std::size_t>(e - start);
        std::memmove(buf.data(), start, keep);
    }
    std::printf("%llu\n", static_cast<unsigned long long>(sum));
}
