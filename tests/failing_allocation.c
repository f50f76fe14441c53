// Preloaded into a solver by tests/test_memory_failure.py, to fail its allocations on purpose.
// FAIL_ALLOCATION=k fails the k-th allocation of the run (malloc, calloc, realloc, memalign,
// aligned_alloc and posix_memalign, the calls that every allocation of the C and C++ runtimes
// ends in), and FAIL_ALLOCATION=k+ that one and every later one, as when memory has run out.
// Linux with the GNU C library only.
#define _GNU_SOURCE
#include <errno.h>
#include <stdlib.h>

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* p, size_t size);
extern void* __libc_memalign(size_t alignment, size_t size);

static unsigned long made, fail_from;
static int fail_after, read_the_setting;

// Counts one allocation; whether it is to fail.
static int failing(void) {
    if (!read_the_setting) {
        read_the_setting = 1;
        const char* k = getenv("FAIL_ALLOCATION");
        for (; k && *k >= '0' && *k <= '9'; ++k) fail_from = fail_from * 10 + (unsigned long)(*k - '0');
        fail_after = k && *k == '+';
    }
    ++made;
    if (fail_from == 0 || made < fail_from || (made > fail_from && !fail_after)) return 0;
    errno = ENOMEM;
    return 1;
}

void* malloc(size_t size) { return failing() ? NULL : __libc_malloc(size); }
void* calloc(size_t count, size_t size) { return failing() ? NULL : __libc_calloc(count, size); }
void* realloc(void* p, size_t size) { return failing() ? NULL : __libc_realloc(p, size); }
void* memalign(size_t alignment, size_t size) { return failing() ? NULL : __libc_memalign(alignment, size); }
void* aligned_alloc(size_t alignment, size_t size) { return failing() ? NULL : __libc_memalign(alignment, size); }

int posix_memalign(void** p, size_t alignment, size_t size) {
    if (failing()) return ENOMEM;
    *p = __libc_memalign(alignment, size);
    return *p ? 0 : ENOMEM;
}
