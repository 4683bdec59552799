// The stubs of tools/lazy_library.py over small libraries built beside this test: nothing
// is loaded before the first call; first calls made by many threads at once load the
// library once, and each passes its arguments as a direct call would; a library or a
// function that cannot be had ends the program with the loader's message and status.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tools/lazy_probe.h"

extern "C" int LazyAbsentLibrary();
extern "C" int LazyAbsentSymbol();

namespace {

bool Loaded(const char* soname) {
  void* handle = dlopen(soname, RTLD_LAZY | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

// The calls each thread makes, through the stubs and through a pointer to one.
void CallEveryKind(std::vector<double>& results) {
  results.push_back(double(LazyProbeWeighedLongs(1, 2, 3, 4, 5, 6, 7, 8)));
  results.push_back(LazyProbeWeighedMix(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12));
  results.push_back(LazyProbeWeighedVariadic(9, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0));
  const LazyProbeTriple triple = LazyProbeCount(5);
  results.push_back(double(triple.first * 100 + triple.second * 10 + triple.third));
  long (*pointer)(long, long, long, long, long, long, long, long) = &LazyProbeWeighedLongs;
  results.push_back(double(pointer(8, 7, 6, 5, 4, 3, 2, 1)));
}

// What went wrong in first calls made by many threads at once ("" when nothing did).
std::string FirstCallsProblem() {
  if (Loaded("liblazy_probe.so")) return "loaded before the first call";
  constexpr int kThreads = 8;
  std::atomic<int> waiting{kThreads};
  std::vector<std::vector<double>> results(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (--waiting; waiting > 0;) std::this_thread::yield();
      CallEveryKind(results[t]);
    });
  for (std::thread& thread : threads) thread.join();
  if (!Loaded("liblazy_probe.so")) return "not loaded after the first calls";
  const std::vector<double> expected = {204, 650, 285, 567, 120};
  for (const std::vector<double>& answers : results)
    if (answers != expected) return "an answer differs from a direct call's";
  return "";
}

// A library once loaded stays loaded for the life of the process, so the first calls are
// made in a child process of their own, which every run of the test starts afresh.
TEST(LazyLibraryDeathTest, LoadsOnTheFirstCallsOfManyThreadsAndPassesEveryArgument) {
  EXPECT_EXIT(
      {
        const std::string problem = FirstCallsProblem();
        std::fprintf(stderr, "%s\n", problem.empty() ? "first calls answered" : problem.c_str());
        std::fflush(stderr);
        std::_Exit(problem.empty() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "first calls answered");
}

TEST(LazyLibraryDeathTest, AMissingLibraryOrFunctionEndsTheProgramAsTheLoaderWould) {
  EXPECT_EXIT(LazyAbsentLibrary(), testing::ExitedWithCode(127),
              "error while loading shared libraries: liblazy_nowhere.so: cannot open shared object file");
  EXPECT_EXIT(LazyAbsentSymbol(), testing::ExitedWithCode(127),
              "symbol lookup error: .*liblazy_probe.so: undefined symbol: LazyAbsentSymbol");
}

}  // namespace
