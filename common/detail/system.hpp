// The one place where a solver reaches the operating system: reading standard input, writing
// standard output and standard error, and one optional hint for large blocks of memory.
//
// POSIX systems use read(2) and write(2).  Windows uses the C runtime's _read and _write, with
// standard input switched to binary mode (so that a CR or a Ctrl-Z reaches the scanner as the
// byte it is) and standard output left in text mode, where each line feed written becomes CR LF,
// the platform's line end.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <new>

#include <sys/stat.h>
#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace io::detail::sys {

// Reads up to `count` bytes of standard input into `to`: the number read, 0 at its end, or -1
// with errno set when it cannot be read.  An interrupted read is tried again.
inline std::ptrdiff_t read_input(char* to, std::size_t count) {
#if defined(_WIN32)
    static const bool binary = (_setmode(0, _O_BINARY), true);  // once, before the first read
    (void)binary;
    unsigned most = count > (1u << 30) ? 1u << 30 : static_cast<unsigned>(count);
    for (;;) {
        int r = _read(0, to, most);
        if (r >= 0 || errno != EINTR) return r;
    }
#else
    for (;;) {
        ssize_t r = ::read(0, to, count);
        if (r >= 0 || errno != EINTR) return r;
    }
#endif
}

// The size of standard input when it is a regular file, which bounds what a reader can find in
// it (a block sized by it holds every token); 0 when nothing bounds it (a pipe, a terminal).
inline std::uint64_t input_size() {
#if defined(_WIN32)
    struct _stat64 st;
    if (_fstat64(0, &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFREG) return static_cast<std::uint64_t>(st.st_size);
#else
    struct stat st;
    if (fstat(0, &st) == 0 && S_ISREG(st.st_mode)) return static_cast<std::uint64_t>(st.st_size);
#endif
    return 0;
}

enum class stream { output = 1, error = 2 };

// Ignores the signals by which the system stops a write at a limit, so that the write fails
// instead, with its errno, and the solver reports it as any failed write (its message, status
// 1) rather than ending without a word: a reader that has gone away (EPIPE, not SIGPIPE) and the
// limit on the size of a file (EFBIG, not SIGXFSZ).  Called first, before anything is written.
// A limit on processor time stays the system's signal.  Windows has neither: a write there fails
// by itself.
inline void ignore_limit_signals() {
#if !defined(_WIN32)
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

// Writes all of p[0, n) to standard output or standard error; false when that fails (errno set).
inline bool write_all(stream to, const char* p, std::size_t n) {
    const int fd = static_cast<int>(to);
    while (n > 0) {
#if defined(_WIN32)
        unsigned most = n > (1u << 30) ? 1u << 30 : static_cast<unsigned>(n);
        int w = _write(fd, p, most);
#else
        ssize_t w = ::write(fd, p, n);
#endif
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (w == 0) {
            errno = EIO;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// Large blocks.  A block of `large` bytes or more is allocated on a `large` boundary with the
// standard aligned operator new and, on Linux, advised for transparent huge pages, so that a
// lookup at random in a large table rarely misses the TLB: 8% less time on many names on a quiet
// machine, 33% to 45% on a loaded one or on one CPU (allocation (e)), nothing on (a) or (c).
// Elsewhere the hint does nothing and the block is an ordinary aligned one.  For 0 bytes,
// allocate_large returns nullptr and release_large does nothing; allocate_large returns nullptr
// when memory has run out too.
constexpr std::size_t large = std::size_t{1} << 21;

// The hint: the whole `large` pages inside [p, p + bytes) advised for transparent huge pages,
// on Linux; elsewhere nothing.
inline void hint_huge(void* p, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const std::size_t lead = (large - reinterpret_cast<std::uintptr_t>(p) % large) % large;
    if (bytes >= lead + large) madvise(static_cast<char*>(p) + lead, (bytes - lead) / large * large, MADV_HUGEPAGE);
#else
    (void)p, (void)bytes;
#endif
}

inline void* allocate_large(std::size_t bytes) {
    if (bytes == 0) return nullptr;
    void* p = ::operator new (bytes, std::align_val_t{large}, std::nothrow);
    if (p) hint_huge(p, bytes);
    return p;
}

inline void release_large(void* p) {
    if (p) ::operator delete (p, std::align_val_t{large});
}

}  // namespace io::detail::sys
