// The kept readings' runs of changed bytes over a reference image and the look-up of a kept
// line by its bytes.
#include "import/kept_readings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "import/import_fast_paths.h"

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

// The one-pass scan of whole chunks (the fast path) against blocks passed with memcmp: the
// same runs byte for byte, over images whose length ends inside, at and just past a chunk,
// with every byte changed, none, the last byte alone and changes at random.
TEST(KeptReadingsTest, TheOnePassScanFindsTheRunsTheBlockScanFinds) {
  const auto runs = [](const Bytes& reference, const Bytes& now, bool fast) {
    StImportFastPaths paths(fast);
    Bytes out = {7};  // appended after what is there
    AppendChangedRuns(reference.data(), now.data(), now.size(), out);
    return out;
  };
  std::mt19937 random(5);
  for (const std::size_t n : {1u, 63u, 64u, 65u, 127u, 128u, 129u, 256u, 1896u, 3818u, 4900u}) {
    const Bytes reference(n, 0x20);
    Bytes all(n), last = reference;
    for (std::size_t i = 0; i < n; ++i) all[i] = std::uint8_t(i % 200 + 33);
    last[n - 1] = 0;
    SCOPED_TRACE(n);
    for (const Bytes* now : std::initializer_list<const Bytes*>{&reference, &all, &last})
      EXPECT_EQ(runs(reference, *now, true), runs(reference, *now, false));
    for (int round = 0; round < 50; ++round) {
      Bytes now = reference;
      const int count = int(random() % 60);
      for (int k = 0; k < count; ++k) {
        // Single bytes and stretches that cross a chunk's or a block's edge.
        const std::size_t at = random() % n, length = 1 + random() % (round % 2 ? 3 : 90);
        for (std::size_t i = at; i < std::min(n, at + length); ++i) now[i] = std::uint8_t(random());
      }
      ASSERT_EQ(runs(reference, now, true), runs(reference, now, false)) << "round " << round;
    }
  }
}

// The runs as a byte-by-byte walk makes them: a run goes on over up to four equal bytes.
Bytes ByteByByteRuns(const Bytes& reference, const Bytes& now) {
  std::vector<std::pair<std::size_t, std::size_t>> runs;  // first and last byte
  for (std::size_t k = 0; k < now.size(); ++k) {
    if (reference[k] == now[k]) continue;
    if (!runs.empty() && k - runs.back().second <= 5)
      runs.back().second = k;
    else
      runs.push_back({k, k});
  }
  Bytes out;
  for (const auto& [first, last] : runs) {
    const std::size_t length = last + 1 - first;
    out.insert(out.end(), {std::uint8_t(first), std::uint8_t(first >> 8), std::uint8_t(length), std::uint8_t(length >> 8)});
    out.insert(out.end(), now.begin() + std::ptrdiff_t(first), now.begin() + std::ptrdiff_t(last + 1));
  }
  return out;
}

