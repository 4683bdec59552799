// The kept readings' runs of changed bytes over a reference image and the look-up of a kept
// line by its bytes.
#include "import/kept_readings.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// now as the runs over reference rebuild it.
Bytes Rebuilt(const Bytes& reference, const Bytes& now) {
  Bytes runs;
  AppendChangedRuns(reference.data(), now.data(), now.size(), runs);
  Bytes target = reference;
  EXPECT_TRUE(ApplyChangedRuns(runs, target.data(), target.size()));
  return target;
}

TEST(KeptReadingsTest, RunsOverTheReferenceRebuildTheImage) {
  const Bytes reference(3802, 0x20);
  // Changed bytes at the ends, on both sides of the 32-byte stretches and 256-byte blocks the
  // scan passes at once, with equal gaps of four and five bytes between them, and the next
  // change within, just past and far past the words tried after a run.
  const std::vector<std::vector<std::size_t>> changes = {
      {},         {0},        {3801},          {31, 32},        {255, 256, 257}, {511, 512},
      {100, 105}, {100, 106}, {0, 1, 2, 3801}, {224, 255, 288}, {3776, 3800},    {100, 132},
      {100, 133}, {100, 141}, {100, 900},      {3790, 3801},
  };
  for (const auto& positions : changes) {
    Bytes now = reference;
    for (std::size_t p : positions) now[p] = std::uint8_t(p % 251 + 1);
    EXPECT_EQ(Rebuilt(reference, now), now) << positions.size() << " changes from " << (positions.empty() ? 0 : positions[0]);
  }
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    Bytes base(1 + random() % 5000), now;
    for (auto& byte : base) byte = std::uint8_t(random() % 3);
    now = base;
    const int count = int(random() % 40);
    for (int k = 0; k < count; ++k) now[random() % now.size()] = std::uint8_t(random());
    ASSERT_EQ(Rebuilt(base, now), now) << "round " << round;
  }
  // Nothing changed, nothing kept.
  Bytes runs;
  AppendChangedRuns(reference.data(), reference.data(), reference.size(), runs);
  EXPECT_TRUE(runs.empty());
}

TEST(KeptReadingsTest, ARunPastTheImageOrCutShortIsRefused) {
  Bytes target(16, 0);
  const Bytes past = {12, 0, 8, 0, 1, 2, 3, 4, 5, 6, 7, 8};  // bytes 12-19 of 16
  EXPECT_FALSE(ApplyChangedRuns(past, target.data(), target.size()));
  const Bytes cut = {2, 0, 4, 0, 1, 2};  // four bytes announced, two given
  EXPECT_FALSE(ApplyChangedRuns(cut, target.data(), target.size()));
  EXPECT_EQ(target, Bytes(16, 0));
}

TEST(KeptReadingsTest, ALineIsFoundOnlyByItsNumberWithTheSameBytes) {
  CKeptReadings kept;
  EXPECT_FALSE(kept.Begin()) << "nothing is kept before the references";
  const Bytes trans(64, 0), name(32, 0);
  EXPECT_TRUE(kept.MatchesReferences(trans, name));
  Bytes other = trans;
  other[5] = 1;
  EXPECT_FALSE(kept.MatchesReferences(other, name)) << "a transaction cleared otherwise";
  kept.LineReference().assign(16, 0);
  ASSERT_TRUE(kept.Begin());
  const Bytes line = {'a', 0, 'b', 0};
  CKeptReadings::SReading reading;
  reading.line = kept.Append(line.data(), line.size());
  reading.lineValues = 3;
  kept.Finish(2, reading);
  ASSERT_NE(kept.Find(2, line), nullptr);
  EXPECT_EQ(kept.Find(2, line)->lineValues, 3u);
  EXPECT_EQ(kept.Find(1, line), nullptr);
  EXPECT_EQ(kept.Find(3, line), nullptr);
  EXPECT_EQ(kept.Find(2, Bytes{'a', 0, 'c', 0}), nullptr);
  EXPECT_EQ(kept.Find(2, Bytes{'a', 0, 'b'}), nullptr);
  kept.Clear();
  EXPECT_EQ(kept.Find(2, line), nullptr);
  EXPECT_FALSE(kept.Begin());
}

TEST(KeptReadingsTest, ASharedPartIsKeptOnceWhileItComesAgain) {
  CKeptReadings kept;
  const Bytes marks = {1, 2, 3, 4}, others = {1, 2, 3, 5}, filler = {9, 9};
  const CKeptReadings::SPart first = kept.AppendShared(0, marks.data(), marks.size());
  kept.Append(filler.data(), filler.size());
  const CKeptReadings::SPart again = kept.AppendShared(0, marks.data(), marks.size());
  EXPECT_EQ(again.at, first.at) << "the same bytes again share the part";
  EXPECT_EQ(kept.Size(), 6u);
  // Another slot, or other bytes in the slot, make a part of their own.
  const CKeptReadings::SPart slot1 = kept.AppendShared(1, marks.data(), marks.size());
  const CKeptReadings::SPart changed = kept.AppendShared(0, others.data(), others.size());
  EXPECT_NE(slot1.at, first.at);
  EXPECT_NE(changed.at, first.at);
  EXPECT_EQ(Bytes(kept.Bytes(changed).begin(), kept.Bytes(changed).end()), others);
  EXPECT_EQ(Bytes(kept.Bytes(first).begin(), kept.Bytes(first).end()), marks) << "an earlier part stays as kept";
  // Nothing is shared across a Clear: the bytes are gone.
  kept.Clear();
  const CKeptReadings::SPart fresh = kept.AppendShared(0, marks.data(), marks.size());
  EXPECT_EQ(fresh.at, 0u);
  EXPECT_EQ(kept.Size(), 4u);
  EXPECT_EQ(Bytes(kept.Bytes(fresh).begin(), kept.Bytes(fresh).end()), marks);
}

}  // namespace
