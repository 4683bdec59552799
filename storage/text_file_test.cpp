// Text files on disk and in memory: line reading under each delimiter and line-end
// convention (unbuffered, through buffers smaller than a line, and in memory), line
// writing under the line-end switches, buffered mixing of reads and writes, and errors.
#include "storage/text_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/failure.h"
#include "foundation/memory.h"
#include "storage/file_test_util.h"
#include "storage/storage_fast_paths.h"
#include "storage/text_file_memory.h"

namespace {

// Where a reader's text lives: on disk with a buffer of bufferSize bytes (0: none), or
// in memory (bufferSize -1).
constexpr int kInMemory = -1;
// The sizes 3 and 8 put buffer bounds inside even short lines, and 4096 is still less than the
// 10000 bytes of kLongLine, so each buffered store meets a line it cannot hold at once.
const int kStores[] = {0, 3, 8, 4096, kInMemory};

std::string StoreName(int store) {
  return store == kInMemory ? "memory" : store == 0 ? "disk, unbuffered" : "disk, buffer " + std::to_string(store);
}

// Disposes a text file when the test scope ends.
struct FileGuard {
  CTextFile* file;
  ~FileGuard() {
    if (file) file->Dispose();
  }
};

// Passes the size explicitly, so zero bytes in the text are kept. It checks with EXPECT because
// the ASSERT macros return without a value and cannot be used in a function that returns one; the
// same holds for the file helpers below.
Handle HandleWith(const std::string& text) {
  Handle handle = nullptr;
  EXPECT_EQ(PtrToHand(text.data(), &handle, std::int32_t(text.size())), noErr);
  return handle;
}

class TextFileTest : public testing::Test {
 protected:
  // The faults are global. A test that an ASSERT ends early never reaches its own reset, and
  // without this one the next test would run with failing reads or writes.
  void TearDown() override { ResetFileFaults(); }

  std::string PathFor(const std::string& name) { return mFolder + "/" + name; }

  // Takes effect when OpenReader is called, so a test sets it first; a later change does not reach
  // a reader already made.
  bool mPieces = false;

  // A file object bound to path, closed.
  static CTextFile* NewTextFile(const std::string& path) {
    auto* file = new CTextFile;
    file->Init();
    EXPECT_EQ(file->SetPath(path.c_str()), noErr);
    return file;
  }

  // A reader over content in the store, at position 0. Opened with the fast paths as
  // mPieces says: off, a buffer keeps the size given, so small buffers meet their bounds.
  CTextFile* OpenReader(int store, const std::string& content) {
    // Must stay in scope until the return, so that both Open and SetBufferSize run under the
    // chosen setting.
    const StStorageFastPaths pieces(mPieces);
    if (store == kInMemory) {
      auto* file = new CMemTextFile;
      file->SetHandle(HandleWith(content));
      return file;
    }
    // The counter gives each reader its own file, so several readers in one test never overwrite
    // each other's text.
    std::string path = PathFor("read-" + std::to_string(++mCount) + ".txt");
    WriteTextFile(path, content);
    CTextFile* file = NewTextFile(path);
    EXPECT_EQ(file->Open(GENERIC_READ), noErr);
    file->SetBufferSize(store);
    return file;
  }

  // A writer on a new empty file with a buffer of bufferSize bytes (0: none).
  CTextFile* OpenWriter(const std::string& name, int bufferSize) {
    CTextFile* file = NewTextFile(PathFor(name));
    EXPECT_EQ(file->Create(0, MakeFourCharCode("TEXT"), false), noErr);
    // Opened for reading too, since some tests go back and read through the same object what they
    // have just written.
    EXPECT_EQ(file->Open(GENERIC_READ | GENERIC_WRITE), noErr);
    file->SetBufferSize(bufferSize);
    return file;
  }

