#include "storage/copy_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "foundation/os_error.h"
#include "storage/file_test_util.h"

namespace {

// A destination whose third write raises a failure instead of writing.
class RaisingFile : public CTestFile {
 public:
  using CTestFile::CTestFile;
  OSErr WriteSome(const void* bytes, std::uint32_t count) override {
    if (++writes == 3) throw std::runtime_error("raised by a write");
    return CTestFile::WriteSome(bytes, count);
  }
  int writes = 0;
};

class CopyWriterTest : public testing::Test {
 protected:
  void SetUp() override {
    path = MakeScratchFolder() + "/copy.dat";
    WriteTextFile(path, "");
  }
  void TearDown() override { ResetFileFaults(); }

  // Writes runs of pieces of text ("run" + i + "piece" + j) through a writer, each from its
  // own string, and gives the text expected in the file.
  std::string WriteRuns(CCopyWriter& writer, std::vector<std::string>& pieces, int runs) {
    std::string expected;
    for (int run = 0; run < runs; ++run) {
      for (int piece = 0; piece < 3; ++piece) {
        pieces.push_back("run" + std::to_string(run) + "piece" + std::to_string(piece) + ";");
      }
    }
    std::size_t next = 0;
    for (int run = 0; run < runs; ++run) {
      writer.Wait(2);  // at most two runs behind, as a copy reads ahead
      for (int piece = 0; piece < 3; ++piece, ++next) {
        writer.Write(pieces[next].data(), std::uint32_t(pieces[next].size()));
        expected += pieces[next];
      }
      writer.EndRun();
    }
    return expected;
  }

  std::string path;
};

// The writes land in the order given, whether made on the writer's thread or at once; a
// threaded writer alternates two buffers, the other one reusing one.
TEST_F(CopyWriterTest, WritesKeepTheirOrderAndBuffersAlternate) {
  for (bool threaded : {false, true}) {
    SCOPED_TRACE(threaded);
    WriteTextFile(path, "");
    CTestFile file(path);
    ASSERT_EQ(file.Open(GENERIC_READ | GENERIC_WRITE), noErr);
    std::vector<std::string> pieces;
    std::string expected;
    {
      CCopyWriter writer(&file, threaded, 64);
      EXPECT_EQ(writer.Threaded(), threaded);
      char* first = writer.Buffer();
      ASSERT_NE(first, nullptr);
      writer.EndRun();
      char* second = writer.Buffer();
      EXPECT_EQ(first == second, !threaded);
      writer.EndRun();
      EXPECT_EQ(writer.Buffer(), first);
      expected = WriteRuns(writer, pieces, 40);
      EXPECT_EQ(writer.Wait(), noErr);
    }
    file.Close();
    EXPECT_EQ(ReadTextFile(path), expected);
  }
  CCopyWriter nowhere(nullptr, true, 16);
  EXPECT_FALSE(nowhere.Threaded());
  nowhere.Write("x", 1);
  EXPECT_EQ(nowhere.Wait(), noErr);
}

// A destination that notes which thread made each write.
class ThreadNotingFile : public CTestFile {
 public:
  using CTestFile::CTestFile;
  OSErr WriteSome(const void* bytes, std::uint32_t count) override {
    writers.push_back(std::this_thread::get_id());
    return CTestFile::WriteSome(bytes, count);
  }
  std::vector<std::thread::id> writers;
};

// A caller that waits for one run at a time never wakes the thread (it sleeps until four
// runs wait): the caller makes the writes itself, in their order. The thread writes at most
// the one run it may find waiting when it first runs.
TEST_F(CopyWriterTest, ACallerThatWaitsWritesInTheThreadsPlace) {
  ThreadNotingFile file(path);
  ASSERT_EQ(file.Open(GENERIC_READ | GENERIC_WRITE), noErr);
  std::vector<std::string> pieces;
  pieces.reserve(20);
  std::string expected;
  {
    CCopyWriter writer(&file, true, 64);
    for (int run = 0; run < 20; ++run) {
      pieces.push_back("run" + std::to_string(run) + ";");
      writer.Write(pieces.back().data(), std::uint32_t(pieces.back().size()));
      expected += pieces.back();
      writer.EndRun();
      EXPECT_EQ(writer.Wait(), noErr);
    }
  }
  file.Close();
  EXPECT_EQ(ReadTextFile(path), expected);
  ASSERT_EQ(file.writers.size(), 20u);
  EXPECT_GE(std::count(file.writers.begin(), file.writers.end(), std::this_thread::get_id()), 19);
}

// The first write that fails is the writer's error and nothing after it is written; a
// failure raised by a write on the thread is raised again by Wait.
TEST_F(CopyWriterTest, TheFirstFailedWriteEndsTheWriting) {
  for (bool threaded : {false, true}) {
    SCOPED_TRACE(threaded);
    WriteTextFile(path, "");
    CTestFile file(path);
    ASSERT_EQ(file.Open(GENERIC_READ | GENERIC_WRITE), noErr);
    gFileFaults.writeErrno = ENOSPC;
    gFileFaults.writeCallsBeforeError = 4;
    std::vector<std::string> pieces;
    {
      CCopyWriter writer(&file, threaded, 64);
      WriteRuns(writer, pieces, 5);
      EXPECT_EQ(writer.Wait(), dskFulErr);
    }
    ResetFileFaults();
    file.Close();
    EXPECT_EQ(ReadTextFile(path), "run0piece0;run0piece1;run0piece2;run1piece0;");
  }
  RaisingFile raising(path);
  ASSERT_EQ(raising.Open(GENERIC_READ | GENERIC_WRITE), noErr);
  CCopyWriter writer(&raising, true, 64);
  std::vector<std::string> pieces;
  WriteRuns(writer, pieces, 2);
  EXPECT_THROW(writer.Wait(), std::runtime_error);
  EXPECT_THROW(writer.Wait(), std::runtime_error);
  EXPECT_EQ(raising.writes, 3);
}

}  // namespace
