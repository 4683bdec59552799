/*
 * Tests the encodings, case changes, link opening and strftime guard, mostly through tables of
 * input and expected bytes. PStr turns a string into a Str255 for the in-place functions, and
 * ErrorLog catches logged errors by swapping the global message callback for the length of a test.
 * The code-page tables are compared with the iconv tool, and those tests are skipped where it is
 * missing. The link tests put a script of their own in place of xdg-open and read back what it was
 * given.
 */
#include "foundation/encodings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/run_tool.h"
#include "foundation/encodings_strftime.h"
#include "foundation/log.h"
#include "foundation/memory.h"

namespace {

// A Str255 holding bytes (at most 255).
struct PStr {
  // Writes no terminator and leaves the rest of the array unset, so Text goes by the length byte.
  explicit PStr(const std::string& text) {
    bytes[0] = static_cast<unsigned char>(text.size());
    std::memcpy(bytes + 1, text.data(), text.size());
  }
  std::string Text() const { return std::string(reinterpret_cast<const char*>(bytes + 1), bytes[0]); }
  Str255 bytes;
};

// Collects the "[ERROR]" lines logged while it lives.
class ErrorLog {
 public:
  // The previous callback is kept and put back by the destructor. Lines start empty for each
  // ErrorLog, so counts in one test do not include errors from an earlier one.
  ErrorLog() : mPrevious(MessageCallback) {
    sLines.clear();
    MessageCallback = [](bool isError, const char* text) {
      if (isError) sLines.push_back(text);
    };
  }
  ~ErrorLog() { MessageCallback = mPrevious; }
  const std::vector<std::string>& Lines() const { return sLines; }

