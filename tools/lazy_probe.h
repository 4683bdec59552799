// A small library that the lazy-library stub is tried on: functions that take their
// arguments in every way a stub must pass on untouched (integer and vector registers, the
// stack, a variable count, a structure returned through memory). Each result weighs its
// arguments by their place, so that two arguments swapped give a different answer.
#pragma once

extern "C" {

struct LazyProbeTriple {
  long first;
  long second;
  long third;
};

// Sum of i * argument i over eight integers (the last two on the stack).
long LazyProbeWeighedLongs(long a1, long a2, long a3, long a4, long a5, long a6, long a7, long a8);
// Sum of i * argument i over ten numbers and two integers between them (two numbers on the
// stack).
double LazyProbeWeighedMix(double a1, long a2, double a3, double a4, double a5, double a6, double a7, long a8,
                           double a9, double a10, double a11, double a12);
// Sum of i * argument i over count numbers passed as variable arguments.
double LazyProbeWeighedVariadic(int count, ...);
// {start, start + 1, start + 2}.
LazyProbeTriple LazyProbeCount(long start);

}  // extern "C"