// Both scans (the fast paths' and the blocks') against the byte-by-byte walk: the same runs,
// which rebuild the image. Images whose lengths end about the 64-byte chunks and the blocks,
// stretches of every length up to 18 bytes followed by gaps of four and five equal bytes at
// and across a chunk's edge, every byte changed, and changes at random.
TEST(KeptReadingsTest, EitherScanFindsTheRunsOfTheByteByByteWalk) {
  const auto check = [&](const Bytes& reference, const Bytes& now, const std::string& what) {
    const Bytes expected = ByteByByteRuns(reference, now);
    for (const bool fast : {true, false}) {
      StImportFastPaths paths(fast);
      Bytes runs = {7};  // appended after what is there
      AppendChangedRuns(reference.data(), now.data(), now.size(), runs);
      ASSERT_EQ(Bytes(runs.begin() + 1, runs.end()), expected) << what << " fast " << fast;
    }
    Bytes target = reference;
    ASSERT_TRUE(ApplyChangedRuns(expected, target.data(), target.size()));
    ASSERT_EQ(target, now) << what << " applied";
  };
  std::mt19937 random(23);
  for (const std::size_t n : {1u, 5u, 63u, 64u, 65u, 191u, 255u, 256u, 257u, 300u, 511u, 512u, 513u, 1896u, 3802u}) {
    const Bytes reference(n, 0x20);
    Bytes all(n);
    for (std::size_t i = 0; i < n; ++i) all[i] = std::uint8_t(i % 200 + 33);
    check(reference, reference, "nothing changed, " + std::to_string(n));
    check(reference, all, "every byte changed, " + std::to_string(n));
    // A stretch of each length, then a gap of four or five, then one more byte, at the
    // chunks' edges and elsewhere.
    for (const std::size_t at : {0u, 60u, 62u, 63u, 64u, 126u, 250u, 255u, 256u}) {
      for (std::size_t length = 1; length <= 18; ++length) {
        for (const std::size_t gap : {4u, 5u}) {
          if (at + length + gap >= n) continue;
          Bytes now = reference;
          for (std::size_t i = at; i < at + length; ++i) now[i] = std::uint8_t(i + 1);
          now[at + length + gap] = 0;
          check(reference, now, std::to_string(n) + " at " + std::to_string(at) + " length " + std::to_string(length) +
                                    " gap " + std::to_string(gap));
        }
      }
    }
    for (int round = 0; round < 60; ++round) {
      Bytes base(n), now;
      for (auto& byte : base) byte = std::uint8_t(random() % 3);
      now = base;
      const int count = int(random() % 80);
      for (int k = 0; k < count; ++k) {
        const std::size_t at = random() % n, length = 1 + random() % (round % 3 == 0 ? 40 : 4);
        for (std::size_t i = at; i < std::min(n, at + length); ++i) now[i] = std::uint8_t(random());
      }
      check(base, now, std::to_string(n) + " round " + std::to_string(round));
    }
  }
}

