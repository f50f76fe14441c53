// Preloaded into the fuzzed solvers: three reads of standard input in four, the first among
// them, return only 1 to 16 bytes, the way a pipe can deliver its data, so that tokens cut
// between two reads take the input layer's refill path.  The cuts follow a fixed sequence:
// the same input is read the same way every time.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <unistd.h>

ssize_t read(int fd, void* buf, size_t n) {
    static ssize_t (*real)(int, void*, size_t);
    static unsigned state = 1;
    if (!real) *(void**)&real = dlsym(RTLD_NEXT, "read");
    if (fd == 0 && n > 1) {
        state = state * 1103515245u + 12345u;
        unsigned r = state >> 16;
        if (r & 3) n = 1 + (r >> 2) % (n < 16 ? n : 16);
    }
    return real(fd, buf, n);
}
