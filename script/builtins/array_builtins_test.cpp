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
#include "script/compiler/compiler_test_util.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/value_conversions.h"

namespace {

using ArrayBuiltinsTest = builtin_test::BuiltinTest;

TEST_F(ArrayBuiltinsTest, CreateArrayTakesPairsAndIgnoresALastKey) {
  Keep("arr", "CreateArray(\"a\", 1, \"b\", \"two\", \"c\")");
  EXPECT_EQ(Number("ElementExists(arr, \"a\")"), 1);
  EXPECT_EQ(Number("ElementExists(arr, \"B\")"), 1);  // names compare without letter case
  EXPECT_EQ(Number("ElementExists(arr, \"c\")"), 0);
  // The dump proves that "c" was dropped altogether, not stored with an empty value.
  EXPECT_EQ(Text("_NTDump(arr)"), "a\tident\t1\nb\tident\ttwo\n");
  ScriptValue array = Evaluate("arr");  // an array's text form is its dump
  ASSERT_TRUE(ValueToText(ValueTextModes(), array, 0, 0));
  EXPECT_EQ(std::string(array.Text()), Text("_NTDump(arr)"));
  array.Clear();
  Keep("later", "CreateArray(\"k\", 1, \"k\", 2)");
  EXPECT_EQ(Text("_NTDump(later)"), "k\tident\t2\n");
  Keep("nested", "CreateArray(\"inner\", CreateArray(\"x\", 1))");
  // An element holding an array is dumped as "field" where plain values show "ident". Only these
  // first 12 characters are compared; what follows for the inner array is left open.
  EXPECT_EQ(Text("_NTDump(nested)").substr(0, 12), "inner\tfield\t");
}

// A deep copy shares no array with its original, at any depth: deleting from the copy's
// inner array leaves the original's whole.
TEST_F(ArrayBuiltinsTest, ADeepCopySharesNoArrayWithItsOriginal) {
  Keep("nested", "CreateArray(\"inner\", CreateArray(\"x\", 1, \"y\", 2), \"n\", 3)");
  ScriptValue original = Evaluate("nested");
  ASSERT_EQ(original.kind, kValueArray);
  CVariable* copy = Local("copy", kValueEmpty);
  copy->mValue.SetArray(DeepCopyArray(*original.payload.array));
  // Cleared only after the copy is made, since DeepCopyArray reads through this value's array
  // pointer.
  original.Clear();
  // With a shallow copy this deletion would also reach nested's inner array, and the check on
  // nested below would give 0.
  EXPECT_EQ(Number("DeleteElement(copy[\"inner\"], \"x\")"), 1);
  EXPECT_EQ(Number("ElementExists(copy[\"inner\"], \"x\")"), 0);
  EXPECT_EQ(Number("ElementExists(nested[\"inner\"], \"x\")"), 1);
  EXPECT_EQ(Number("copy[\"n\"]"), 3);
}

TEST_F(ArrayBuiltinsTest, NumberKeysAreZeroPaddedAndDeletedOnce) {
  Keep("arr", "CreateArray(10, \"ten\", 5, \"five\")");
  // The keys go in as 10, then 5, and come out in numeric order only thanks to the padding: as
  // bare texts "10" would sort before "5".
  EXPECT_EQ(Text("_NTDump(arr)"), "00000000000005\tident\tfive\n00000000000010\tident\tten\n");
  // 5.0 and 5 name the same element, so the second deletion finds nothing and answers 0 without an
  // error.
  EXPECT_EQ(Number("DeleteElement(arr, 5.0)"), 1);
  EXPECT_EQ(Number("DeleteElement(arr, 5)"), 0);
  EXPECT_EQ(Number("ElementExists(arr, 10)"), 1);
}

TEST_F(ArrayBuiltinsTest, DumpWithoutAnArrayShowsTheCallersTables) {
  SetText("greeting", "hello");
  const std::string dump = Text("_NTDump()");
  // Searched for and not compared whole, because the dump walks up through the parent tables and
  // may hold more than this one.
  EXPECT_NE(dump.find("NAMETABLE:\t[test]\t\ngreeting\tident\thello\n"), std::string::npos) << dump;
}

TEST_F(ArrayBuiltinsTest, ArrayArgumentErrors) {
  Keep("arr", "CreateArray(\"a\", 1)");
  struct Case {
    const char* expression;
    int error;
  };
  // 40 is an argument that is not an array, 6 a wrong argument count. The last row has the right
  // count, and its error 1 comes from the argument Val("1+").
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
  // Each z counts as 0, so the first byte is zero. The expected string needs its explicit length,
  // or it would end at that byte.
  EXPECT_EQ(Text("HexDecode(\"zz41\")"), std::string("\0A", 2));
  EXPECT_EQ(Text("HexEncode(HexDecode(\"00ff7f80\"))"), "00ff7f80");
}

TEST_F(ArrayBuiltinsTest, HexEncodeAgreesWithXxd) {
  if (!HaveTool("xxd")) GTEST_SKIP() << "xxd is not installed";
  const std::string text = "Brantovale: ledger \xe2\x82\xac 2024";
  // With 256 bytes to a line the short text stays on a single output line, so only the tool's
  // closing newline has to be added to the built-in's answer.
  const std::optional<std::string> out = RunOracle({"xxd", "-p", "-c", "256", WriteOracleInput("hex_input", text)});
  ASSERT_TRUE(out.has_value());
  SetText("t", text);
  EXPECT_EQ(Text("HexEncode(t)") + "\n", *out);
}

TEST_F(ArrayBuiltinsTest, Base64LineBreaksEveryFullLine) {
  // 57 bytes are 19 groups of three and encode to exactly 76 characters, one full line. The 58th
  // byte starts a second line with a padded group, "eA==".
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
  // As 131 is odd, the first 256 steps give every byte value once. 400 bytes also leave one over
  // after the groups of three, so the padding is tested too.
  for (int i = 0; i < 400; ++i) bytes.push_back(static_cast<char>(i * 131 + 7));
  const std::string path = WriteOracleInput("base64_input", bytes);
  const std::optional<std::string> plain = RunOracle({"base64", "-w", "0", path});
  ASSERT_TRUE(plain.has_value());
  const std::string hex = HexEncodeBytes(bytes.data(), bytes.size());
  // The bytes reach the script as hexadecimal because they include quotes and zero bytes, which
  // would upset a text literal in the expression.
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
  // A four-byte sequence: F0 contributes no bits, then 0x1F, 0x18 and 0 give 31 * 64 + 24 = 2008
  // and 2008 * 64 = 0x1F600.
  EXPECT_EQ(Number("Unicode(HexDecode(\"f09f9880\"))"), 0x1F600);
  EXPECT_EQ(Error("Unicode(HexDecode(\"80\"))"), 17);
  // Has to come straight after the bad lead byte, the case here that logs. The logged text's
  // "[ERROR] " prefix is not part of the message read back.
  EXPECT_EQ(GetLastMessage(), "Invalid UTF-8 leading byte");
  EXPECT_EQ(Error("Unicode(HexDecode(\"c3\"))"), 17);   // the text ends inside the sequence
  EXPECT_EQ(Error("Unicode(HexDecode(\"e241\"))"), 17); // not a continuation byte
}

TEST_F(ArrayBuiltinsTest, UpperCase) {
  EXPECT_EQ(Text("Upper(\"abc-xyz 1\")"), "ABC-XYZ 1");
  // @ and [ lie just outside A to Z, and ` and { just outside a to z, so a range that is off by
  // one shows up here.
  EXPECT_EQ(Text("Upper(\"@AZ[`az{\")"), "@AZ[`AZ{");
  EXPECT_EQ(Text("Upper(\"\")"), "");
  EXPECT_EQ(Text("Upper(12)"), "12");
  // The accented letter changes case while the sharp s stays as it is. The literal is split before
  // "e" because the hex escape would otherwise take that letter as another digit.
  EXPECT_EQ(Text("Upper(\"\xc3\xa9lan stra\xc3\x9f" "e\")"), "\xc3\x89LAN STRA\xc3\x9f" "E");
}

// Arrays filled and changed through subscripts in compiled handlers, then read back by
// subscript and by the readers that go by name (foreach over the keys, the dump, the
// counting and existence built-ins): both must show the same elements in key order.
class ArrayScriptTest : public script_test::ScriptTest {
 protected:
  // The closing "end" is appended directly, so body must finish with a newline. A compile error is
  // returned as text and thus appears in the failed comparison.
  std::string Run(const std::string& body) {
    const std::string error = Compile("on main\n let a = CreateArray()\n" + body + "end\n");
    return error.empty() ? Call("main") : "compile: " + error;
  }
};

// Each key and value as foreach meets them, then what the subscripts read for those keys.
const char kReadBack[] =
    " let t = \"\"\n let s = 0\n foreach k in array a\n  let t += k\n  let t += \"=\"\n"
    "  let t += a[k]\n  let t += \",\"\n  let s += a[k]\n endfor\n"
    " return Concat(t, \" n=\", CountElements(a), \" s=\", s)\n";

// In the first row the doubled keys 1 to 9 sum to 90, which is stored under 0, so reading
// everything back gives 180. In the second, fractions are cut towards zero, so -0.5 and 0 are one
// element (3 + 10 = 13), and the huge key saturates to 2147483647, replacing 6 by 7. Negative keys
// follow their text order, -5 before -7.
TEST_F(ArrayScriptTest, SubscriptsAndTheReadersByNameAgree) {
  struct Case {
    const char* name;
    std::string body;
    std::string shown;
  };
  // In the third row the text "00000000000017" and the number 17 are the same element, so the fill
  // overwrites 70. In the fourth, each multiple of 3 removes the key before it: 2, 5 up to 29, ten
  // keys summing to 155, which leaves 20 elements and 465 - 155 = 310. In the fifth, foreach also
  // visits elements added during the loop, until n reaches 5. In the last, reading a[3], a[2] and
  // a[5] creates them as 0.
  const Case cases[] = {
      {"ascending, then descending past the end, read by subscript",
       " foreach i in (1, 5)\n  let a[i] = i * 2\n endfor\n foreach i in (9, 6, -1)\n  let a[i] = i * 2\n endfor\n"
       " let r = 0\n foreach i in (1, 9)\n  let r += a[i]\n endfor\n let a[0] = r\n" +
           std::string(kReadBack),
       "0=90,1=2,2=4,3=6,4=8,5=10,6=12,7=14,8=16,9=18, n=10 s=180"},
      {"holes, negative, fractional and saturated keys",
       " let a[40] = 1\n let a[-5] = 2\n let a[-0.5] = 3\n let a[7.9] = 4\n let a[-7.9] = 5\n"
       " let a[2147483647] = 6\n let a[100000000000000000000] = 7\n let a[0] += 10\n" +
           std::string(kReadBack),
       "-5=2,-7=5,0=13,7=4,40=1,2147483647=7, n=6 s=32"},
      {"number keys around texts, and texts that name number keys",
       " let a[\"0000000000001a\"] = 5\n let a[\"00000000000017\"] = 70\n foreach i in (15, 22)\n  let a[i] = i\n"
       " endfor\n let a[\"zz\"] = 1\n let a[23] = 23\n let a[\"00000000000016\"] += 100\n return _NTDump(a)\n",
       "00000000000015\tident\t15\n00000000000016\tident\t116\n00000000000017\tident\t17\n"
       "00000000000018\tident\t18\n00000000000019\tident\t19\n0000000000001a\tident\t5\n"
       "00000000000020\tident\t20\n00000000000021\tident\t21\n00000000000022\tident\t22\n"
       "00000000000023\tident\t23\nzz\tident\t1\n"},
      {"removal in the middle of a fill",
       " foreach i in (1, 30)\n  let a[i] = i\n  if Int(i / 3) * 3 = i\n   let d = DeleteElement(a, i - 1)\n  endif\n"
       " endfor\n let e = ElementExists(a, 2) * 10 + ElementExists(a, 3)\n let s = 0\n foreach k in array a\n"
       "  let s += a[k]\n endfor\n return Concat(CountElements(a), \",\", s, \",\", e)\n",
       "20,310,1"},
      {"foreach while the array grows",
       " let a[1] = 1\n let n = 0\n foreach k in array a\n  let n += 1\n  if n < 5\n   let a[n + 1] = a[k] * 10\n"
       "  endif\n endfor\n" +
           std::string(kReadBack),
       "1=1,2=10,3=100,4=1000,5=10000, n=5 s=11111"},
      {"reading a missing element makes it",
       " let s = a[3] + a[2]\n let a[1] = a[5]\n" + std::string(kReadBack), "1=0,2=0,3=0,5=0, n=4 s=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run(c.body), c.shown);
    // Every row compiles its own "main", so the script is replaced between rows to keep one row's
    // handler and state out of the next.
    DisposeScript();
    NewScript();
  }
}

}  // namespace
