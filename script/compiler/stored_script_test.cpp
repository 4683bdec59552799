/*
 * Checks the stored script format both ways. One test pins the exact bytes a written script gives
 * and reads them back; a parameterised suite feeds Read short, cut and oversized data. Each case
 * lists the result together with the name, flags and text expected, since a refused script still
 * has its name and flags filled in.
 */
#include "script/compiler/stored_script.h"

#include <gtest/gtest.h>

#include <string>

namespace {

StoredScriptResult Read(const std::string& bytes, StoredScript& out) {
  return ReadStoredScript(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out);
}

TEST(StoredScript, WrittenScriptsReadBackWithTheirBigEndianLayout) {
  StoredScript script{"Main", 0x0001, "on Load\nend\n"};
  const std::string bytes = WriteStoredScript(script);
  // Eleven bytes precede the text: the length 4 and Main, flags 00 01, then 00 00 00 0C for the 12
  // bytes of text. The explicit 11 is needed because the literal holds NULs.
  EXPECT_EQ(bytes.substr(0, 11), std::string("\x04Main\x00\x01\x00\x00\x00\x0C", 11));
  StoredScript back;
  ASSERT_EQ(Read(bytes, back), StoredScriptResult::kRead);
  EXPECT_EQ(back.name, "Main");
  EXPECT_TRUE(back.Enabled());
  EXPECT_EQ(back.text, script.text);
  // Only the low byte of the flags enables.
  script.flags = 0x0100;
  ASSERT_EQ(Read(WriteStoredScript(script), back), StoredScriptResult::kRead);
  EXPECT_FALSE(back.Enabled());
}

struct ReadCase {
  const char* what;
  std::string bytes;
  StoredScriptResult result;
  std::string name;
  std::uint16_t flags;
  std::string text;
};

// GoogleTest finds this by argument-dependent lookup and prints a case by its label instead of
// dumping the struct's bytes.
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.what; }

class StoredScriptReads : public testing::TestWithParam<ReadCase> {};

TEST_P(StoredScriptReads, ShortDataReadsAsZeroAndLengthsPastTheDataAreRefused) {
  const ReadCase& c = GetParam();
  StoredScript out;
  EXPECT_EQ(Read(c.bytes, out), c.result) << c.what;
  EXPECT_EQ(out.name, c.name) << c.what;
  EXPECT_EQ(out.flags, c.flags) << c.what;
  EXPECT_EQ(out.text, c.text) << c.what;
}

// Literals are split after a hex escape because a following a or b would be read as another hex
// digit. The length 00 0F 42 41 is 1000001, one above the limit, and is refused as too long before
// the missing text is noticed.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredScriptReads,
    testing::Values(ReadCase{"empty", "", StoredScriptResult::kRead, "", 0, ""},
                    ReadCase{"name only", std::string("\x02" "ab", 3), StoredScriptResult::kRead, "ab", 0, ""},
                    ReadCase{"name cut by the data", std::string("\x09" "ab", 3), StoredScriptResult::kRead, "ab", 0,
                             ""},
                    ReadCase{"flags without length", std::string("\x01" "a\x00\x01", 4), StoredScriptResult::kRead,
                             "a", 1, ""},
                    ReadCase{"half a length", std::string("\x01" "a\x00\x01\x00\x00", 6),
                             StoredScriptResult::kRead, "a", 1, ""},
                    ReadCase{"length one past the data", std::string("\x01" "a\x00\x01\x00\x00\x00\x03xy", 10),
                             StoredScriptResult::kPastData, "a", 1, ""},
                    ReadCase{"huge length", std::string("\x01" "a\x00\x01\xFF\xFF\xFF\xFFxy", 10),
                             StoredScriptResult::kTooLong, "a", 1, ""},
                    ReadCase{"just too long", std::string("\x01" "a\x00\x01\x00\x0F\x42\x41", 8),
                             StoredScriptResult::kTooLong, "a", 1, ""},
                    ReadCase{"Mac Roman name", std::string("\x04\xA5" "Tag\x00\x01\x00\x00\x00\x00", 11),
                             StoredScriptResult::kRead, "\xE2\x80\xA2Tag", 1, ""}));

}  // namespace