 private:
  // Static because the callback is a plain function pointer and its lambda can capture nothing.
  // All ErrorLog objects therefore share one list, and a second one alive at the same time would
  // clear the first one's lines.
  static inline std::vector<std::string> sLines;
  MessageCallbackProc mPrevious;
};

std::string Utf8Of(const std::u16string& wide) { return WideToUTF8(wide.data(), wide.size()); }

// The UTF-16 code units that iconv gives for each byte of input (all in the BMP).
std::u16string IconvToUTF16(const char* encoding, const std::string& input) {
  // UTF-16BE fixes the byte order, so the loop below can join high and low byte the same way on
  // any host.
  std::optional<std::string> output =
      RunOracle({"iconv", "-f", encoding, "-t", "UTF-16BE", WriteOracleInput("iconv-input", input)});
  // A failed run gives an empty string, which the callers catch by asserting the expected size
  // before they index into it.
  if (!output) return {};
  std::u16string units;
  for (std::size_t i = 0; i + 1 < output->size(); i += 2)
    units += static_cast<char16_t>((std::uint8_t((*output)[i]) << 8) | std::uint8_t((*output)[i + 1]));
  return units;
}

// --- UTF-8 checks and cuts ---------------------------------------------------------------

TEST(UTF8Test, Validity) {
  // Covers each way to fail: a lead without its continuation byte, a sequence cut off by the end
  // of the range, a continuation byte standing alone, and F8, which cannot lead.
  struct Case {
    std::string bytes;
    bool valid;
  } cases[] = {
      {"", true},           {"plain", true},          {"\xc3\x28", false},    {"\xe2\x82\xac", true},
      {"\xe2\x82", false},  {"\xf0\x9f\x98\x80", true}, {"\x80", false},     {"\xf8\x88\x80\x80\x80", false},
      {"a\xc3", false},     {"\xc0\x80", true},  // overlong forms are not tested
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidUTF8(c.bytes.data(), c.bytes.size()), c.valid) << c.bytes;
}

TEST(UTF8Test, TrimPartialDropsAnIncompleteLastCharacter) {
  struct Case {
    std::string text;
    std::string trimmed;
  } cases[] = {
      {"ab\xe2\x82", "ab"},
      {"ab\xe2\x82\xac", "ab\xe2\x82\xac"},
      {"ab\xf0\x9f\x98", "ab"},
      {"ab\xc3", "ab"},
      {"a\xc3\xa9", "a\xc3\xa9"},
      {"\xe2\x82", ""},  // an incomplete character is dropped at the very start too
      {"", ""},
  };
  for (const Case& c : cases) {
    // Built from raw bytes, so the Str255 can end in the middle of a character.
    PStr text(c.text);
    TrimPartialUTF8(text.bytes);
    EXPECT_EQ(text.Text(), c.trimmed);
  }
}

TEST(UTF8Test, RepairReplacesBadBytesAndNonCharacters) {
  struct Case {
    std::string bytes;
    std::string repaired;
  } cases[] = {
      {"\x41\xc3\x28", "\x41?\x28"},
      {"a\xef\xbf\xbf" "b", "a\xe2\x81\x82" "b"},
      {"\xe2\x82\xac\xc3\xa9", "\xe2\x82\xac\xc3\xa9"},
      {"x\xf0\x9f", "x??"},
      {"\x80\xff", "??"},
  };
  for (const Case& c : cases) {
    std::string bytes = c.bytes;
    RepairUTF8(bytes.data(), bytes.size());
    // In "x" F0 9F each of the two bad bytes becomes its own '?', as 9F cannot lead either. The
    // byte count never changes.
    EXPECT_EQ(bytes, c.repaired);
    EXPECT_TRUE(IsValidUTF8(bytes.data(), bytes.size()));
  }
}

TEST(UTF8Test, SkipCountsCharactersAndStopsAtTheTerminator) {
  ErrorLog log;
  const char* abc = "abc";
  EXPECT_EQ(UTF8Skip(abc, 2), abc + 2);
  // The text has characters of 2, 3 and 1 bytes: two of them end at offset 5, and asking for nine
  // stops at the terminator, offset 6.
  const char* accented = "\xc3\xa9\xe2\x82\xac" "x";
  EXPECT_EQ(UTF8Skip(accented, 2), accented + 5);
  EXPECT_EQ(UTF8Skip(accented, 9), accented + 6);
  const char* cut = "a\xe2\x82";  // a sequence cut short by the terminator
  // The cut sequence counts as one character, and the step through it ends at the terminator
  // instead of running past it.
  EXPECT_EQ(UTF8Skip(cut, 5), cut + 3);
  EXPECT_TRUE(log.Lines().empty());
  const char* stray = "\x80" "ab";
  EXPECT_EQ(UTF8Skip(stray, 1), stray + 2);  // the stray byte is stepped over, not counted
  ASSERT_EQ(log.Lines().size(), 1u);
  // The callback receives the text without the "[ERROR]" mark, which arrives as isError.
  EXPECT_EQ(log.Lines()[0], "bad utf8");
}

TEST(UTF8Test, LastChars) {
  const char* text = "a \xc3\xa9";
  struct Case {
    std::size_t n;
    // The last character starts at offset 2 because it has two bytes; n = 4 equals the byte count
    // and so gives the start of the text.
    std::size_t offset;
  } cases[] = {{0, 4}, {1, 2}, {2, 1}, {3, 0}, {4, 0}, {9, 0}};
  for (const Case& c : cases) EXPECT_EQ(UTF8LastChars(text, 4, c.n), text + c.offset) << c.n;
}

TEST(UTF8Test, IsASCIIClipsToTheEnclosingBuffer) {
  // High bytes at both ends with "abc" between them, so the answer shows exactly which end was
  // clipped.
  const char buffer[] = "\xe9" "abc\xe9";
  EXPECT_TRUE(IsASCII(buffer + 1, 3));
  EXPECT_FALSE(IsASCII(buffer, 4));
  EXPECT_TRUE(IsASCII(buffer, 0));
  EXPECT_TRUE(IsASCII(buffer, 4, buffer + 1, 3));   // clipped at the start
  // The range claims 10 bytes, far past the array; clipping to the first 4 bytes of the buffer
  // leaves "abc". With 5 bytes, below, the last E9 comes into view.
  EXPECT_TRUE(IsASCII(buffer + 1, 10, buffer, 4));  // clipped at the end
  EXPECT_FALSE(IsASCII(buffer + 1, 10, buffer, 5));
}

// A high byte found at every place of texts across several words of eight bytes.
TEST(UTF8Test, IsASCIIFindsAHighByteAnywhere) {
  // Up to 27 bytes gives three full words and each tail length from 0 to 7, so both the word loop
  // and the tail read are tried at every offset.
  for (std::size_t length = 1; length <= 27; ++length) {
    std::string text(length, 'a');
    EXPECT_TRUE(IsASCII(text.data(), length));
    for (std::size_t at = 0; at < length; ++at) {
      text[at] = '\x80';
      EXPECT_FALSE(IsASCII(text.data(), length)) << length << " " << at;
      // The high byte lies just past this shorter range, which proves that bytes beyond the count
      // do not affect the answer.
      EXPECT_TRUE(IsASCII(text.data(), at)) << length << " " << at;
      // 0x7F is the largest ASCII byte: the places already visited hold the value nearest to a
      // false alarm.
      text[at] = '\x7f';
    }
  }
}

// --- Code pages ------------------------------------------------------------------------------

TEST(CodePageTest, MacRomanMatchesIconvOutsideItsOwnMappings) {
  if (!HaveTool("iconv")) GTEST_SKIP() << "iconv is not installed";
  std::string high;
  // The counter is an int because an 8-bit one could never pass 0xFF and end the loop.
  for (int b = 0x80; b <= 0xFF; ++b) high += static_cast<char>(b);
  std::u16string expected = IconvToUTF16("MACINTOSH", high);
  // Stops the test before the fixed indexes below are used on a shorter string.
  ASSERT_EQ(expected.size(), 128u);
  // 0x85 and 0x92 read as in Windows-1252; iconv's table differs from the published
  // mapping at 0xC6 (U+0394 for U+2206) and 0xF0 (U+E01E for U+F8FF).
  expected[0x85 - 0x80] = 0x2026;
  expected[0x92 - 0x80] = 0x2019;
  expected[0xC6 - 0x80] = 0x2206;
  expected[0xF0 - 0x80] = 0xF8FF;
  for (int b = 0x80; b <= 0xFF; ++b) {
    char byte = static_cast<char>(b);
    // Converting one byte at a time lets a failure name the very byte whose table entry differs.
    EXPECT_EQ(MacRomanToUTF8(&byte, 1), Utf8Of(std::u16string(1, expected[b - 0x80]))) << std::hex << b;
  }
  EXPECT_EQ(MacRomanToUTF8("\xdb", 1), "\xe2\x82\xac");  // the euro sign
}

TEST(CodePageTest, Windows1252MatchesIconvAndRoundTrips) {
  if (!HaveTool("iconv")) GTEST_SKIP() << "iconv is not installed";
  const std::string undefined = "\x81\x8d\x8f\x90\x9d";  // iconv refuses these five
  // The bytes that iconv accepts, from 1 up; zero and the five undefined ones are covered by the
  // round trip below.
  std::string defined;
  for (int b = 1; b <= 0xFF; ++b)
    if (undefined.find(static_cast<char>(b)) == std::string::npos) defined += static_cast<char>(b);
  std::u16string expected = IconvToUTF16("CP1252", defined);
  ASSERT_EQ(expected.size(), defined.size());
  for (std::size_t i = 0; i < defined.size(); ++i)
    EXPECT_EQ(ANSIToUTF8(&defined[i], 1), Utf8Of(std::u16string(1, expected[i]))) << std::hex << int(defined[i] & 0xFF);

  // All 256 bytes must survive the way there and back. That holds for the undefined five because
  // each stands for the control character of its own number, and for zero because ANSIToUTF8,
  // unlike MacRomanToUTF8, keeps it.
  std::string every;
  for (int b = 0; b <= 0xFF; ++b) every += static_cast<char>(b);
  std::string utf8 = ANSIToUTF8(every.data(), every.size());
  EXPECT_TRUE(IsValidUTF8(utf8.data(), utf8.size()));
  EXPECT_EQ(UTF8ToANSI(utf8.data(), utf8.size()), every);
}

TEST(CodePageTest, MacRomanEdgeCases) {
  EXPECT_EQ(MacRomanToUTF8("\x8e\x20\xa5", 3), "\xc3\xa9\x20\xe2\x80\xa2");
  EXPECT_EQ(MacRomanToUTF8("\x85\x92", 2), "\xe2\x80\xa6\xe2\x80\x99");
  // The count is given as 3 because the literal holds a zero byte in its middle.
  EXPECT_EQ(MacRomanToUTF8("a\0b", 3), "ab");  // zero bytes are dropped
  EXPECT_EQ(MacRomanToUTF8("", 0), "");
}

TEST(CodePageTest, UTF8ToANSIReplacesWhatTheCodePageLacks) {
  struct Case {
    std::string utf8;
    std::string ansi;
  } cases[] = {
      {"\xc3\xa9\xe2\x82\xac" "A", "\xe9\x80" "A"},
      {"\xc4\x80\xf0\x9f\x98\x80", "??"},  // A with macron, an emoji
      {"a\xff" "b", "a?b"},                // each malformed byte becomes '?'
      {"\xe2\x82", "??"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UTF8ToANSI(c.utf8.data(), c.utf8.size()), c.ansi) << c.utf8;
    PStr text(c.utf8);
    // The same cases once more through the in-place form; its result must match the string form
    // since it can only shrink.
    PStrUTF8ToANSI(text.bytes);
    EXPECT_EQ(text.Text(), c.ansi);
  }
}

TEST(CodePageTest, ValidUTF8StaysAndOtherTextIsConverted) {
  std::string valid = "caf\xc3\xa9";
  EXPECT_EQ(EnsureUTF8String(valid.data(), valid.size()), valid);
  EXPECT_EQ(UTF8OrANSIString(valid.data(), valid.size()), valid);
  // The same invalid bytes go to both functions: one reads E9 as Windows-1252, the other treats it
  // as malformed.
  EXPECT_EQ(EnsureUTF8String("caf\xe9", 4), valid);
  EXPECT_EQ(UTF8OrANSIString("caf\xe9", 4), "caf?");
}

// --- The encoding guess and Str255 helpers -----------------------------------------------------

TEST(GuessTest, EnsureUTF8PicksMacRomanOrTheANSICodePage) {
  struct Case {
    std::string bytes;
    std::string utf8;
  } cases[] = {
      {"\x41\xa5\x42", "A\xe2\x80\xa2" "B"},   // has A5: Mac Roman bullet
      {"\x41\xe9\x42", "A\xc3\xa9" "B"},       // no marker byte: Windows-1252 e acute
      {"\xa0\xe9", "\xe2\x80\xa0\xc3\x88"},    // dagger and E grave in Mac Roman
      {"caf\xc3\xa9", "caf\xc3\xa9"},          // valid UTF-8 stays
  };
  for (const Case& c : cases) {
    // One marker byte decides for the whole text: E9 reads as e acute by itself but as E grave
    // when A0 stands beside it.
    EXPECT_EQ(GuessedEncodingToUTF8(c.bytes.data(), c.bytes.size()), c.utf8);
    PStr text(c.bytes);
    EnsureUTF8(text.bytes, sizeof text.bytes);
    EXPECT_EQ(text.Text(), c.utf8);
  }
}

TEST(GuessTest, ConvertedTextIsCutOnACharacterBoundary) {
  PStr small("\xe9\xe9\xe9");  // six bytes once converted
  // Size 4 leaves 3 bytes of text: one e acute takes 2, and the second would end at 4, so a byte
  // stays unused.
  EnsureUTF8(small.bytes, 4);
  EXPECT_EQ(small.Text(), "\xc3\xa9");

  PStr full(std::string(200, '\x80'));  // 200 euro signs: 600 bytes
  EnsureUTF8(full.bytes, sizeof full.bytes);
  // 255 is 85 euro signs of 3 bytes, so the cut lands on a boundary and the Str255 is completely
  // full.
  EXPECT_EQ(full.bytes[0], 255);
  EXPECT_TRUE(IsValidUTF8(full.bytes + 1, full.bytes[0]));

  PStr mac("ab\xa5\xa5");
  // Size 5 leaves 4 bytes; "ab" and one bullet would need 5, so both bullets go.
  PStrMacRomanToUTF8(mac.bytes, 5);
  EXPECT_EQ(mac.Text(), "ab");
  PStr ascii("plain");
  PStrMacRomanToUTF8(ascii.bytes, 3);  // nothing to convert: left alone
  EXPECT_EQ(ascii.Text(), "plain");
}

TEST(GuessTest, EnsureUTF8BufferCutsTo1020Bytes) {
  // Filled with 0x7F so that the checks below can tell bytes written from bytes left alone.
  std::vector<char> buffer(1100, '\x7f');
  std::string input = "a" + std::string(400, '\x80');  // 1,201 bytes once converted
  std::memcpy(buffer.data(), input.data(), input.size());
  std::int16_t length = static_cast<std::int16_t>(input.size());
  EnsureUTF8Buffer(buffer.data(), &length);
  // 1 + 339 * 3 = 1018, and one more sign would end at 1021, past the limit of 1020.
  EXPECT_EQ(length, 1018);  // 1 + 339 euro signs; the cut 340th is dropped
  EXPECT_EQ(buffer[1018], '\0');
  // The byte after the terminator still has its fill value: the rest of the converted text was not
  // copied.
  EXPECT_EQ(buffer[1019], '\x7f');
  EXPECT_TRUE(IsValidUTF8(buffer.data(), std::size_t(length)));

  std::string valid = "d\xc3\xa9j\xc3\xa0";
  // Copies the terminator too, because EnsureUTF8Buffer returns early for valid text and writes
  // none; the comparison below reads up to it.
  std::memcpy(buffer.data(), valid.c_str(), valid.size() + 1);
  length = static_cast<std::int16_t>(valid.size());
  EnsureUTF8Buffer(buffer.data(), &length);
  EXPECT_EQ(length, 6);
  EXPECT_EQ(std::string(buffer.data()), valid);
}

TEST(GuessTest, CopyAndFitToALimit) {
  const std::string euros = "\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac";
  Str255 destination;
  // The temporary PStr lives until the end of the full expression, so its bytes stay readable
  // during the call. Limit 8 has room for two signs of 3 bytes, not for a third.
  PStrCopyUTF8OrANSI(PStr(euros).bytes, destination, 8);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(destination + 1), destination[0]), euros.substr(0, 6));

  struct Case {
    std::string source;
    std::string fitted;
  } cases[] = {
      {euros, euros.substr(0, 9)},
      {"ab" + euros, "ab" + euros.substr(0, 6)},
      {std::string(12, '\xe9'), "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"},  // not UTF-8: redone until 4 bytes fit
      {"$", "$"},
      {"", ""},
  };
  for (const Case& c : cases) {
    // "ab" with four signs has 14 bytes: at 11 it is valid but still too long, at 10 and 9 the
    // broken sign turns it into longer ANSI text, and 8 is the first length that fits.
    PStrFitUTF8(PStr(c.source).bytes, destination);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(destination + 1), destination[0]), c.fitted) << c.source;
  }
}

