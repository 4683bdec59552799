// The conversion, words and digest built-ins through the real parser: number forms and
// hexadecimal both ways, text to dates, kinds, amounts in words (cents rounded first),
// currency texts, Code 128 symbols (check symbol mod 103, no zero byte) and digests
// checked against md5sum and the sha*sum tools.
#include "script/builtins/conversion_builtins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/base64.h"
#include "foundation/dates.h"
#include "platform/testing/run_tool.h"
#include "script/builtins/conversion_builtins_code128.h"
#include "script/builtins/builtin_test_util.h"

namespace {

using ConversionBuiltinsTest = builtin_test::BuiltinTest;

TEST_F(ConversionBuiltinsTest, NumberFormsAndHexadecimalBothWays) {
  struct Case {
    const char* expression;
    const char* text;
  };
  // The swapped forms reverse bytes, not digits: 258 is 0x0102 and prints as 0201.
  const Case cases[] = {
      {"NumToText(255, -16)", "00ff"},
      {"NumToText(258, -15)", "0201"},
      {"NumToText(4294967295, NumFormHex32)", "ffffffff"},
      {"NumToText(16909060, NumFormHex32LE)", "04030201"},
      {"NumToText(1.5, 0)", "2"},
      {"NumToText(2.25)", "2.25"},
      {"NumToText(TextToNum(\"inf\", 20))", "-"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.expression), c.text) << c.expression;

  struct NumberCase {
    const char* expression;
    double number;
  };
  // The same forms read backwards: "00ff" is 255 in form -16, while form -15 swaps its bytes to
  // 0xFF00, which is 65280.
  const NumberCase numbers[] = {
      {"TextToNum(\"00ff\", -16)", 255},
      {"TextToNum(\"00ff\", -15)", 65280},
      {"TextToNum(\"ffffffff\", -32)", 4294967295.0},
      {"TextToNum(\"FFFE\", NumFormHex16)", 65534},
      {"TextToNum(\"04030201\", -31)", 16909060},
      {"TextToNum(\"0x\", -16)", 65535},  // a non-digit sets every bit
      {"TextToNum(\"1.5e3\", NumFormPrintf)", 1500},
      {"TextToNum(\"-INF\", NumFormFPExact)", -INFINITY},
      {"TextToNum(\"2.5e-1\", NumFormFPExact)", 0.25},
      {"TextToNum(\"0010\", -16, 1)", 10},  // three arguments: the form is ignored
      {"TextToNum(\"1,234.5\")", 1234.5},
      {"TextToNum(\"junk\")", 0},
  };
  // Exact comparison works because each expected number, 0.25 and 1234.5 included, is held exactly
  // by a double, and infinity equals itself.
  for (const NumberCase& c : numbers) EXPECT_EQ(Number(c.expression), c.number) << c.expression;
}

TEST_F(ConversionBuiltinsTest, TextToDateByFormAndKinds) {
  // One day read through two forms, the first given by a named constant and the second by number.
  EXPECT_EQ(DateOf("TextToDate(\"2024-03-05\", DateFormISO)"), MakeDate(5, 3, 2024));
  EXPECT_EQ(DateOf("TextToDate(\"20240305\", -8)"), MakeDate(5, 3, 2024));
  // Text without a date still gives a value of the date kind.
  EXPECT_EQ(Number("TypeOf(TextToDate(\"\"))"), kValueDate);
  EXPECT_EQ(Number("TypeOf(1)"), 2);
  EXPECT_EQ(Text("TypeOf(\"x\", 1)"), "string");
  EXPECT_EQ(Text("TypeOf(Today(), 1)"), "date");
  // Looks only for the value inside the description, so its wording may change without breaking
  // the test.
  EXPECT_NE(Text("TypeOf(\"abc\", 2)").find("abc"), std::string::npos);
}

TEST_F(ConversionBuiltinsTest, WholeNumbersAndAmountsInWords) {
  // The first whole number above the limit. It reaches the words function unchanged, while -1 is
  // replaced by the largest 32-bit value on the way; both must end in the same text.
  EXPECT_EQ(Text("NumToEnglish(1000000000)"), "#INVALID NUMBER - 999 mil max");
  EXPECT_EQ(Text("NumToEnglish(-1)"), "#INVALID NUMBER - 999 mil max");
  EXPECT_EQ(Text("NumToEnglish(21.6)"), "Twenty two");
  EXPECT_EQ(Text("NumToEnglish(21.6, \"fr\")"), "Vingt-deux");
  EXPECT_EQ(Text("DollarsToEnglish(12.5)"), "Twelve dollars and fifty cents");
  // 1.005 × 100 lies just below 100.5 in binary: no cents.
  EXPECT_EQ(Text("DollarsToEnglish(1.005)"), "One dollar only");
  // Cents are rounded before the whole units are split off: never 100 cents.
  EXPECT_EQ(Text("DollarsToEnglish(1.996)"), "Two dollars only");
  // The language is the third argument here but the second for NumToEnglish, and its code works in
  // upper case as well as lower.
  EXPECT_EQ(Text("DollarsToEnglish(2.5, \"\", \"FR\")"), "Deux dollars et 50/100");
}

TEST_F(ConversionBuiltinsTest, CurrencyFormatWithCodeOrSymbol) {
  EXPECT_EQ(Text("CurrencyFormat(1234.5, \"EUR\")"), "EUR 1,234.50");
  EXPECT_EQ(Text("CurrencyFormat(12.5, \"\")"), "$12.50");
}

// The symbol values of a Code128 result, 128 read back as 0.
std::vector<int> Symbols(const std::string& text) {
  std::vector<int> symbols;
  // Read as unsigned char because 128 would be negative where char is signed and would never
  // match.
  for (unsigned char c : text) symbols.push_back(c == 128 ? 0 : c);
  return symbols;
}

// The check symbol recomputed from the start and data symbols.
int CheckOf(const std::vector<int>& symbols) {
  // The start symbol and the first data symbol both have weight 1. The loop stops before the last
  // two entries, the check and stop symbols. For "1234" the sum is 105 + 12 + 2 * 34 = 185, and
  // 185 mod 103 is 82.
  int sum = symbols[0];
  for (std::size_t i = 1; i + 2 < symbols.size(); ++i) sum += int(i) * symbols[i];
  return sum % 103;
}

TEST_F(ConversionBuiltinsTest, Code128SymbolsCheckAndNoZeroByte) {
  struct Case {
    const char* expression;
    std::vector<int> symbols;  // start and data, without check and stop
  };
  // Digit runs decide most rows. Three digits in "PJJ123C" stay in set B, and six at the end of
  // "AB123456" are packed after symbol 99. The five in "X12345" are odd, so 1 is written alone as
  // 17 before the other four become 23 and 45. In the last row the tab needs set A, so 101 comes
  // before 9 + 64 = 73.
  const Case cases[] = {
      {"Code128(\"PJJ123C\")", {104, 48, 42, 42, 17, 18, 19, 35}},
      {"Code128(\"1234\")", {105, 12, 34}},
      {"Code128(\"1234\", \"B\")", {104, 17, 18, 19, 20}},
      {"Code128(\"AB123456\")", {104, 33, 34, 99, 12, 34, 56}},
      {"Code128(\"X12345\")", {104, 56, 17, 99, 23, 45}},
      {"Code128(\" a\")", {104, 0, 65}},
      {"Code128(\"a\" + Char(9))", {104, 65, 101, 73}},
  };
  for (const Case& c : cases) {
    const std::string text = Text(c.expression);
    EXPECT_EQ(text.find('\0'), std::string::npos) << c.expression;
    std::vector<int> symbols = Symbols(text);
    // Must stop the test here, since the lines below index and resize by size minus 2.
    ASSERT_GE(symbols.size(), 3u) << c.expression;
    EXPECT_EQ(symbols.back(), kCode128Stop) << c.expression;
    EXPECT_EQ(symbols[symbols.size() - 2], CheckOf(symbols)) << c.expression;
    symbols.resize(symbols.size() - 2);
    EXPECT_EQ(symbols, c.symbols) << c.expression;
  }
}

TEST_F(ConversionBuiltinsTest, ChecksumNamesAndEmptyText) {
  // No bytes at all still have a digest, unlike an unknown hash name, which gives empty text.
  EXPECT_EQ(Text("Checksum(\"\")"), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Text("Checksum(\"abc\", \"sha1\")"), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(Text("Checksum(\"abc\", \"SHA1\")"), "");  // names compare exactly
  EXPECT_EQ(Text("Checksum(\"abc\", \"crc\")"), "");
}

TEST_F(ConversionBuiltinsTest, ChecksumAgreesWithTheDigestTools) {
  // Bytes with zero bytes inside: the whole text is digested.
  std::string bytes = "Brantovale\0ledger\0";
  bytes.push_back('\0');
  // As 37 is odd, i * 37 runs through all 256 byte values in the first 256 steps, with zero at i =
  // 0 and again at i = 256.
  for (int i = 0; i < 300; ++i) bytes.push_back(static_cast<char>(i * 37));
  const std::string path = WriteOracleInput("checksum_input", bytes);
  // The tool reads the raw bytes from a file, while the script gets the same bytes as hexadecimal,
  // because zero bytes and quotes could not stand in the expression itself.
  const std::string hex = HexEncodeBytes(bytes.data(), bytes.size());
  for (const char* name : {"md5", "sha1", "sha256", "sha512"}) {
    const std::string tool = std::string(name) + "sum";
    // A skip leaves the whole test, so the hash names after a missing tool are not compared
    // either.
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
    const std::optional<std::string> out = RunOracle({tool, path});
    ASSERT_TRUE(out.has_value()) << tool;
    // The tools print the digest, then spaces and the file name, so the part before the first
    // space is the digest.
    const std::string expected = out->substr(0, out->find(' '));
    EXPECT_EQ(Text("Checksum(HexDecode(\"" + hex + "\"), \"" + name + "\")"), expected) << name;
  }
}

TEST_F(ConversionBuiltinsTest, WrongCountsAndArgumentErrors) {
  struct Case {
    const char* expression;
    int error;
  };
  // Code 6 marks too few arguments; CurrencyFormat is the one here that needs two.
  const Case cases[] = {
      {"NumToText()", 6},         {"TextToNum()", 6},       {"TextToDate()", 6},
      {"TypeOf()", 6},            {"NumToEnglish()", 6},    {"DollarsToEnglish()", 6},
      {"CurrencyFormat(1)", 6},   {"Code128()", 6},         {"Checksum()", 6},
      // An argument that is an error value raises its own code (1: syntax error).
      {"NumToText(Val(\"1+\"))", 1}, {"Checksum(\"a\", Val(\"1+\"))", 1},
      {"TextToNum(\"1\", Val(\"1+\"))", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(Error(c.expression), c.error) << c.expression;
}

TEST_F(ConversionBuiltinsTest, NumToTextWithAFormRecordsTheDecimalAlignPattern) {
  // Called only for its side effect. The 7 plays no part in the pattern, which comes from the
  // fixed sample 1.23456, and the second call must replace what the first one stored.
  Text("NumToText(7, NumFormDec)");
  EXPECT_EQ(CurrentDecimalAlignPattern(), ".23");
  Text("NumToText(7, NumForm3DP)");
  EXPECT_EQ(CurrentDecimalAlignPattern(), ".235");
}

}  // namespace
