// balance2: writes "-1" with no line end, whatever it reads.  It reads up to eight tokens, as
// many as the input has, and neither looks at nor keeps any of them, so nothing it meets is an
// error: a closed or unreadable standard input (a directory, say) ends the reading as the end of
// the input does, and a token of any length costs no memory.  The reading stops at the first byte
// of the eighth token, so eight tokens sent through a pipe left open are answered at once.
// O(1) memory; time linear in the bytes read.
#include <unistd.h>

#include <cerrno>

#include "io.hpp"

constexpr io::about usage{
    "writes -1, whatever its input holds.",
    "four weights, then four side marks",
    "balance1, balance2",
};

int main(int argc, char** argv) {
    io::console io(argc, argv, "balance2", usage);
    char chunk[4096];
    int tokens = 0;
    bool in_token = false;
    while (tokens < 8) {
        ssize_t got = ::read(0, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        for (ssize_t i = 0; i < got && tokens < 8; ++i) {
            bool blank = chunk[i] == ' ' || (chunk[i] >= '\t' && chunk[i] <= '\r');
            tokens += !blank && !in_token;
            in_token = !blank;
        }
    }
    io.put("-1");
}