// --- UTF-16 ----------------------------------------------------------------------------------

TEST(WideTest, ConversionsBothWays) {
  std::string text = "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80";
  std::u16string wide = UTF8ToWide(text.data(), text.size());
  // The four-byte character takes two units, so 10 bytes become 5 units.
  EXPECT_EQ(wide, (std::u16string{u'a', 0xE9, 0x20AC, 0xD83D, 0xDE00}));
  EXPECT_EQ(Utf8Of(wide), text);
  EXPECT_EQ(UTF8StringToWide(text), wide);
  EXPECT_EQ(UTF8ToWide("", 0), u"");
  // Malformed, overlong and surrogate sequences give one replacement per byte.
  EXPECT_EQ(UTF8ToWide("\xc0\x80", 2), (std::u16string{0xFFFD, 0xFFFD}));
  // ED A0 80 has the right shape for a three-byte sequence but stands for a surrogate, so the
  // decoder rejects it and each byte is replaced on its own.
  EXPECT_EQ(UTF8ToWide("\xed\xa0\x80", 3), (std::u16string{0xFFFD, 0xFFFD, 0xFFFD}));
  EXPECT_EQ(UTF8ToWide("x\xe2\x82", 3), (std::u16string{u'x', 0xFFFD, 0xFFFD}));
  // Unpaired surrogates become U+FFFD.
  std::u16string lone = {0xD83D, u'a', 0xDE00};
  // The first unit opens a pair that "a" does not complete, and the last closes one that was never
  // opened; "a" itself must not be swallowed.
  EXPECT_EQ(Utf8Of(lone), "\xef\xbf\xbd" "a\xef\xbf\xbd");
}

