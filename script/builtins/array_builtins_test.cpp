// The array, encoding and character built-ins through the real parser: arrays made, tested
// and thinned by key (number keys padded to 14 digits), the name-table dump, hexadecimal
// and Base64 against xxd and base64, code points and upper case.
#include "script/builtins/array_builtins.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/base64.h"
#include "foundation/log.h"
#include "platform/testing/run_tool.h"
#include "script/builtins/builtin_test_util.h"
#include "script/value_conversions.h"

namespace {

using ArrayBuiltinsTest = builtin_test::BuiltinTest;

TEST_F(ArrayBuiltinsTest, CreateArrayTakesPairsAndIgnoresALastKey) {
  Keep("arr", "CreateArray(\"a\", 1, \"b\", \"two\", \"c\")");
  EXPECT_EQ(Number("ElementExists(arr, \"a\")"), 1);
  EXPECT_EQ(Number("ElementExists(arr, \"B\")"), 1);  // names compare without letter case
  EXPECT_EQ(Number("ElementExists(arr, \"c\")"), 0);
  EXPECT_EQ(Text("_NTDump(arr)"), "a\tident\t1\nb\tident\ttwo\n");
  ScriptValue array = Evaluate("arr");  // an array's text form is its dump
  ASSERT_TRUE(ValueToText(ValueTextModes(), array, 0, 0));
  EXPECT_EQ(std::string(array.Text()), Text("_NTDump(arr)"));
  array.Clear();
  Keep("later", "CreateArray(\"k\", 1, \"k\", 2)");
  EXPECT_EQ(Text("_NTDump(later)"), "k\tident\t2\n");
  Keep("nested", "CreateArray(\"inner\", CreateArray(\"x\", 1))");
  EXPECT_EQ(Text("_NTDump(nested)").substr(0, 12), "inner\tfield\t");
}

TEST_F(ArrayBuiltinsTest, NumberKeysAreZeroPaddedAndDeletedOnce) {
  Keep("arr", "CreateArray(10, \"ten\", 5, \"five\")");
  EXPECT_EQ(Text("_NTDump(arr)"), "00000000000005\tident\tfive\n00000000000010\tident\tten\n");
  EXPECT_EQ(Number("DeleteElement(arr, 5.0)"), 1);
  EXPECT_EQ(Number("DeleteElement(arr, 5)"), 0);
  EXPECT_EQ(Number("ElementExists(arr, 10)"), 1);
}

TEST_F(ArrayBuiltinsTest, DumpWithoutAnArrayShowsTheCallersTables) {
  SetText("greeting", "hello");
  const std::string dump = Text("_NTDump()");
  EXPECT_NE(dump.find("NAMETABLE:\t[test]\t\ngreeting\tident\thello\n"), std::string::npos) << dump;
}

TEST_F(ArrayBuiltinsTest, ArrayArgumentErrors) {
  Keep("arr", "CreateArray(\"a\", 1)");
  struct Case {
    const char* expression;
    int error;
  };
  const Case cases[] = {
      {"DeleteElement(\"x\", 1)", 40}, {"DeleteElement(arr)", 6}, {"DeleteElement(arr, 1, 2)", 6},
      {"ElementExists(\"x\", 1)", 40}, {"ElementExists(arr)", 6}, {"HexEncode()", 6},
      {"HexEncode(\"a\", \"b\")", 6},  {"HexDecode()", 6},        {"Base64Encode()", 6},
      {"Base64Decode(\"a\", 1)", 6},   {"Unicode()", 6},          {"Upper()", 6},
      {"HexEncode(Val(\"1+\"))", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(Error(c.expression), c.error) << c.expression;
}

TEST_F(ArrayBuiltinsTest, HexadecimalBothWays) {
  EXPECT_EQ(Text("HexEncode(\"AB\")"), "4142");
  EXPECT_EQ(Text("HexDecode(\"4142\")"), "AB");
  EXPECT_EQ(Text("HexDecode(\"414\")"), "A@");  // an odd last digit is the high nibble
  EXPECT_EQ(Text("HexDecode(\"zz41\")"), std::string("\0A", 2));
  EXPECT_EQ(Text("HexEncode(HexDecode(\"00ff7f80\"))"), "00ff7f80");
}

TEST_F(ArrayBuiltinsTest, HexEncodeAgreesWithXxd) {
  if (!HaveTool("xxd")) GTEST_SKIP() << "xxd is not installed";
  const std::string text = "Brantovale: ledger \xe2\x82\xac 2024";
  const std::optional<std::string> out = RunOracle({"xxd", "-p", "-c", "256", WriteOracleInput("hex_input", text)});
  ASSERT_TRUE(out.has_value());
  SetText("t", text);
  EXPECT_EQ(Text("HexEncode(t)") + "\n", *out);
}

TEST_F(ArrayBuiltinsTest, Base64LineBreaksEveryFullLine) {
  SetText("b57", std::string(57, 'x'));
  SetText("b58", std::string(58, 'x'));
  EXPECT_EQ(Text("Base64Encode(b57)").size(), 76u);
  const std::string broken57 = Text("Base64Encode(b57, 1)");
  EXPECT_EQ(broken57.size(), 78u);
  EXPECT_EQ(broken57.substr(76), "\r\n");
  const std::string broken58 = Text("Base64Encode(b58, 1)");
  EXPECT_EQ(broken58.substr(76, 2), "\r\n");
  EXPECT_EQ(broken58.substr(78), "eA==");
  EXPECT_EQ(Text("Base64Encode(b58, 0)").find('\r'), std::string::npos);
}

TEST_F(ArrayBuiltinsTest, Base64AgreesWithTheBase64Tool) {
  if (!HaveTool("base64")) GTEST_SKIP() << "base64 is not installed";
  std::string bytes;
  for (int i = 0; i < 400; ++i) bytes.push_back(static_cast<char>(i * 131 + 7));
  const std::string path = WriteOracleInput("base64_input", bytes);
  const std::optional<std::string> plain = RunOracle({"base64", "-w", "0", path});
  ASSERT_TRUE(plain.has_value());
  const std::string hex = HexEncodeBytes(bytes.data(), bytes.size());
  EXPECT_EQ(Text("Base64Encode(HexDecode(\"" + hex + "\"))"), *plain);
  // The tool breaks lines with LF, the built-in with CR LF; both decode to the bytes.
  const std::optional<std::string> wrapped = RunOracle({"base64", "-w", "76", path});
  ASSERT_TRUE(wrapped.has_value());
  SetText("wrapped", *wrapped);
  EXPECT_EQ(Text("HexEncode(Base64Decode(wrapped))"), hex);
  EXPECT_EQ(Text("HexEncode(Base64Decode(Base64Encode(HexDecode(\"" + hex + "\"), 1)))"), hex);
}

TEST_F(ArrayBuiltinsTest, UnicodeCodePoints) {
  EXPECT_EQ(Number("Unicode(\"\xe2\x82\xac\")"), 8364);
  EXPECT_EQ(Number("Unicode(\"A\")"), 65);
  EXPECT_EQ(Number("Unicode(\"\")"), 0);
  EXPECT_EQ(Number("Unicode(HexDecode(\"f09f9880\"))"), 0x1F600);
  EXPECT_EQ(Error("Unicode(HexDecode(\"80\"))"), 17);
  EXPECT_EQ(GetLastMessage(), "Invalid UTF-8 leading byte");
  EXPECT_EQ(Error("Unicode(HexDecode(\"c3\"))"), 17);   // the text ends inside the sequence
  EXPECT_EQ(Error("Unicode(HexDecode(\"e241\"))"), 17); // not a continuation byte
}

TEST_F(ArrayBuiltinsTest, UpperCase) {
  EXPECT_EQ(Text("Upper(\"abc-xyz 1\")"), "ABC-XYZ 1");
  EXPECT_EQ(Text("Upper(\"\xc3\xa9lan stra\xc3\x9f" "e\")"), "\xc3\x89LAN STRA\xc3\x9f" "E");
}

}  // namespace