  // Every line up to the end of the text, as ReadLine returns them.
  static std::vector<std::string> ReadAllLines(CTextFile* file, std::uint8_t delimiter, int maximum) {
    std::vector<std::string> lines;
    std::vector<char> buffer(std::size_t(maximum) + 1);
    for (;;) {
      std::uint32_t mark = 0, length = 0;
      file->GetMark(&mark);
      file->GetEOF(&length);
      if (mark >= length) break;
      std::int32_t n = file->ReadLine(buffer.data(), maximum, delimiter);
      // ReadLine returns error codes through its count, and they are negative, so they must be
      // caught before n is used as a size.
      if (n < 0) {
        ADD_FAILURE() << "read error " << n;
        break;
      }
      std::uint32_t after = 0;
      file->GetMark(&after);
      // A read that neither fails nor moves the mark would repeat for ever; it is reported as a
      // failure instead, and the lines found so far are returned.
      if (after == mark) {
        ADD_FAILURE() << "no progress at " << mark;
        break;
      }
      lines.emplace_back(buffer.data(), std::size_t(n));
    }
    return lines;
  }

  std::string mFolder = MakeScratchFolder();
  int mCount = 0;
};

struct ReadCase {
  const char* name;
  std::string text;
  std::uint8_t delimiter;
  // The line's end byte counts towards the maximum. With 4, "abc\n" fits in one read, while
  // "abcd\n" comes back as "abcd" and then "\n".
  int maximum;
  // Joined together, these need not give the text again: byte-order marks are left out, and so are
  // LFs that follow a CR or stand under another delimiter.
  std::vector<std::string> lines;
  // The value of the file's lineEndKind once the whole text has been read. The table expects 0
  // except in the two cases where a '\r' delimiter runs over text with LFs, which expect 3.
  std::int16_t lineEndKind;
};

std::string Repeat(const std::string& piece, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += piece;
  return result;
}

// UTF-8 of 2, 3 and 4 bytes, so that buffers of 3 and 8 bytes split every kind.
const std::string kUTF8Line = Repeat("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 7);
// 10000 bytes: more than the largest buffer in kStores, and within the maximum of 20000 that its
// case passes, so the line must come back in one piece.
const std::string kLongLine = Repeat("0123456789", 1000);

// Built once, on the first call, and shared by the later ones; the reference stays valid until the
// program ends.
const std::vector<ReadCase>& ReadCases() {
  static const std::vector<ReadCase> cases = {
      {"CR, any end", "a\rb\rc", kAnyLineEnd, 100, {"a\r", "b\r", "c"}, 0},
      {"LF, any end", "a\nb\n", kAnyLineEnd, 100, {"a\n", "b\n"}, 0},
      {"CR LF, any end: the LF is consumed, not stored", "ab\r\ncd", kAnyLineEnd, 100, {"ab\r", "cd"}, 0},
      {"mixed, any end", "a\r\nb\nc\rd\r\n", kAnyLineEnd, 100, {"a\r", "b\n", "c\r", "d\r"}, 0},
      {"CR then CR is two lines", "a\r\rb", kAnyLineEnd, 100, {"a\r", "\r", "b"}, 0},
      {"last line without an end", "x\ny", kAnyLineEnd, 100, {"x\n", "y"}, 0},
      {"empty lines", "\n\r\n\r\n", kAnyLineEnd, 100, {"\n", "\r", "\r"}, 0},
      {"CR delimiter over LF ends: text to the maximum, no LF", "ab\ncd\n", '\r', 100, {"abcd"}, 3},
      // Each LF is dropped at the start of the next read, so the last one reads as "".
      {"CR delimiter over CR LF drops the LF", "ab\r\ncd\r\n", '\r', 100, {"ab\r", "cd\r", ""}, 3},
      {"CR delimiter over CR ends", "ab\rcd\r", '\r', 100, {"ab\r", "cd\r"}, 0},
      {"LF delimiter keeps CR LF", "ab\r\ncd\r\n", '\n', 100, {"ab\r\n", "cd\r\n"}, 0},
      {"other delimiter drops LF", "a,b\n,c", ',', 100, {"a,", "b,", "c"}, 0},
      {"byte-order mark dropped", "\xEF\xBB\xBFhello\nworld", kAnyLineEnd, 100, {"hello\n", "world"}, 0},
      {"byte-order mark only at a line start", "ab\xEF\xBB\xBF\n", kAnyLineEnd, 100, {"ab\xEF\xBB\xBF\n"}, 0},
      {"two byte-order marks both dropped", "\xEF\xBB\xBF\xEF\xBB\xBF" "ab\nc", '\n', 100, {"ab\n", "c"}, 0},
      {"a line starting 0xEF that is no mark", "\xEF\xBBx\n\xEFyz\n", '\n', 100, {"\xEF\xBBx\n", "\xEFyz\n"}, 0},
      {"byte-order mark on a later line", "a\r\n\xEF\xBB\xBF" "b\r\n", kAnyLineEnd, 100, {"a\r", "b\r"}, 0},
      {"maximum splits a line at its end byte", "abcd\nef", '\n', 4, {"abcd", "\n", "ef"}, 0},
      {"a line's end byte as the maximum's last", "abc\nde\n", '\n', 4, {"abc\n", "de\n"}, 0},
      {"empty lines under each delimiter", "\r\r,,", '\r', 100, {"\r", "\r", ",,"}, 0},
      {"an empty line under another delimiter", ",a,", ',', 100, {",", "a,"}, 0},
      {"0xEF ending a line under that delimiter", "ab\xEF\xEF" "c", 0xEF, 100, {"ab\xEF", "\xEF", "c"}, 0},
      {"maximum splits a line", "abcdef\n", kAnyLineEnd, 4, {"abcd", "ef\n"}, 0},
      {"line longer than every buffer", kLongLine + "\r\nz", kAnyLineEnd, 20000, {kLongLine + "\r", "z"}, 0},
      {"UTF-8 across buffer boundaries", kUTF8Line + "\n" + kUTF8Line, kAnyLineEnd, 1000,
       {kUTF8Line + "\n", kUTF8Line}, 0},
  };
  return cases;
}

// Both ways: the runs of ordinary bytes copied from the read buffer at once, and every byte
// taken alone.
TEST_F(TextFileTest, ReadLineFollowsTheLineEndTableInEveryStore) {
  for (bool runs : {true, false}) {
    StTextLineRuns way(runs);
    for (const ReadCase& c : ReadCases()) {
      for (int store : kStores) {
        SCOPED_TRACE(std::string(c.name) + " / " + StoreName(store) + (runs ? " / runs" : " / bytes"));
        // Each combination gets a new reader, since the position and lineEndKind belong to the
        // file object and would carry over from the case before.
        FileGuard guard{OpenReader(store, c.text)};
        EXPECT_EQ(ReadAllLines(guard.file, c.delimiter, c.maximum), c.lines);
        EXPECT_EQ(guard.file->lineEndKind, c.lineEndKind);
      }
    }
  }
}

TEST_F(TextFileTest, MarkupModeSkipsIndentAndSplitsBeforeTags) {
  for (int store : kStores) {
    SCOPED_TRACE(StoreName(store));
    // The two leading blanks are skipped, and "<a>" ends where the '<' of "<b>" begins. "<b>"
    // keeps its line end, the tab and blank after it are skipped, and "text" stays with "<c>"
    // because only the next '<' starts a new line.
    FileGuard guard{OpenReader(store, "  <a><b>\n\t <c>text</c>")};
    guard.file->markupMode = true;
    EXPECT_EQ(ReadAllLines(guard.file, kAnyLineEnd, 100),
              (std::vector<std::string>{"<a>", "<b>\n", "<c>text", "</c>"}));
  }
}

TEST_F(TextFileTest, LFToCrTurnsEveryLFIntoCR) {
  for (int store : kStores) {
    SCOPED_TRACE(StoreName(store));
    FileGuard guard{OpenReader(store, "ab\ncd\n")};
    // Without this switch the same text under the same delimiter reads as one line, "abcd", with
    // lineEndKind 3, as the table above shows. With it, each LF counts as the CR that ends the
    // line.
    guard.file->lfToCr = true;
    EXPECT_EQ(ReadAllLines(guard.file, '\r', 100), (std::vector<std::string>{"ab\r", "cd\r"}));
    EXPECT_EQ(guard.file->lineEndKind, 0);
  }
}

TEST_F(TextFileTest, ReadPreviousLineStepsBackwards) {
  for (int store : kStores) {
    SCOPED_TRACE(StoreName(store));
    const std::string text = "first\nsecond\n\nlast\n";
    FileGuard guard{OpenReader(store, text)};
    CTextFile* file = guard.file;
    ASSERT_EQ(file->SetMark(std::int64_t(text.size()), kMarkFromStart), noErr);
    std::vector<std::string> lines;
    char buffer[100];
    // Starts at a value other than 0, so that the check for 0 after the loop can pass only if the
    // calls stored the line's start here.
    std::uint32_t start = 1;
    for (int i = 0; i < 4; ++i) {
      std::int32_t n = file->ReadPreviousLine(buffer, 100, '\n', &start);
      ASSERT_GE(n, 0);
      lines.emplace_back(buffer, std::size_t(n));
      // The call leaves the mark after the line it returned, so the mark has to be moved to that
      // line's start before the next step back. The starts here run from 19 to 14, 13, 6 and 0.
      ASSERT_EQ(file->SetMark(start, kMarkFromStart), noErr);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"last\n", "\n", "second\n", "first\n"}));
    EXPECT_EQ(start, 0u);
    // At position 0 or 1 the first line is read.
    for (std::int64_t at : {0, 1}) {
      ASSERT_EQ(file->SetMark(at, kMarkFromStart), noErr);
      std::int32_t n = file->ReadPreviousLine(buffer, 100, '\n', &start);
      // An error code is negative and would turn into a huge size in the string's constructor; max
      // makes it an empty string, and the comparison fails cleanly.
      EXPECT_EQ(std::string(buffer, std::size_t(std::max(n, 0))), "first\n");
      EXPECT_EQ(start, 0u);
      std::uint32_t mark = 0;
      file->GetMark(&mark);
      // The six bytes of "first\n" have been passed, so a plain ReadLine would go on with
      // "second".
      EXPECT_EQ(mark, 6u);
    }
  }
}

