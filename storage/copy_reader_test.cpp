#include "storage/copy_reader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "foundation/os_error.h"
#include "storage/file_test_util.h"

namespace {

constexpr std::uint32_t kPiece = 10;  // "piece00;.." : ten bytes each

class CopyReaderTest : public testing::Test {
 protected:
  void SetUp() override {
    path = MakeScratchFolder() + "/source.dat";
    for (int i = 0; i < 12; ++i) text += "piece" + std::to_string(10 + i) + ";..";
    WriteTextFile(path, text);
    file = std::make_unique<CTestFile>(path);
    ASSERT_EQ(file->Open(GENERIC_READ), noErr);
  }
  void TearDown() override { ResetFileFaults(); }

  // Queues runs of two pieces each, every piece its own read, from piece `first` on.
  void QueueRuns(CopyReader& reader, std::uint32_t first, std::uint32_t runs) {
    for (std::uint32_t piece = first; piece < first + 2 * runs; ++piece) {
      reader.Read(piece * kPiece, &read[piece * kPiece], kPiece);
      if (piece % 2 == 1) reader.EndRun();
    }
  }

  std::string path;
  std::string text;
  std::string read = std::string(12 * kPiece, '-');
  std::unique_ptr<CTestFile> file;
};

// Each run is met in order with its own result; a failed read (an error or the file's end)
// ends the reading: the runs after it fail too and, with faults planned, no read call after
// the failed one is made.
TEST_F(CopyReaderTest, RunsAreReadInOrderAndTheFirstFailureEndsTheReading) {
  const struct {
    const char* name;
    std::uint32_t pieces;  // read for the runs: past the file's end from piece 12
    int readsBeforeError;  // -1: none planned
    OSErr third;           // the third run's result
  } cases[] = {
      {"sound", 12, -1, noErr},
      {"a read error in the third run", 12, 5, ioErr},
      {"the file's end in the third run", 5, -1, eofErr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    read.assign(12 * kPiece, '-');
    if (c.readsBeforeError >= 0) {
      gFileFaults.readErrno = EIO;
      gFileFaults.readCallsBeforeError = c.readsBeforeError;
    }
    if (c.pieces < 12) {
      ASSERT_EQ(truncate(path.c_str(), c.pieces * kPiece), 0);
    }
    {
      CopyReader reader(file.get());
      QueueRuns(reader, 0, 6);
      EXPECT_EQ(reader.Wait(), noErr);
      EXPECT_EQ(reader.Wait(), noErr);
      EXPECT_EQ(reader.Wait(), c.third);
      for (int run = 3; run < 6; ++run) EXPECT_EQ(reader.Wait() == noErr, c.third == noErr);
    }
    if (c.third == noErr) {
      EXPECT_EQ(read, text);
    } else {
      EXPECT_EQ(read.substr(0, 4 * kPiece), text.substr(0, 4 * kPiece));
      EXPECT_EQ(read.substr(6 * kPiece), std::string(6 * kPiece, '-'));
    }
    if (c.readsBeforeError >= 0) {
      EXPECT_EQ(gFileFaults.readCallsBeforeError, 0);
    }
    ResetFileFaults();
  }
}

// Stop waits for the read being made and drops the rest; the reader's end stops it too.
TEST_F(CopyReaderTest, StopDropsTheReadsQueued) {
  CopyReader reader(file.get());
  QueueRuns(reader, 0, 1);
  EXPECT_EQ(reader.Wait(), noErr);
  QueueRuns(reader, 2, 5);
  reader.Stop();
  EXPECT_EQ(read.substr(0, 2 * kPiece), text.substr(0, 2 * kPiece));
  CopyReader unwaited(file.get());
  QueueRuns(unwaited, 0, 6);
}

}  // namespace
