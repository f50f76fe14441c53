// The compiler-specific speed paths and the one feature test that guards each.  Every path has a
// standard C++20 twin beside it that gives the same results; a build with SOLVERS_PORTABLE
// defined (the preset "portable") uses the twins alone, and the test suite runs on both.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>

#if !defined(SOLVERS_PORTABLE) && (defined(__GNUC__) || defined(__clang__))
#define SOLVERS_BUILTINS 1
#else
#define SOLVERS_BUILTINS 0
#endif

// Hints to GCC and clang that change no result, and nothing elsewhere: SOLVERS_NOINLINE keeps a
// slow path out of the fast one that calls it, SOLVERS_ALWAYS_INLINE puts a small step into
// every caller, template or not, and SOLVERS_TARGET_AVX2 compiles one function for AVX2 and
// POPCNT, to be called only where cpu::has_avx2() holds.
#if defined(__GNUC__) || defined(__clang__)
#define SOLVERS_NOINLINE [[gnu::noinline]]
#define SOLVERS_ALWAYS_INLINE [[gnu::always_inline]]
#define SOLVERS_TARGET_AVX2 [[gnu::target("avx2,popcnt")]]
#else
#define SOLVERS_NOINLINE
#define SOLVERS_ALWAYS_INLINE
#define SOLVERS_TARGET_AVX2
#endif

// The compiler's unsigned __int128, which GCC and Clang have on 64-bit targets alone.
#if SOLVERS_BUILTINS && defined(__SIZEOF_INT128__)
#define SOLVERS_INT128 1
#else
#define SOLVERS_INT128 0
#endif

// 128-bit vector instructions, on every x86-64 processor; their users move 64 bits at a time
// between vector and integer registers (_mm_cvtsi128_si64), which x86-64 alone has, so a 32-bit
// x86 target uses the twins, with SSE2 or without.
#if SOLVERS_BUILTINS && defined(__SSE2__) && defined(__x86_64__)
#define SOLVERS_SSE2 1
#include <emmintrin.h>
#else
#define SOLVERS_SSE2 0
#endif

// 256-bit vector instructions, for any x86 target (32- or 64-bit): compiled for the one function
// that uses them and chosen at run time where the processor has them.
#if SOLVERS_BUILTINS && (defined(__x86_64__) || defined(__i386__))
#define SOLVERS_AVX2 1
#include <immintrin.h>
#else
#define SOLVERS_AVX2 0
#endif

namespace cpu {

// Asks for the cache line at p ahead of its use; a hint only, which never faults.
inline void prefetch(const void* p) {
#if SOLVERS_BUILTINS
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

// Whether this processor runs AVX2 and POPCNT instructions; false where SOLVERS_AVX2 is off.
inline bool has_avx2() {
#if SOLVERS_AVX2
    __builtin_cpu_init();  // perhaps called from a static initialiser, before the detection has run
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
#else
    return false;
#endif
}

// As prefetch(), for p in memory that may be read.  The standard twin loads a byte of it and
// drops the value: the load starts the miss as the hint does, and the processor overlaps it with
// the loads around it (14% to 28% less time for the portable allocate1 on allocation (c) and
// (e), 4-byte names, than no hint).
inline void touch(const void* p) {
#if SOLVERS_BUILTINS
    __builtin_prefetch(p);
#else
    static_cast<void>(*static_cast<const volatile char*>(p));
#endif
}

// Cache lines to be fetched together ahead of their use, at most N of them until start().  With
// the hint, each is asked for as it is added; on the standard path, where a touch is a load that
// holds up the instructions behind it until it ends, they are kept and touched in one tight loop
// by start(), so that many more of their misses are under way at once (for the portable builds,
// against a touch where each line is found: 15% less time for allocate1 on allocation (a), 17%
// on (e), 9-byte names with requests).
template <std::size_t N>
class fetches {
public:
    void add(const void* p) {
#if SOLVERS_BUILTINS
        prefetch(p);
#else
        assert(count < N);
        at[count++] = p;
#endif
    }
    void start() {
#if !SOLVERS_BUILTINS
        for (std::size_t i = 0; i < count; ++i) touch(at[i]);
        count = 0;
#endif
    }

private:
#if !SOLVERS_BUILTINS
    std::array<const void*, N> at;
    std::size_t count = 0;
#endif
};

}  // namespace cpu