TEST(KeptReadingsTest, RunsJoinChangesAcrossFourEqualBytesAndPartAcrossFive) {
  // Runs found 64 bytes at a time: each starts and ends on a changed byte, holds no five
  // equal bytes in a row, and the runs are five or more equal bytes apart. Changes dense
  // and sparse, runs longer than the 64 bytes looked at once, and ends near the image's.
  std::mt19937 random(11);
  for (int round = 0; round < 400; ++round) {
    Bytes base(1 + random() % 700), now;
    for (auto& byte : base) byte = std::uint8_t(random() % 4);
    now = base;
    const unsigned spacing = 1 + random() % 9;  // a change every few bytes, gaps about 4 and 5
    for (std::size_t p = random() % 80; p < now.size(); p += 1 + random() % spacing)
      if (random() % 4 != 0) now[p] = std::uint8_t(base[p] + 1);
    Bytes runs;
    AppendChangedRuns(base.data(), now.data(), now.size(), runs);
    std::size_t p = 0, previousEnd = 0, covered = 0;
    bool first = true;
    while (p + 4 <= runs.size()) {
      const std::size_t at = runs[p] | runs[p + 1] << 8, length = runs[p + 2] | runs[p + 3] << 8;
      ASSERT_GT(length, 0u);
      ASSERT_LE(at + length, now.size());
      EXPECT_NE(base[at], now[at]) << "round " << round << ": a run starts on a change";
      EXPECT_NE(base[at + length - 1], now[at + length - 1]) << "round " << round << ": and ends on one";
      if (!first) EXPECT_GE(at - previousEnd, 5u) << "round " << round << ": runs apart by five equal bytes";
      std::size_t same = 0;
      for (std::size_t k = at; k < at + length; ++k) {
        same = base[k] == now[k] ? same + 1 : 0;
        ASSERT_LT(same, 5u) << "round " << round << ": five equal bytes inside a run at " << k;
        covered += base[k] != now[k];
      }
      previousEnd = at + length;
      first = false;
      p += 4 + length;
    }
    std::size_t changed = 0;
    for (std::size_t k = 0; k < now.size(); ++k) changed += base[k] != now[k];
    EXPECT_EQ(covered, changed) << "round " << round << ": every change in a run";
    EXPECT_EQ(Rebuilt(base, now), now) << "round " << round;
  }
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

// A line kept by its digest or by its bytes finds its reading with the same bytes only: a
// byte changed in the first, a middle or the last word, a zero byte added or dropped at the
// end (the last word is padded with zeros), two words swapped.
TEST(KeptReadingsTest, ALineKeptByItsDigestOrItsBytesIsFoundOnlyWithTheSameBytes) {
  Bytes line(43);
  for (std::size_t i = 0; i < line.size(); ++i) line[i] = std::uint8_t('A' + i % 26);
  const auto changed = [&line](std::size_t at, std::uint8_t to) {
    Bytes other = line;
    other[at] = to;
    return other;
  };
  Bytes longer = line, shorter = line, swapped = line;
  longer.push_back(0);
  shorter.pop_back();
  std::swap_ranges(swapped.begin(), swapped.begin() + 8, swapped.begin() + 8);
  const Bytes others[] = {changed(0, 'z'), changed(20, 'z'), changed(42, 'z'), longer, shorter, swapped, Bytes{}};
  for (const bool digest : {true, false}) {
    SCOPED_TRACE(digest ? "digest" : "bytes");
    StImportLineDigests digests(digest);
    CKeptReadings kept;
    CKeptReadings::SReading reading;
    kept.KeepLine(reading, line);
    EXPECT_EQ(reading.line.length, digest ? kLineDigestBytes : line.size());
    kept.Finish(7, reading);
    ASSERT_NE(kept.Find(7, line), nullptr);
    for (std::size_t i = 0; i < std::size(others); ++i) EXPECT_EQ(kept.Find(7, others[i]), nullptr) << i;
    CKeptReadings::SReading empty;
    kept.KeepLine(empty, Bytes{});
    kept.Finish(8, empty);
    EXPECT_EQ(kept.Find(8, Bytes{}), nullptr) << "an empty line is not kept";
  }
}

// The readings are kept in pieces by line number: lines at the pieces' edges and far apart
// are found, their neighbours not kept are not.
TEST(KeptReadingsTest, ReadingsAcrossThePiecesAreFoundByTheirNumbers) {
  CKeptReadings kept;
  const Bytes line = {'x', 0};
  constexpr std::uint32_t k = CKeptReadings::kPieceReadings;
  const std::uint32_t numbers[] = {1, k - 1, k, k + 1, 2 * k - 1, 2 * k, 300000};
  for (const std::uint32_t number : numbers) {
    CKeptReadings::SReading reading;
    reading.line = kept.Append(line.data(), line.size());
    reading.lineValues = number;
    kept.Finish(number, reading);
  }
  for (const std::uint32_t number : numbers) {
    SCOPED_TRACE(number);
    const CKeptReadings::SReading* found = kept.Find(number, line);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->lineValues, number);
    EXPECT_EQ(kept.Find(number + 3, line), nullptr);
  }
  EXPECT_EQ(kept.Find(0, line), nullptr);
  EXPECT_EQ(kept.Find(5 * k, line), nullptr) << "a piece never reached";
  EXPECT_EQ(kept.Find(600000, line), nullptr) << "past every piece";
}

// A cleared transaction and name, and each with a byte changed.
struct SClearedImages {
  Bytes trans = Bytes(64, 0), name = Bytes(32, 0), otherTrans = trans, otherName = name;
  SClearedImages() {
    otherTrans[9] = 1;
    otherName[30] = 1;
  }
};

TEST(KeptReadingsTest, ANameCopiedAgainTakesItsAnswerAndAnyOtherIsCompared) {
  CKeptReadings kept;
  const auto [trans, name, otherTrans, otherName] = SClearedImages();
  EXPECT_TRUE(kept.MatchesReferences(trans, name, 1));
  EXPECT_FALSE(kept.MatchesReferences(otherTrans, name, 1)) << "the transaction is compared each time";
  EXPECT_FALSE(kept.MatchesReferences(trans, otherName, 2)) << "another copy is compared";
  EXPECT_FALSE(kept.MatchesReferences(trans, name, 2)) << "the same copy: its answer taken again";
  EXPECT_TRUE(kept.MatchesReferences(trans, name, 3));
  EXPECT_FALSE(kept.MatchesReferences(trans, otherName, 0)) << "no copy: compared";
  EXPECT_TRUE(kept.MatchesReferences(trans, name, 0));
  kept.Clear();
  EXPECT_TRUE(kept.MatchesReferences(trans, otherName, 3)) << "after a Clear the first call makes the references";
  EXPECT_FALSE(kept.MatchesReferences(trans, name, 4));
}