// --- Case ------------------------------------------------------------------------------------

TEST(CaseTest, PStrToUpper) {
  struct Case {
    std::string text;
    std::string upper;
  } cases[] = {
      {"caf\xc3\xa9 x1", "CAF\xc3\x89 X1"},
      {"\xc4\xb1", "I"},                // dotless i shrinks to one byte
      {"ok\xff", "OK\xff"},             // a malformed byte is kept
  };
  for (const Case& c : cases) {
    PStr text(c.text);
    // The changed length byte matters as much as the text: C4 B1 shrinks from 2 bytes to 1.
    PStrToUpper(text.bytes);
    EXPECT_EQ(text.Text(), c.upper);
  }
  std::string growing;  // U+0250 (2 bytes) upper-cases to U+2C6F (3 bytes)
  // 127 * 2 bytes and the final "a" fill the Str255 to 255 before the change.
  for (int i = 0; i < 127; ++i) growing += "\xc9\x90";
  PStr text(growing + "a");
  PStrToUpper(text.bytes);
  EXPECT_EQ(text.bytes[0], 255);
  std::string expected;
  // 127 * 3 + 1 = 382 bytes after the change; the first 85 characters make exactly 255, and the
  // "a" is cut off.
  for (int i = 0; i < 85; ++i) expected += "\xe2\xb1\xaf";
  EXPECT_EQ(text.Text(), expected);
}

