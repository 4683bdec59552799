// CMemTextFile: output mode over an empty handle (spare room never shows as text),
// appending to a handle that held data, reads cut at the end, and the refusals.
#include "storage/text_file_memory.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/failure.h"
#include "foundation/memory.h"

namespace {

// Checks CMemTextFile through its public calls and, where spare room matters, by looking at the
// raw handle. The fixture attaches an empty handle, so each test begins in output mode; tests that
// need existing data call SetHandle again, which replaces that handle. Handles from GetContents
// and ReadAll belong to the test and are disposed of by it, while the one from GetHandle stays
// with the file.
Handle HandleWith(const std::string& text) {
  Handle handle = nullptr;
  EXPECT_EQ(PtrToHand(text.data(), &handle, std::int32_t(text.size())), noErr);
  return handle;
}

// Takes every byte up to the handle's size, so zero bytes are kept and spare room would show. In
// output mode it therefore suits copies of the text, not the file's own handle.
std::string TextOf(Handle handle) { return std::string(*handle, GetHandleSize(handle)); }

class MemTextFileTest : public testing::Test {
 protected:
  void SetUp() override {
    mFile = new CMemTextFile;
    mFile->SetHandle(NewHandle(0));
  }
  void TearDown() override {
    if (mFile) mFile->Dispose();
  }
  CMemTextFile* mFile = nullptr;
};

TEST_F(MemTextFileTest, OutputModeKeepsSpareRoomOutOfTheText) {
  ASSERT_TRUE(mFile->IsOutputMode());
  // Each line takes 3 bytes, "a" with CR and LF, so three lines give the 9 bytes expected below.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(mFile->WriteLine("a", 1, '\r'), noErr);
  Handle data = mFile->GetHandle();
  EXPECT_GT(GetHandleSize(data), 9u);  // grown ahead
  EXPECT_EQ(std::string(*data, 9), "a\r\na\r\na\r\n");
  std::uint32_t length = 0;
  mFile->GetEOF(&length);
  EXPECT_EQ(length, 9u);
  Handle contents = mFile->GetContents();
  EXPECT_EQ(TextOf(contents), "a\r\na\r\na\r\n");
  DisposeHandle(contents);

  // Reading back from the start sees the lines and nothing of the spare room.
  ASSERT_EQ(mFile->SetMark(0, kMarkFromStart), noErr);
  char buffer[16];
  int lines = 0;
  while (mFile->ReadLine(buffer, 16, kAnyLineEnd) > 0) ++lines;
  EXPECT_EQ(lines, 3);

  std::string text;
  ASSERT_EQ(mFile->ReadAllToString(text), noErr);
  EXPECT_EQ(text, "a\r\na\r\na\r\n");
  EXPECT_EQ(GetHandleSize(mFile->GetHandle()), 9u);  // spare room dropped
}

TEST_F(MemTextFileTest, WritesGrowTheHandleAheadAndKeepEveryByte) {
  std::string expected;
  // The digits of 0 to 4999 come to 18,890 bytes; written twice, with 4 more bytes a round, they
  // make 57,780, enough to make the handle grow many times.
  for (int i = 0; i < 5000; ++i) {
    std::string piece = std::to_string(i);
    ASSERT_EQ(mFile->WriteSome(piece.data(), std::uint32_t(piece.size())), noErr);
    ASSERT_EQ(mFile->PrintLine("<%d>", i), noErr);
    expected += piece + "<" + piece + ">\r\n";
  }
  Handle all = nullptr;
  ASSERT_EQ(mFile->ReadAll(&all), noErr);
  EXPECT_EQ(TextOf(all), expected);
  std::uint32_t mark = 0;
  mFile->GetMark(&mark);
  EXPECT_EQ(mark, expected.size());
  DisposeHandle(all);
}

TEST_F(MemTextFileTest, PatchingBehindTheEndKeepsTheTextLength) {
  ASSERT_EQ(mFile->WriteSome("header:....;body", 16), noErr);
  // "header:" is 7 bytes, so the patch covers 7 to 10 and leaves the mark at 11, while the text
  // still ends at 16.
  ASSERT_EQ(mFile->SetMark(7, kMarkFromStart), noErr);
  ASSERT_EQ(mFile->WriteSome("1234", 4), noErr);
  std::string text;
  mFile->ReadAllToString(text);
  EXPECT_EQ(text, "header:1234;body");
  // A mark past the end leaves a gap of zero bytes, never stale memory.
  ASSERT_EQ(mFile->SetMark(2, kMarkFromCurrent), noErr);
  // ReadAllToString left the mark at 16, so 2 further is 18: two zero bytes fill the gap and "x"
  // becomes byte 19.
  ASSERT_EQ(mFile->WriteLine("x", 1, kLineEndNone), noErr);
  mFile->ReadAllToString(text);
  EXPECT_EQ(text, std::string("header:1234;body\0\0x", 19));
}

TEST_F(MemTextFileTest, HandleWithDataIsReadAndAppendedTo) {
  mFile->SetHandle(HandleWith("one\ntwo"));
  EXPECT_FALSE(mFile->IsOutputMode());
  char buffer[16];
  ASSERT_EQ(mFile->ReadLine(buffer, 16, kAnyLineEnd), 4);
  // The mark stands at 4 after "one\n", yet the 7 new bytes go behind the 7 existing ones, which
  // moves the mark to 14.
  ASSERT_EQ(mFile->WriteLine("three", -1, '\r'), noErr);  // appended at the end
  std::uint32_t mark = 0;
  mFile->GetMark(&mark);
  EXPECT_EQ(mark, 14u);
  EXPECT_EQ(TextOf(mFile->GetHandle()), "one\ntwothree\r\n");
  EXPECT_EQ(mFile->Close(), noErr);
  mFile->GetMark(&mark);
  EXPECT_EQ(mark, 0u);
}

TEST_F(MemTextFileTest, ReadSomeIsCutAtTheEnd) {
  mFile->SetHandle(HandleWith("abcdefgh"));
  char buffer[10] = {};
  ASSERT_EQ(mFile->SetMark(4, kMarkFromStart), noErr);
  // Only 4 bytes remain from mark 4. The buffer was zeroed beforehand, so they end as a C string.
  EXPECT_EQ(mFile->ReadSome(buffer, 10), noErr);
  EXPECT_EQ(std::string(buffer), "efgh");
  EXPECT_EQ(mFile->ReadSome(buffer, 1), eofErr);
  ASSERT_EQ(mFile->SetMark(100, kMarkFromStart), noErr);
  EXPECT_EQ(mFile->ReadSome(buffer, 1), eofErr);
  EXPECT_EQ(mFile->SetMark(-200, kMarkFromCurrent), kPositionErr);
}

TEST_F(MemTextFileTest, ReadAllToStringKeepsZeroBytes) {
  mFile->SetHandle(HandleWith(std::string("a\0b", 3)));
  std::string text;
  ASSERT_EQ(mFile->ReadAllToString(text), noErr);
  EXPECT_EQ(text, std::string("a\0b", 3));
}

TEST_F(MemTextFileTest, NamesAndRefusals) {
  Str255 name;
  mFile->GetDisplayName(name);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "<Text>");
  EXPECT_EQ(mFile->GetExtension(), "");
  mFile->SetBufferSize(4096);  // no effect: writes still go to the handle at once
  ASSERT_EQ(mFile->WriteSome("x", 1), noErr);
  EXPECT_EQ(std::string(*mFile->GetHandle(), 1), "x");
  EXPECT_THROW(mFile->SetLength(0), FatalExit);
  // FatalExit is thrown because only the modes for start and current position are accepted.
  EXPECT_THROW(mFile->SetMark(0, kMarkFromEnd), FatalExit);
}

TEST_F(MemTextFileTest, CloneOwnsACopyOfTheText) {
  ASSERT_EQ(mFile->WriteLine("shared", -1, '\r'), noErr);
  auto* copy = static_cast<CMemTextFile*>(mFile->Clone());
  ASSERT_NE(copy->GetHandle(), mFile->GetHandle());
  // The copy keeps output mode and its mark at 8, so this line follows "shared" instead of
  // overwriting it.
  ASSERT_EQ(copy->WriteLine("copy only", -1, '\r'), noErr);
  Handle original = mFile->GetContents();
  Handle copied = copy->GetContents();
  EXPECT_EQ(TextOf(original), "shared\r\n");
  EXPECT_EQ(TextOf(copied), "shared\r\ncopy only\r\n");
  DisposeHandle(original);
  DisposeHandle(copied);
  copy->Dispose();
}

}  // namespace