TEST(KeptReadingsTest, TheTransactionAloneIsComparedAndTheNamesAnswerKept) {
  CKeptReadings kept;
  const auto [trans, name, otherTrans, otherName] = SClearedImages();
  EXPECT_FALSE(kept.MatchesTransReference(trans, 0)) << "no references yet";
  EXPECT_TRUE(kept.MatchesReferences(trans, name, 1));
  EXPECT_TRUE(kept.MatchesTransReference(trans, 0));
  EXPECT_FALSE(kept.MatchesTransReference(otherTrans, 0));
  EXPECT_TRUE(kept.MatchesReferences(trans, otherName, 1)) << "the name's copy 1 still takes its answer";
}

TEST(KeptReadingsTest, ASharedPartIsKeptOnceWhileItComesAgain) {
  CKeptReadings kept;
  const Bytes marks = {1, 2, 3, 4}, others = {1, 2, 3, 5}, filler = {9, 9};
  const CKeptReadings::SPart first = kept.AppendShared(0, marks.data(), marks.size());
  kept.Append(filler.data(), filler.size());
  const CKeptReadings::SPart again = kept.AppendShared(0, marks.data(), marks.size());
  EXPECT_EQ(again.at, first.at) << "the same bytes again share the part";
  EXPECT_EQ(kept.Append(filler.data(), 0).at, 6u) << "and add no bytes";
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
  EXPECT_EQ(kept.Append(filler.data(), 0).at, 4u);
  EXPECT_EQ(Bytes(kept.Bytes(fresh).begin(), kept.Bytes(fresh).end()), marks);
}

// The marks of a part worked out again for each other part: marks that come and go, a
// field out of the bits' range, an empty part, and after a Clear.
TEST(KeptReadingsTest, MarksOfAPartAreItsFieldsWhicheverCameBefore) {
  CKeptReadings kept;
  const auto marksOf = [](std::initializer_list<std::int16_t> fields) {
    CFieldMarks marks;
    for (const std::int16_t field : fields) marks.Mark(field);
    return marks;
  };
  const CFieldMarks a = marksOf({1, 5, 900}), b = marksOf({2, -7, 3000}), none;
  const CKeptReadings::SPart partA = kept.AppendMarks(0, a), partB = kept.AppendMarks(0, b);
  const CKeptReadings::SPart again = kept.AppendMarks(0, b), empty = kept.AppendMarks(1, none);
  EXPECT_EQ(again.at, partB.at);
  for (const auto& [part, marks] : std::vector<std::pair<CKeptReadings::SPart, CFieldMarks>>{
           {partA, a}, {partA, a}, {partB, b}, {partA, a}, {again, b}, {empty, none}, {partB, b}}) {
    EXPECT_TRUE(kept.MarksOf(0, part) == marks) << part.at;
  }
  kept.Clear();
  const CKeptReadings::SPart first = kept.AppendMarks(0, b);
  EXPECT_EQ(first.at, partA.at) << "the same place after a Clear";
  EXPECT_TRUE(kept.MarksOf(0, first) == b) << "worked out again after a Clear";
}

