/*
 * Plain arithmetic over the arguments with no state kept between calls, so many threads may call
 * in at once.
 */
#include "tools/lazy_probe.h"

#include <cstdarg>

extern "C" {

long LazyProbeWeighedLongs(long a1, long a2, long a3, long a4, long a5, long a6, long a7, long a8) {
  return a1 + 2 * a2 + 3 * a3 + 4 * a4 + 5 * a5 + 6 * a6 + 7 * a7 + 8 * a8;
}

double LazyProbeWeighedMix(double a1, long a2, double a3, double a4, double a5, double a6, double a7, long a8,
                           double a9, double a10, double a11, double a12) {
  return a1 + 2 * double(a2) + 3 * a3 + 4 * a4 + 5 * a5 + 6 * a6 + 7 * a7 + 8 * double(a8) + 9 * a9 + 10 * a10 +
         11 * a11 + 12 * a12;
}

// The variable arguments must be doubles, at least count of them. With count 9 and 1.0 to 9.0 the
// sum is 1 + 4 + ... + 81 = 285.
double LazyProbeWeighedVariadic(int count, ...) {
  va_list arguments;
  va_start(arguments, count);
  double sum = 0;
  for (int i = 1; i <= count; ++i) sum += i * va_arg(arguments, double);
  va_end(arguments);
  return sum;
}

LazyProbeTriple LazyProbeCount(long start) { return {start, start + 1, start + 2}; }

}  // extern "C"
