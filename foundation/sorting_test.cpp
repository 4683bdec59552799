/*
 * Checks both sorts against known orders. QuickSort runs on a vector through its two callbacks and
 * is compared with std::sort; SortRecordNumbers runs on shuffled record numbers, and its result
 * must be a permutation whose neighbours are in key order. The random generators have fixed seeds,
 * so a run repeats the same inputs.
 */
#include "foundation/sorting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

namespace {

// items is a copy that the callbacks index directly, so positions are vector indices; calls
// receives comparisons and swaps added together.
std::vector<int> QuickSorted(std::vector<int> items, int* calls = nullptr) {
  int count = 0;
  QuickSort(
      0, static_cast<std::int32_t>(items.size()),
      [&](std::int32_t i, std::int32_t j) {
        ++count;
        return items[i] < items[j] ? -1 : (items[i] > items[j] ? 1 : 0);
      },
      [&](std::int32_t i, std::int32_t j) {
        ++count;
        std::swap(items[i], items[j]);
      });
  if (calls) *calls = count;
  return items;
}

TEST(QuickSort, SmallRangesCallNothing) {
  // Starts at -1 so that a 0 afterwards shows the count was written and no callback ran.
  int calls = -1;
  EXPECT_EQ(QuickSorted({}, &calls), std::vector<int>{});
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(QuickSorted({5}, &calls), std::vector<int>{5});
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(QuickSorted({2, 1, 3}), (std::vector<int>{1, 2, 3}));
}

TEST(QuickSort, AgreesWithStdSortOnAwkwardInputs) {
  std::mt19937 random(7);
  std::vector<std::vector<int>> inputs = {{1, 1, 1, 1, 1}, {3, 2, 1}, {1, 2}, {2, 1}};
  std::vector<int> ascending(500), descending(500), fewValues(500), wide(500);
  std::iota(ascending.begin(), ascending.end(), 0);
  // Filled from the back: the last item gets 0 and the first 499.
  std::iota(descending.rbegin(), descending.rend(), 0);
  for (int& v : fewValues) v = static_cast<int>(random() % 3);
  for (int& v : wide) v = static_cast<int>(random());
  inputs.insert(inputs.end(), {ascending, descending, fewValues, wide});
  for (const auto& input : inputs) {
    std::vector<int> expected = input;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(QuickSorted(input), expected) << input.size();
  }
}

TEST(QuickSort, UsesTheWholeComparisonResult) {
  // A comparison that subtracts returns multiples of 65,536 here; they still order.
  std::vector<int> items = {3 << 16, 1 << 16, 2 << 16};
  // Differences are at most 2 << 16 = 131,072, so the subtraction can't overflow; cut to 16 bits,
  // each would read as 0, a tie.
  QuickSort(
      0, 3, [&](std::int32_t i, std::int32_t j) { return items[i] - items[j]; },
      [&](std::int32_t i, std::int32_t j) { std::swap(items[i], items[j]); });
  EXPECT_EQ(items, (std::vector<int>{1 << 16, 2 << 16, 3 << 16}));
}

// Sorts record numbers 0..n-1 by their keys and checks the order and the permutation.
void ExpectSortedByKey(const std::vector<std::int32_t>& keys, std::size_t offset, std::int32_t direction) {
  // The level points into keys, so keys must stay alive and unchanged until the last comparison
  // below.
  SortKeyContext context;
  context.recordCount = static_cast<std::uint32_t>(keys.size());
  context.levels.push_back(
      {sort_field::kLong, 4, 0, reinterpret_cast<const unsigned char*>(keys.data()), direction});
  std::vector<std::uint32_t> records(keys.size());
  std::iota(records.begin(), records.end(), 0u);
  std::shuffle(records.begin(), records.end(), std::mt19937(static_cast<unsigned>(keys.size())));
  // Copy into a buffer at the given offset so that unaligned bases are exercised.
  std::vector<unsigned char> buffer(records.size() * 4 + offset);
  if (!records.empty()) std::memcpy(buffer.data() + offset, records.data(), records.size() * 4);
  SortRecordNumbers(buffer.data() + offset, records.size(), &context);
  if (!records.empty()) std::memcpy(records.data(), buffer.data() + offset, records.size() * 4);

  // Checked before the order, because lost or doubled record numbers could still stand in key
  // order.
  std::vector<std::uint32_t> seen(records);
  std::sort(seen.begin(), seen.end());
  for (std::size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i], i) << "not a permutation";
  for (std::size_t i = 1; i < records.size(); ++i) {
    // Ties pass, since equal keys may come out in either order.
    ASSERT_LE(CompareSortKeys(&context, &records[i - 1], &records[i]), 0)
        << "n=" << keys.size() << " at " << i << " offset " << offset;
  }
}

TEST(SortRecordNumbers, SortsEverySizeAndShapeOfInput) {
  std::mt19937 random(99);
  for (std::size_t n : {0u, 1u, 2u, 6u, 7u, 8u, 40u, 41u, 300u, 5000u}) {
    std::vector<std::int32_t> wide(n), fewValues(n), ascending(n), descending(n);
    for (auto& v : wide) v = static_cast<std::int32_t>(random());
    // Cast before subtracting, since the remainder is unsigned: the keys run from -2 to 1.
    for (auto& v : fewValues) v = static_cast<std::int32_t>(random() % 4) - 2;
    // Starts below zero so that the larger sizes cross the sign: n = 300 gives -100 to 199.
    std::iota(ascending.begin(), ascending.end(), -100);
    std::iota(descending.rbegin(), descending.rend(), -100);
    for (const auto* keys : {&wide, &fewValues, &ascending, &descending}) {
      for (std::size_t offset : {0u, 1u}) {
        ExpectSortedByKey(*keys, offset, kSortAscending);
      }
      ExpectSortedByKey(*keys, 0, 1);  // descending
    }
  }
}

}  // namespace