TEST(CaseTest, LowercaseInPlaceNeverChangesTheByteCount) {
  ErrorLog log;
  std::string bytes = "[\xc3\x80" "BC]";
  // The brackets lie outside the range passed, so a write past either end would show in the
  // comparison.
  LowercaseUTF8InPlace(bytes.data() + 1, bytes.size() - 2);
  EXPECT_EQ(bytes, "[\xc3\xa0" "bc]");
  EXPECT_TRUE(log.Lines().empty());
  // Capital I with dot lower-cases to one byte, capital A with stroke to three: both stay.
  bytes = "[\xc4\xb0" "A\xc8\xba]";
  LowercaseUTF8InPlace(bytes.data() + 1, bytes.size() - 2);
  // The plain "A" between the two kept characters is still lower-cased: one character that cannot
  // change does not stop the rest.
  EXPECT_EQ(bytes, "[\xc4\xb0" "a\xc8\xba]");
  // Two characters were kept, yet one line is logged for the call.
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0], "case change changed code unit count");
}

TEST(CaseTest, WideHandlesInEveryMode) {
  std::string text = "hello wORLD \xc3\xa9t\xc3\x89";
  struct Case {
    int mode;
    std::string expected;
  } cases[] = {
      {kCaseUpper, "HELLO WORLD \xc3\x89T\xc3\x89"},
      {kCaseLower, "hello world \xc3\xa9t\xc3\xa9"},
      {kCaseProper, "Hello World \xc3\x89t\xc3\xa9"},
      {0, text},
  };
  for (const Case& c : cases) {
    Handle wide = UTF8ToWideHandle(text.data(), text.size(), c.mode);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(MemError(), 0);
    // The size of a Handle is in bytes, two for each UTF-16 unit, and it holds no terminator to
    // count.
    std::size_t units = GetHandleSize(wide) / 2;
    Handle utf8 = WideToUTF8Handle(reinterpret_cast<const char16_t*>(*wide), units);
    // Going back to UTF-8 lets one table check both Handle functions.
    EXPECT_EQ(std::string(*utf8, GetHandleSize(utf8)), c.expected) << c.mode;
    DisposeHandle(wide);
    DisposeHandle(utf8);
  }
}

