// The compiler-specific speed paths and the one feature test that guards each.  Every path has a
// standard C++20 twin beside it that gives the same results; a build with SOLVERS_PORTABLE
// defined (the preset "portable") uses the twins alone, and the test suite runs on both.
#pragma once

#if !defined(SOLVERS_PORTABLE) && (defined(__GNUC__) || defined(__clang__))
#define SOLVERS_BUILTINS 1
#else
#define SOLVERS_BUILTINS 0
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

}  // namespace cpu