struct WriteCase {
  const char* name;
  std::uint8_t delimiter;
  bool lfLineEnds;
  bool crlfLineEnds;
  std::string unbuffered;  // what a file without a buffer holds after WriteLine("x")
  std::string buffered;    // with a buffer, and in memory
};

TEST_F(TextFileTest, WriteLineFollowsTheLineEndTable) {
  // The switches act on the plain '\r' delimiter alone, and lfLineEnds wins when both are set. The
  // named codes, '\n' and other bytes are written as given. Only the first row tells the stores
  // apart: with no switch set, '\r' stays a bare CR without a buffer but becomes CR LF with one
  // and in memory.
  const WriteCase cases[] = {
      {"CR, no switch", '\r', false, false, "x\r", "x\r\n"},
      {"CR, crlfLineEnds", '\r', false, true, "x\r\n", "x\r\n"},
      {"CR, lfLineEnds", '\r', true, false, "x\n", "x\n"},
      {"CR, both switches", '\r', true, true, "x\n", "x\n"},
      {"CR LF code", kLineEndCRLF, false, false, "x\r\n", "x\r\n"},
      {"CR-only code under crlfLineEnds", kLineEndCROnly, true, true, "x\r", "x\r"},
      {"no line end", kLineEndNone, false, true, "x", "x"},
      {"LF", '\n', false, true, "x\n", "x\n"},
      {"other byte", ';', false, true, "x;", "x;"},
  };
  for (const WriteCase& c : cases) {
    for (int store : {0, 64, kInMemory}) {
      SCOPED_TRACE(std::string(c.name) + " / " + StoreName(store));
      std::string expected = store == 0 ? c.unbuffered : c.buffered;
      std::string name = "write-" + std::to_string(++mCount) + ".txt";
      CTextFile* file = nullptr;
      if (store == kInMemory) {
        auto* memory = new CMemTextFile;
        memory->SetHandle(NewHandle(0));
        file = memory;
      } else {
        file = OpenWriter(name, store);
      }
      FileGuard guard{file};
      file->lfLineEnds = c.lfLineEnds;
      file->crlfLineEnds = c.crlfLineEnds;
      // The length -1 stands for the whole C string.
      ASSERT_EQ(file->WriteLine("x", -1, c.delimiter), noErr);
      if (store == kInMemory) {
        std::string text;
        file->ReadAllToString(text);
        EXPECT_EQ(text, expected);
      } else {
        // With a buffer the line may still be waiting in memory; closing writes it out before the
        // file is read from disk.
        ASSERT_EQ(file->Close(), noErr);
        EXPECT_EQ(ReadTextFile(PathFor(name)), expected);
      }
    }
  }
}

