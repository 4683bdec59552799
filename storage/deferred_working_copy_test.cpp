// The working copy made at the first write, on a plain data file: the open holds the
// document and reads it in place; the first write makes a copy as readable as the document
// and no more, under a working copy's name, and works there; until then deleting the file
// removes nothing, and a clone, which defers nothing, cannot write the document.
#include "storage/deferred_working_copy.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "foundation/path_switches.h"
#include "storage/file_test_util.h"
#include "storage/temp_folder.h"
#include "storage/working_copy.h"
#include "storage/x_data_file.h"

namespace {

class DeferredWorkingCopyTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetFileFaults();
    gFileFaults.retryWait = [](int) {};
    document = MakeScratchFolder() + "/Books.brantovale";
    WriteTextFile(document, std::string(20000, 'd'));
    chmod(document.c_str(), 0640);
    engine = new CXDataFile(document.c_str());
    ASSERT_EQ(OpenWithDeferredWorkingCopy(engine, &held), noErr);
  }
  void TearDown() override {
    engine->Delete();
    engine->Dispose();
    if (held) held->Dispose();
    ResetFileFaults();
  }

  std::string document;
  CXDataFile* engine = nullptr;
  CXDataFile* held = nullptr;
};

TEST_F(DeferredWorkingCopyTest, TheFirstWriteMakesACopyAsReadableAsTheDocument) {
  const int copiesBefore = WorkingCopiesCount(PrivateTempFolder());
  EXPECT_TRUE(engine->WritesDeferred());
  EXPECT_EQ(std::string(engine->GetPath()), document);
  EXPECT_EQ(std::string(held->GetPath()), document);
  CXDataFile other(document.c_str());
  EXPECT_EQ(other.Open(GENERIC_READ), opWrErr);  // held

  char read[4] = {};
  ASSERT_EQ(engine->SetMark(100, kMarkFromStart), noErr);
  ASSERT_EQ(engine->ReadSome(read, 4), noErr);
  EXPECT_EQ(std::string(read, 4), "dddd");
  ASSERT_EQ(engine->WriteSome("wxyz", 4), noErr);  // at the mark the read left

  const std::string copy = engine->GetPath();
  EXPECT_FALSE(engine->WritesDeferred());
  EXPECT_EQ(copy.rfind(PrivateTempFolder() + kWorkingCopyPrefix, 0), 0u) << copy;
  EXPECT_EQ(WorkingCopiesCount(PrivateTempFolder()), copiesBefore + 1);
  std::string expected(20000, 'd');
  expected.replace(104, 4, "wxyz");
  EXPECT_TRUE(ReadTextFile(copy) == expected);
  EXPECT_TRUE(ReadTextFile(document) == std::string(20000, 'd'));
  struct stat info {};
  ASSERT_EQ(stat(copy.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(other.Open(GENERIC_READ), opWrErr);  // the copy is held too, and the document still
}

TEST_F(DeferredWorkingCopyTest, BeforeAnyWriteNothingCanChangeOrRemoveTheDocument) {
  const std::string before = ReadTextFile(document);
  EXPECT_EQ(engine->Flush(), noErr);
  std::uint32_t length = 0;
  ASSERT_EQ(engine->GetEOF(&length), noErr);
  EXPECT_EQ(engine->SetLength(length), noErr);  // the same length writes nothing
  EXPECT_TRUE(engine->WritesDeferred());
  // A clone defers nothing: its writes reach a descriptor open for reading alone.
  auto* clone = static_cast<CXDataFile*>(engine->Clone());
  EXPECT_FALSE(clone->WritesDeferred());
  EXPECT_NE(clone->WriteSomeAt(0, "x", 1), noErr);
  clone->Dispose();
  engine->Delete();
  EXPECT_TRUE(ReadTextFile(document) == before);
  EXPECT_FALSE(engine->WritesDeferred());
  EXPECT_STREQ(engine->GetPath(), "");  // a second Delete removes nothing either
}

// A copy that a crashed instance left goes as the first write makes the working copy in its
// folder, not at an open that writes nothing.
TEST_F(DeferredWorkingCopyTest, CopiesLeftBehindGoAsTheFirstWriteMakesTheCopy) {
  const std::string left = PrivateTempFolder() + kWorkingCopyPrefix + "1-00000000-0.brantovale";
  WriteTextFile(left, "a crashed instance's copy");
  std::filesystem::last_write_time(left, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  const std::string other = MakeScratchFolder() + "/Other.brantovale";
  WriteTextFile(other, std::string(8192, 'o'));
  auto* otherEngine = new CXDataFile(other.c_str());
  CXDataFile* otherHeld = nullptr;
  ASSERT_EQ(OpenWithDeferredWorkingCopy(otherEngine, &otherHeld), noErr);
  EXPECT_TRUE(std::filesystem::exists(left));
  ASSERT_EQ(otherEngine->WriteSomeAt(0, "x", 1), noErr);
  EXPECT_FALSE(std::filesystem::exists(left));
  otherEngine->Delete();
  otherEngine->Dispose();
  otherHeld->Dispose();
}

// The file a writing open checked, open for reading: its descriptor is kept for the
// engine's reads (its read lock given up for the hold), unless the path names another file
// by the time the document is held or the switch is off, when the file held is opened
// again. Either way the engine reads the file held, and its first write goes to a copy.
TEST(DeferredWorkingCopyOfACheckedFile, KeepsItsDescriptorOnlyForTheFileHeld) {
  struct Case {
    bool keep;
    bool replaced;
  } cases[] = {{true, false}, {true, true}, {false, false}, {false, true}};
  ResetFileFaults();
  gFileFaults.retryWait = [](int) {};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "keep " << c.keep << " replaced " << c.replaced);
    const StPathSwitch<&SFastPaths::openKeepsCheckedFile> keep(c.keep);
    const std::string folder = MakeScratchFolder();
    const std::string document = folder + "/Books.brantovale";
    WriteTextFile(document, std::string(20000, 'd'));
    auto* engine = new CXDataFile(document.c_str());
    ASSERT_EQ(engine->Open(GENERIC_READ), noErr);
    ASSERT_EQ(engine->SetMark(123, kMarkFromStart), noErr);  // a descriptor opened again is at 0
    if (!c.keep) engine->Close();  // as the open closes it with the switch off
    if (c.replaced) {
      WriteTextFile(folder + "/other", std::string(20000, 'e'));
      ASSERT_EQ(std::rename((folder + "/other").c_str(), document.c_str()), 0);
    }
    CXDataFile* held = nullptr;
    ASSERT_EQ(OpenWithDeferredWorkingCopy(engine, &held), noErr);
    const std::string content(20000, c.replaced ? 'e' : 'd');
    std::uint32_t mark = 0;
    ASSERT_EQ(engine->GetMark(&mark), noErr);
    EXPECT_EQ(mark == 123, c.keep && !c.replaced);
    EXPECT_TRUE(engine->WritesDeferred());
    CXDataFile other(document.c_str());
    EXPECT_EQ(other.Open(GENERIC_READ), opWrErr);  // held for writing, the engine's lock gone

    char read[4] = {};
    ASSERT_EQ(engine->SetMark(100, kMarkFromStart), noErr);
    ASSERT_EQ(engine->ReadSome(read, 4), noErr);
    EXPECT_EQ(std::string(read, 4), content.substr(0, 4));
    ASSERT_EQ(engine->WriteSome("wxyz", 4), noErr);
    EXPECT_NE(std::string(engine->GetPath()), document);
    std::string expected = content;
    expected.replace(104, 4, "wxyz");
    EXPECT_TRUE(ReadTextFile(engine->GetPath()) == expected);
    EXPECT_TRUE(ReadTextFile(document) == content);
    engine->Delete();
    engine->Dispose();
    held->Dispose();
  }
  ResetFileFaults();
}

// A document another program has open (reading it beside the check) when the checked file
// is to be held for writing: refused after the retries, the engine's descriptor closed and
// nothing made.
TEST(DeferredWorkingCopyOfACheckedFile, ADocumentHeldElsewhereIsRefusedAndTheEngineClosed) {
  const StPathSwitch<&SFastPaths::openKeepsCheckedFile> keep(true);
  ResetFileFaults();
  gFileFaults.retryWait = [](int) {};
  const std::string document = MakeScratchFolder() + "/Books.brantovale";
  WriteTextFile(document, std::string(20000, 'd'));
  auto* engine = new CXDataFile(document.c_str());
  ASSERT_EQ(engine->Open(GENERIC_READ), noErr);
  const int copiesBefore = WorkingCopiesCount(PrivateTempFolder());
  {
    ChildHolder otherProgram(document, GENERIC_READ);
    ASSERT_EQ(otherProgram.result(), noErr);
    CXDataFile* held = nullptr;
    EXPECT_EQ(OpenWithDeferredWorkingCopy(engine, &held), opWrErr);
    EXPECT_EQ(held, nullptr);
    EXPECT_FALSE(engine->IsOpen());
    EXPECT_FALSE(engine->WritesDeferred());
  }
  EXPECT_EQ(WorkingCopiesCount(PrivateTempFolder()), copiesBefore);
  EXPECT_TRUE(ReadTextFile(document) == std::string(20000, 'd'));
  engine->Dispose();
  ResetFileFaults();
}

}  // namespace