// --- Shell -----------------------------------------------------------------------------------

// Puts a stand-in "xdg-open" first on the PATH that records its one argument in a file.
class ShellOpenTest : public testing::Test {
 protected:
  void SetUp() override {
    mFolder = std::filesystem::temp_directory_path() / "fake-desktop";
    std::filesystem::create_directories(mFolder);
    mRecord = mFolder / "opened.txt";
    std::filesystem::path script = mFolder / "xdg-open";
    // The script writes to a ".part" file and renames it, so the record appears under its final
    // name only when complete. It notes the number of arguments as well as the first one.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" << mRecord.string()
                          << ".part\" && mv \"" << mRecord.string() << ".part\" \"" << mRecord.string() << "\"\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    mOldPath = std::getenv("PATH");
    // The fake folder goes in front of the old PATH, so its script is found before an installed
    // xdg-open, while sh and mv remain reachable.
    setenv("PATH", (mFolder.string() + ":" + mOldPath).c_str(), 1);
  }
  void TearDown() override { setenv("PATH", mOldPath.c_str(), 1); }

  // The "count|argument" that the stand-in recorded, or empty after five seconds.
  std::string Opened() {
    // The script runs in a process of its own and may finish after the opening call returns, hence
    // the wait: 500 steps of 10 ms.
    for (int i = 0; i < 500 && !std::filesystem::exists(mRecord); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(mRecord);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Removed so that the next call waits for a new record instead of reading this one.
    std::filesystem::remove(mRecord);
    return text;
  }

  std::filesystem::path mFolder, mRecord;
  std::string mOldPath;
};

TEST_F(ShellOpenTest, OpenURLAddsTheSchemeOfItsMode) {
  struct Case {
    std::string text;
    int mode;
    std::string opened;
  } cases[] = {
      {"www.example.com/a", kOpenURLHttps, "1|https://www.example.com/a"},
      {"www.example.com", kOpenURLHttp, "1|http://www.example.com"},
      {"someone@example.com", 1, "1|mailto:someone@example.com"},
      {"HTTPS://example.com/x", kOpenURLHttp, "1|HTTPS://example.com/x"},  // has a scheme: unchanged
      {"https://example.com/a b\"; rm -rf ~", 0, "1|https://example.com/a b\"; rm -rf ~"},  // one argument, no shell
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(OpenURL(PStr(c.text).bytes, c.mode)) << c.text;
    // The leading "1|" shows that the link arrived as one argument, even where it holds blanks, a
    // quote and a semicolon.
    EXPECT_EQ(Opened(), c.opened);
  }
}

TEST_F(ShellOpenTest, OnlyWebAndMailLinksAreOpened) {
  ErrorLog log;
  // Each link is refused for its own reason: the drive letter reads as scheme "c", the plain path
  // has no scheme at all, and the last one has an allowed scheme but holds a line break.
  for (const char* link : {"file:///etc/passwd", "javascript:alert(1)", "C:\\Windows\\calc.exe", "ftp://example.com",
                           "/usr/bin/xterm", "https://example.com/\nnext"}) {
    EXPECT_FALSE(ShellOpen(link, std::strlen(link))) << link;
  }
  EXPECT_FALSE(OpenURL(PStr("file:///etc/passwd").bytes, kOpenURLHttps));
  // Six links from the loop and one from OpenURL, with one line logged for each.
  EXPECT_EQ(log.Lines().size(), 7u);
  EXPECT_FALSE(std::filesystem::exists(mRecord));
  ASSERT_TRUE(ShellOpen("mailto:a@example.com", 20));
  EXPECT_EQ(Opened(), "1|mailto:a@example.com");
}

// --- strftime guard ----------------------------------------------------------------------------

TEST(StrftimeGuardTest, InvalidFormatsAreLoggedAndFail) {
  ErrorLog log;
  std::tm time{};
  // tm_year counts from 1900 and tm_mon from 0, so these are 2026 and December.
  time.tm_year = 126;
  time.tm_mon = 11;
  time.tm_mday = 13;
  char buffer[64];
  EXPECT_EQ(CheckedStrftime(buffer, sizeof buffer, "%Y-%m-%d %#d%%", &time), 14u);
  EXPECT_STREQ(buffer, "2026-12-13 13%");
  EXPECT_TRUE(log.Lines().empty());
  // An unknown letter, a '%' at the end, a flag with nothing after it, and a letter that is not on
  // the accepted list.
  for (const char* format : {"%Q", "50%", "%#", "%E"}) {
    EXPECT_EQ(CheckedStrftime(buffer, sizeof buffer, format, &time), 0u) << format;
    EXPECT_STREQ(buffer, "");
  }
  // With size 0 there is no room even for a terminator, so the call is refused without touching
  // the buffer; it adds the fifth line to the four from the loop.
  EXPECT_EQ(CheckedStrftime(buffer, 0, "%Y", &time), 0u);
  EXPECT_EQ(log.Lines().size(), 5u);
  EXPECT_EQ(log.Lines()[0], "invalid parameter to strftime");
}

}  // namespace