TEST_F(TextFileTest, BufferedWritesKeepOrderAcrossDirectWrites) {
  // With 8 bytes of buffer, "ab\r\n" waits as 4 bytes. The 20-byte line cannot fit, so the waiting
  // bytes must reach the file before it, or the two would change places. The same happens when
  // "zz" waits and ten digits follow.
  FileGuard guard{OpenWriter("order.txt", 8)};
  CTextFile* file = guard.file;
  const std::string longText(20, 'L');
  ASSERT_EQ(file->WriteLine("ab", 2, '\r'), noErr);               // buffered: ab CR LF
  ASSERT_EQ(file->WriteLine(longText.c_str(), -1, '\r'), noErr);  // too long: direct, CR only
  ASSERT_EQ(file->WriteSome("zz", 2), noErr);
  ASSERT_EQ(file->WriteSome("0123456789", 10), noErr);  // larger than the buffer
  ASSERT_EQ(file->WriteSome("!", 1), noErr);
  std::uint32_t mark = 0;
  file->GetMark(&mark);
  const std::string expected = "ab\r\n" + longText + "\rzz0123456789!";
  // The mark counts waiting output as well: 4 + 21 + 2 + 10 + 1 = 38. The length on disk is at
  // most 37 here, because "!" is still in the buffer.
  EXPECT_EQ(mark, expected.size());
  std::uint32_t length = 0;
  file->GetEOF(&length);
  EXPECT_LT(length, expected.size());  // waiting output is not counted
  ASSERT_EQ(file->Close(), noErr);
  EXPECT_EQ(ReadTextFile(PathFor("order.txt")), expected);
}

