#include "foundation/cpu_features.h"

#if defined(__x86_64__) && defined(__GNUC__)
// The C library's header is C (it uses _Bool), which only GCC takes in C++.
#if __has_include(<sys/platform/x86.h>) && !defined(__clang__)
#include <sys/platform/x86.h>
#define BV_CPU_FEATURES_FROM_LIBC 1
#endif
#endif

// The C library has the processor's features from its own start-up (and knows whether the
// system saves the AVX state); the compiler's own query would link a constructor that runs a
// dozen CPUID instructions in every process, each a trap to the hypervisor on a virtual
// machine.
bool HaveAvx2() {
#if BV_CPU_FEATURES_FROM_LIBC
  static const bool have = CPU_FEATURE_ACTIVE(AVX2);
#elif defined(__x86_64__) && defined(__GNUC__)
  static const bool have = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
#else
  static const bool have = false;
#endif
  return have;
}