// Readings over many pieces of kept bytes, taken in line order: each is found whole, with
// the marks it shares with the lines before (kept again in each piece); the pieces the lines
// taken have gone past are given to the spare pieces, and their lines are no longer found.
// A line longer than a piece is not kept.
TEST(KeptReadingsTest, ThePiecesPassedAreGivenBackAndTheLaterReadingsStayWhole) {
  CKeptReadings kept;
  ASSERT_TRUE(kept.MatchesReferences(Bytes(64, 0), Bytes(32, 0)));
  kept.LineReference().assign(16, 0);
  const Bytes marks = {3, 0, 7, 0};  // fields 3 and 7, 2 bytes each
  CFieldMarks fieldMarks;
  fieldMarks.Mark(3);
  fieldMarks.Mark(7);
  const auto lineOf = [](std::uint32_t number) {
    Bytes line(60000 + number * 7 % 5000);  // about 18 lines a piece
    for (std::size_t i = 0; i < line.size(); ++i) line[i] = std::uint8_t(number * 31 + i);
    return line;
  };
  constexpr std::uint32_t kLines = 80;
  for (std::uint32_t number = 1; number <= kLines; ++number) {
    ASSERT_TRUE(kept.Begin());
    const Bytes line = lineOf(number);
    CKeptReadings::SReading reading;
    reading.line = kept.Append(line.data(), line.size());
    reading.assigned = kept.AppendShared(0, marks.data(), marks.size());
    reading.givenName = kept.AppendMarks(1, fieldMarks);
    reading.lineValues = number;
    kept.Finish(number, reading);
  }
  ASSERT_TRUE(kept.Begin());
  const Bytes huge((std::size_t(1) << 20) + 1, 5);
  CKeptReadings::SReading hugeReading;
  hugeReading.line = kept.Append(huge.data(), huge.size());
  kept.Finish(kLines + 1, hugeReading);
  EXPECT_EQ(kept.Find(kLines + 1, huge), nullptr) << "a line longer than a piece";

  // The pieces spare before (other tests'), out of the way till the end.
  std::vector<BytePiece> before, taken;
  while (spare_pieces::Count() > 0) before.push_back(spare_pieces::Take());
  for (std::uint32_t number = 1; number <= kLines; ++number) {
    SCOPED_TRACE(number);
    const Bytes line = lineOf(number);
    const CKeptReadings::SReading* reading = kept.Find(number, line);
    ASSERT_NE(reading, nullptr);
    EXPECT_EQ(reading->lineValues, number);
    EXPECT_EQ(Bytes(kept.Bytes(reading->assigned).begin(), kept.Bytes(reading->assigned).end()), marks);
    EXPECT_EQ(Bytes(kept.Bytes(reading->givenName).begin(), kept.Bytes(reading->givenName).end()), marks);
    kept.Passed(number, *reading);
    while (spare_pieces::Count() > 0) taken.push_back(spare_pieces::Take());
    if (!taken.empty()) EXPECT_EQ(kept.Find(1, lineOf(1)), nullptr) << "its piece given back";
  }
  EXPECT_GE(taken.size(), 3u) << "the pieces passed were given back";
  for (const BytePiece& piece : taken) EXPECT_TRUE(piece->empty() && piece->capacity() == spare_pieces::kPieceBytes);
  kept.Clear();
  for (BytePiece& piece : before) spare_pieces::Give(std::move(piece));
}

// The readings' own pieces, passed in line order: with the switch on, each piece of readings
// the import pass has gone past goes to the spare pieces and its readings are no longer
// found, the later ones are; off, every reading stays till the readings are cleared.
TEST(KeptReadingsTest, ThePiecesOfReadingsPassedAreGivenBackWithTheSwitch) {
  constexpr std::uint32_t k = CKeptReadings::kPieceReadings;
  const std::uint32_t numbers[] = {2, k + 3, 2 * k + 1, 2 * k + 7};
  const Bytes line = {'r', 0};
  for (const bool give : {false, true}) {
    SCOPED_TRACE(give ? "given back" : "kept");
    StImportPassedReadings passed(give);
    CKeptReadings kept;
    for (const std::uint32_t number : numbers) {
      CKeptReadings::SReading reading;
      reading.line = kept.Append(line.data(), line.size());
      reading.lineValues = number;
      kept.Finish(number, reading);
    }
    std::vector<BytePiece> before;
    while (spare_pieces::Count() > 0) before.push_back(spare_pieces::Take());
    for (const std::uint32_t number : numbers) {
      const CKeptReadings::SReading* reading = kept.Find(number, line);
      ASSERT_NE(reading, nullptr) << number;
      EXPECT_EQ(reading->lineValues, number);
      kept.Passed(number, *reading);
    }
    EXPECT_EQ(spare_pieces::Count(), give ? 2u : 0u);
    EXPECT_EQ(kept.Find(numbers[0], line) == nullptr, give);
    EXPECT_EQ(kept.Find(numbers[1], line) == nullptr, give);
    for (const std::uint32_t number : {numbers[2], numbers[3]}) {
      const CKeptReadings::SReading* reading = kept.Find(number, line);
      ASSERT_NE(reading, nullptr) << number;
      EXPECT_EQ(reading->lineValues, number);
    }
    kept.Clear();
    EXPECT_EQ(kept.Find(numbers[3], line), nullptr);
    while (spare_pieces::Count() > 0) spare_pieces::Take();
    for (BytePiece& piece : before) spare_pieces::Give(std::move(piece));
  }
}

}  // namespace