TEST_F(TextFileTest, LinesRoundTripThroughSmallBuffers) {
  // A mix of line ends results from these: the lines that fit the 16-byte buffer are written with
  // CR LF, the two long ones with a bare CR.
  std::vector<std::string> lines = {"", "short", kLongLine, kUTF8Line, "tab\there"};
  FileGuard writer{OpenWriter("round.txt", 16)};
  for (const std::string& line : lines) ASSERT_EQ(writer.file->WriteLine(line.c_str(), -1, '\r'), noErr);
  ASSERT_EQ(writer.file->Close(), noErr);

  FileGuard reader{NewTextFile(PathFor("round.txt"))};
  ASSERT_EQ(reader.file->Open(GENERIC_READ), noErr);
  reader.file->SetBufferSize(5);
  // Any line end reads back as a single '\r', whichever form was written. The LF of the last CR LF
  // is consumed along with its line, so no empty line follows it.
  std::vector<std::string> read = ReadAllLines(reader.file, kAnyLineEnd, 20000);
  // Stops the test on a mismatch, because the loop below indexes both vectors by the same number.
  ASSERT_EQ(read.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(read[i], lines[i] + "\r");
}

TEST_F(TextFileTest, ReadsAndWritesMixOnOneBufferedFile) {
  FileGuard guard{OpenWriter("mixed.txt", 4)};
  CTextFile* file = guard.file;
  ASSERT_EQ(file->WriteLine("hello", -1, '\n'), noErr);
  ASSERT_EQ(file->SetMark(0, kMarkFromStart), noErr);
  char buffer[16];
  ASSERT_EQ(file->ReadLine(buffer, 16, kAnyLineEnd), 6);
  EXPECT_EQ(std::string(buffer, 6), "hello\n");
  // A write after reads lands at the mark, not where the last refill left the file.
  ASSERT_EQ(file->SetMark(2, kMarkFromStart), noErr);
  ASSERT_EQ(file->ReadSome(buffer, 1), noErr);
  // The mark is 3 after the one-byte read, although the refill may have read further ahead in the
  // file. "XY" must replace "lo" at 3 and 4, which turns "hello\n" into "helXY\n".
  ASSERT_EQ(file->WriteSome("XY", 2), noErr);
  // The end is found with the waiting output written.
  ASSERT_EQ(file->SetMark(0, kMarkFromEnd), noErr);
  // Goes to position 6. "XY" lies inside the old text and does not lengthen it.
  ASSERT_EQ(file->WriteSome("!", 1), noErr);
  ASSERT_EQ(file->Close(), noErr);
  EXPECT_EQ(ReadTextFile(PathFor("mixed.txt")), "helXY\n!");
}

TEST_F(TextFileTest, DroppingTheBufferKeepsOutputAndPosition) {
  FileGuard writer{OpenWriter("drop.txt", 64)};
  ASSERT_EQ(writer.file->WriteLine("first", -1, '\r'), noErr);
  // Removing the buffer has to write out the waiting "first\r\n". The next line then follows the
  // unbuffered rule, so it ends in a bare CR.
  writer.file->SetBufferSize(0);
  ASSERT_EQ(writer.file->WriteLine("second", -1, '\r'), noErr);
  ASSERT_EQ(writer.file->Close(), noErr);
  EXPECT_EQ(ReadTextFile(PathFor("drop.txt")), "first\r\nsecond\r");

  FileGuard reader{OpenReader(4, "abcdefgh")};
  char buffer[4] = {};
  ASSERT_EQ(reader.file->ReadSome(buffer, 2), noErr);
  // The buffer has read ahead to 4 while only "ab" has been handed out. The file has to go back to
  // 2 when the buffer goes, or the next read would give "efg" instead of "cde".
  reader.file->SetBufferSize(0);
  ASSERT_EQ(reader.file->ReadSome(buffer, 3), noErr);
  EXPECT_EQ(std::string(buffer, 3), "cde");
}

TEST_F(TextFileTest, BufferedReadStopsAtTheEnd) {
  FileGuard guard{OpenReader(4, "abcdef")};
  char buffer[10] = {};
  ASSERT_EQ(guard.file->SetMark(4, kMarkFromStart), noErr);
  // A short read reports eofErr but still delivers what there was. ReadSome returns no count, so
  // the caller learns from the mark, which moved from 4 to 6, that two bytes are valid.
  EXPECT_EQ(guard.file->ReadSome(buffer, 10), eofErr);
  EXPECT_EQ(std::string(buffer, 2), "ef");
  std::uint32_t mark = 0;
  guard.file->GetMark(&mark);
  EXPECT_EQ(mark, 6u);
  EXPECT_EQ(guard.file->ReadSome(buffer, 1), eofErr);
}

TEST_F(TextFileTest, ReadOnlyOpenKeepsTheLengthItFound) {
  std::string path = PathFor("grow.txt");
  WriteTextFile(path, "one\n");
  FileGuard guard{NewTextFile(path)};
  ASSERT_EQ(guard.file->Open(GENERIC_READ), noErr);
  WriteTextFile(path, "one\ntwo\n");  // grows behind the reader's back
  // ReadAllLines stops at the length GetEOF gives, which for this open reader is still the 4 bytes
  // found when it was opened.
  EXPECT_EQ(ReadAllLines(guard.file, kAnyLineEnd, 100), std::vector<std::string>{"one\n"});
  ASSERT_EQ(guard.file->Close(), noErr);
  std::uint32_t length = 0;
  ASSERT_EQ(guard.file->GetEOF(&length), noErr);  // closed: from the path
  EXPECT_EQ(length, 8u);
}

TEST_F(TextFileTest, CloseAndDisposeWriteWaitingOutput) {
  FileGuard guard{OpenWriter("close.txt", 4096)};
  ASSERT_EQ(guard.file->PrintLine("%d items, %s", 3, "ok"), noErr);
  // The 13 bytes are far fewer than the buffer holds, so nothing has reached the disk until Flush.
  EXPECT_EQ(ReadTextFile(PathFor("close.txt")), "");
  ASSERT_EQ(guard.file->Flush(), noErr);
  EXPECT_EQ(ReadTextFile(PathFor("close.txt")), "3 items, ok\r\n");
  ASSERT_EQ(guard.file->WriteLine("tail", -1, kLineEndNone), noErr);
  guard.file->Dispose();
  // Cleared so that the guard does not dispose the same file a second time.
  guard.file = nullptr;
  EXPECT_EQ(ReadTextFile(PathFor("close.txt")), "3 items, ok\r\ntail");
}

TEST_F(TextFileTest, FailedCloseWriteKeepsTheFileOpenOnce) {
  FileGuard guard{OpenWriter("full.txt", 4096)};
  ASSERT_EQ(guard.file->WriteLine("lost", -1, '\r'), noErr);
  // Set only after WriteLine has put its text in the buffer, so the failure appears in the write
  // that Close makes, as dskFulErr.
  gFileFaults.writeErrno = ENOSPC;
  EXPECT_EQ(guard.file->Close(), dskFulErr);
  EXPECT_TRUE(guard.file->IsOpen());
  ResetFileFaults();
  EXPECT_EQ(guard.file->Close(), noErr);  // closes without writing again
  EXPECT_FALSE(guard.file->IsOpen());
  // The file is empty although writing worked again by the second Close: the waiting line was
  // dropped. A caller that needs the text after a failed Close must still have it elsewhere.
  EXPECT_EQ(ReadTextFile(PathFor("full.txt")), "");
}

TEST_F(TextFileTest, ReadErrorsComeBackAsNegativeCounts) {
  // Covers a read straight from the file and one that fails while the buffer is being filled.
  for (int store : {0, 8}) {
    SCOPED_TRACE(StoreName(store));
    FileGuard guard{OpenReader(store, "abc\ndef\n")};
    gFileFaults.readErrno = EIO;
    char buffer[16];
    EXPECT_EQ(guard.file->ReadLine(buffer, 16, kAnyLineEnd), ioErr);
    ResetFileFaults();
  }
}

TEST_F(TextFileTest, GetContentsReadsTheWholeFile) {
  std::string path = PathFor("contents.txt");
  WriteTextFile(path, std::string("a\0b\nc", 5));
  FileGuard closed{NewTextFile(path)};
  Handle contents = closed.file->GetContents();
  ASSERT_NE(contents, nullptr);
  EXPECT_EQ(std::string(*contents, GetHandleSize(contents)), std::string("a\0b\nc", 5));
  // GetContents opens a closed file for its own use and leaves it closed again.
  EXPECT_FALSE(closed.file->IsOpen());
  // The handle belongs to the caller, who must dispose of it.
  DisposeHandle(contents);

  // An open writer's waiting output is part of the contents.
  FileGuard writer{OpenWriter("contents2.txt", 64)};
  ASSERT_EQ(writer.file->WriteLine("w", -1, '\r'), noErr);
  contents = writer.file->GetContents();
  ASSERT_NE(contents, nullptr);
  EXPECT_EQ(std::string(*contents, GetHandleSize(contents)), "w\r\n");
  DisposeHandle(contents);

  FileGuard missing{NewTextFile(PathFor("missing.txt"))};
  EXPECT_EQ(missing.file->GetContents(), nullptr);
}

TEST_F(TextFileTest, InvalidMarkModeIsABrokenInvariant) {
  FileGuard buffered{OpenReader(8, "abc")};
  // A mode outside the known ones does not come back as an error code; it ends in FatalExit. Both
  // files are tried, so the check must hold with a buffer and without one.
  EXPECT_THROW(buffered.file->SetMark(0, 3), FatalExit);
  FileGuard unbuffered{OpenReader(0, "abc")};
  EXPECT_THROW(unbuffered.file->SetMark(0, -1), FatalExit);
}

// A file larger than the read piece, read in pieces and as the buffer's size says: the same
// lines forwards and backwards across the pieces' bounds, the same bytes at marks set
// anywhere, and the same end.
TEST_F(TextFileTest, ReadingInPiecesGivesWhatTheBufferedReadGives) {
  std::string text;
  for (int i = 0; text.size() < 2 * kTextReadPiece + 5000; ++i) {
    // 37 and 300 have no common factor, so the lengths run through every value from 0 to 299 and
    // the line ends fall at shifting distances from the piece bounds. Every fifth line ends in CR
    // LF. All lines stay well below the maximum of 1000, so none is split.
    text += std::string(std::size_t(i * 37 % 300), char('a' + i % 26)) + (i % 5 == 0 ? "\r\n" : "\n");
  }
  struct Reading {
    std::vector<std::string> lines, previous;
    std::string atMarks;
    std::int32_t atEnd = 0;
  };
  std::vector<Reading> readings;
  for (bool pieces : {false, true}) {
    SCOPED_TRACE(pieces ? "in pieces" : "as the buffer's size");
    mPieces = pieces;
    FileGuard guard{OpenReader(8192, text)};
    CTextFile* file = guard.file;
    Reading reading;
    reading.lines = ReadAllLines(file, kAnyLineEnd, 1000);
    // Begins at the end of the text; each call stores the start of the line it found, and the walk
    // continues from there until it reaches 0 or has taken 3000 steps.
    std::uint32_t start = std::uint32_t(text.size());
    char line[1000];
    for (int i = 0; i < 3000 && start > 0; ++i) {
      ASSERT_EQ(file->SetMark(start, kMarkFromStart), noErr);
      const std::int32_t n = file->ReadPreviousLine(line, 1000, '\n', &start);
      ASSERT_GE(n, 0);
      reading.previous.emplace_back(line, std::size_t(n));
    }
    // The first mark puts 3 of the 8 bytes before a piece bound and 5 after it; the third puts one
    // before the next bound. The jumps go backwards as well as forwards, so bytes left from an
    // earlier piece must not be returned for a new position.
    for (std::uint32_t at : {kTextReadPiece - 3, 5u, 2 * kTextReadPiece - 1, kTextReadPiece + 7000}) {
      ASSERT_EQ(file->SetMark(at, kMarkFromStart), noErr);
      // The ninth byte stays zero and ends the string for the append below.
      char bytes[9] = {};
      ASSERT_EQ(file->ReadSome(bytes, 8), noErr);
      reading.atMarks += bytes;
    }
    ASSERT_EQ(file->SetMark(-4, kMarkFromEnd), noErr);
    char tail[8];
    reading.atEnd = std::int32_t(file->ReadSome(tail, 8));
    readings.push_back(reading);
  }
  EXPECT_EQ(readings[0].lines.size(), readings[1].lines.size());
  // Compared inside EXPECT_TRUE, so a mismatch does not print the lines themselves.
  EXPECT_TRUE(readings[0].lines == readings[1].lines);
  EXPECT_TRUE(readings[0].previous == readings[1].previous);
  EXPECT_EQ(readings[0].atMarks, readings[1].atMarks);
  // Checks against the text itself, since the comparisons between the two readings would miss a
  // mistake common to both.
  EXPECT_EQ(readings[1].atMarks.substr(0, 8), text.substr(kTextReadPiece - 3, 8));
  EXPECT_EQ(readings[0].atEnd, eofErr);
  EXPECT_EQ(readings[1].atEnd, eofErr);
}

// A file read whole, closed and opened again to be rewritten whole (as an export turns its
// XML into JSON): the new text, shorter than the buffer the read left, is what the file
// holds, with the length set while it still waited in the buffer.
TEST_F(TextFileTest, AFileReadThenRewrittenWholeHoldsTheNewText) {
  const std::string old(20000, 'x'), json = "{ \"new\": 1 }";
  for (bool pieces : {false, true}) {
    SCOPED_TRACE(pieces ? "in pieces" : "as the buffer's size");
    mPieces = pieces;
    FileGuard guard{OpenReader(8192, old)};
    CTextFile* file = guard.file;
    std::string text;
    ASSERT_EQ(file->ReadAllToString(text), noErr);
    EXPECT_EQ(text, old);
    ASSERT_EQ(file->Close(), noErr);
    ASSERT_EQ(file->Open(GENERIC_READ | GENERIC_WRITE), noErr);
    // Replaces the whole contents: the file must end after the 12 new bytes. If the length were
    // not set, 19988 of the old 'x' would remain behind them.
    ASSERT_EQ(file->WriteAllFromString(json), noErr);
    std::uint32_t mark = 0;
    ASSERT_EQ(file->GetMark(&mark), noErr);
    EXPECT_EQ(mark, json.size());
    ASSERT_EQ(file->Close(), noErr);
    EXPECT_EQ(ReadTextFile(file->GetPath()), json);
  }
}

TEST_F(TextFileTest, CloneGetsItsOwnEmptyBuffer) {
  FileGuard original{OpenWriter("clone.txt", 64)};
  ASSERT_EQ(original.file->WriteLine("once", -1, '\r'), noErr);
  FileGuard copy{static_cast<CTextFile*>(original.file->Clone())};
  // Had the clone taken over the waiting "once\r\n", this Close would write it and the original's
  // would write it again. The original closes second and still writes its line, so closing the
  // copy does not close the file under it.
  ASSERT_EQ(copy.file->Close(), noErr);  // has no waiting output of its own
  ASSERT_EQ(original.file->Close(), noErr);
  EXPECT_EQ(ReadTextFile(PathFor("clone.txt")), "once\r\n");
}

}  // namespace
