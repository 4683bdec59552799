// The text built-ins through the real parser: UTF-8 characters against bytes, padding,
// searching, replacing, case, trimming, escaping and embedded expressions, with the
// argument-count rule and the errors each one raises or swallows.
#include "script/builtins/text_builtins.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "foundation/log.h"
#include "script/builtins/builtin_test_util.h"

namespace {

using builtin_test::BuiltinTest;
using builtin_test::Case;

using TextBuiltinsTest = BuiltinTest;

// "héllo": é is the two bytes C3 A9.
TEST_F(TextBuiltinsTest, CuttingCountsCharactersOrBytes) {
  ExpectCases({
      {"Left(\"héllo\", 2)", "hé"},
      {"Left(\"héllo\", 2, 1)", "h\xC3"},
      {"Left(\"héllo\", 0)", ""},
      {"Left(\"héllo\", 9)", "héllo"},
      {"Left(\"abc\", 1.5)", "ab"},
      {"Right(\"héllo\", 4, 1)", "éllo"},  // a third argument is not the byte flag
      {"Right(\"héllo\", 4, 0, 1)", "\xA9llo"},
      {"Right(\"héllo\", 9)", "héllo"},
      {"Right(\"héllo\", -1)", ""},
      {"RemoveLeading(\"héllo\", 2)", "llo"},
      {"RemoveLeading(\"héllo\", 1, 0, 1)", "éllo"},
      {"RemoveLeading(\"héllo\", 2, 0, 1)", "\xA9llo"},
      {"RemoveLeading(\"héllo\", 0)", "héllo"},
      {"RemoveLeading(\"héllo\", 5)", ""},
      {"RemoveTrailing(\"héllo\", 4)", "h"},
      {"RemoveTrailing(\"héllo\", 4, 1)", "h\xC3"},
      {"RemoveTrailing(\"héllo\", 5)", ""},
      {"RemoveTrailing(\"héllo\", -2)", "héllo"},
      {"Mid(\"abcdef\", 0, 2)", ""},
      {"Mid(\"abcdef\", 5, 10)", "ef"},
      {"Mid(\"abcdef\", 2, -1)", ""},
      {"Mid(\"héllo\", 2, 2)", "él"},
      {"Mid(\"héllo\", 2, 2, 1)", "\xC3\xA9"},
      {"Mid(\"héllo\", 3, 2, 1)", "\xA9l"},
      {"Mid(\"abc\", 7, 2, 1)", ""},
      // A character of two bytes just past the cut, at its end, and just before it.
      {"Mid(\"abcdé\", 2, 3)", "bcd"},
      {"Mid(\"abcdéf\", 3, 3)", "cdé"},
      {"Mid(\"éabcd\", 2, 3)", "abc"},
      {"Mid(\"abcd\", 3, 2147483647)", "cd"},
      {"Length(\"héllo\")", "5"},
      {"Length(\"héllo\", 1)", "6"},
      {"ByteLength(\"héllo\")", "6"},
  });
}

// Characters counted eight bytes at a time and byte by byte after: a character of two,
// three or four bytes at every place of texts across several words, and texts of
// continuation bytes alone (none starts a character).
TEST(UTF8CharacterCountTest, CountsTheBytesThatStartCharactersAtEveryPlace) {
  for (const std::string wide : {"\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80"}) {
    for (std::size_t length = 0; length <= 19; ++length) {
      for (std::size_t at = 0; at <= length; ++at) {
        const std::string text = std::string(at, 'a') + wide + std::string(length - at, 'z');
        EXPECT_EQ(UTF8CharacterCount(text), length + 1) << length << " " << at << " " << wide.size();
      }
      EXPECT_EQ(UTF8CharacterCount(std::string(length, 'q')), length);
      EXPECT_EQ(UTF8CharacterCount(std::string(length, '\x80')), 0u);
      EXPECT_EQ(UTF8CharacterCount(std::string(length, '\xff')), length);  // a lead byte each
    }
  }
}

// ASCII case changes eight bytes at a time and in the tail: every ASCII byte at every
// place of texts across several words; a high byte leaves the text to the general way.
TEST(ASCIICaseTest, ChangesTheLettersAloneAtEveryPlace) {
  std::string all;
  for (int c = 1; c < 0x80; ++c) all += char(c);
  for (const bool upper : {true, false}) {
    for (std::size_t length = 0; length <= 19; ++length) {
      for (std::size_t start = 0; start + length <= all.size(); start += 7) {
        const std::string text = all.substr(start, length);
        std::string expected = text;
        for (char& c : expected) c = char(upper ? std::toupper(c) : std::tolower(c));
        ScriptValue result;
        ASSERT_TRUE(SetASCIICaseResult(&result, text, upper));
        EXPECT_EQ(result.Text(), expected) << upper << " " << start << " " << length;
        result.Clear();  // a value releases its text only when cleared
        std::string inPlace = text;
        ASSERT_TRUE(ChangeASCIICaseInPlace(inPlace.data(), inPlace.size(), upper));
        EXPECT_EQ(inPlace, expected);
      }
    }
    ScriptValue result;
    EXPECT_FALSE(SetASCIICaseResult(&result, "abcdefgh\xc3\xa9", upper));
    EXPECT_EQ(result.kind, kValueEmpty);
    result.SetText("kept");
    EXPECT_FALSE(SetASCIICaseResult(&result, "\xc3\xa9", upper));  // a text result released
    EXPECT_EQ(result.kind, kValueEmpty);
    // A high byte in one word or past it, first or last: the text is left as it was.
    for (const std::string wide : {"abcdefgh\xc3\xa9", "ab\xc3\xa9", "abcdefg\x80", "\xff", "\xc3\xa9xyzabcdefgh"}) {
      std::string kept = wide;
      EXPECT_FALSE(ChangeASCIICaseInPlace(kept.data(), kept.size(), upper)) << wide;
      EXPECT_EQ(kept, wide);
    }
  }
}

TEST_F(TextBuiltinsTest, BuildingAndCounting) {
  ExpectCases({
      {"Char(233)", "é"},
      {"Char(65.9)", "A"},
      {"Char(8364)", "€"},
      {"Char(128512)", "\xF0\x9F\x98\x80"},
      {"Char(55296)", ""},
      {"Char(1114112)", ""},
      {"Concat()", ""},
      {"Concat(\"a\", 1, \"b\")", "a1b"},
      {"ConcatWith(\", \", \"a\", \"\", \"b\")", "a, b"},
      {"ConcatAllWith(\", \", \"a\", \"\", \"b\")", "a, , b"},
      {"ConcatWith(\"-\")", ""},
      {"CountLines(\"a\\nb\")", "2"},
      {"CountLines(\"a\\nb\\n\")", "2"},
      {"CountLines(\"\")", "0"},
      {"CountLines(\"a;b;c\", \";\")", "3"},
      {"CountLines(\"a;b\", \";\", 1)", "1"},  // a delimiter only with exactly two arguments
  });
}

TEST_F(TextBuiltinsTest, CharLogsRefusedCodePoints) {
  EXPECT_EQ(Shown("Char(0)"), "");
  EXPECT_EQ(GetLastMessage(), "Char() called for NUL");
  EXPECT_EQ(Shown("Char(57343)"), "");
  EXPECT_EQ(GetLastMessage(), "Char() called for invalid codepoint dfff");
}

TEST_F(TextBuiltinsTest, Pad) {
  ExpectCases({
      {"Pad(\"42\", 5)", "00042"},
      {"Pad(\"ab\", 5)", "ab   "},
      {"Pad(\"ab\", 5, \"*\", \"R\")", "***ab"},
      {"Pad(\"ab\", 5, \"*\")", "ab***"},
      {"Pad(\"42\", 5, \" \")", "42   "},
      {"Pad(\"42\", 5, \"0\", \"L\")", "42000"},
      {"Pad(\"ab\", 5, \"xy\")", "ab   "},  // not one byte: the default pad
      {"Pad(\"abcdef\", 3)", "abc"},
      {"Pad(\"ab\", 258)", "ab"},
      {"Pad(\"a\", 258)", "a "},
      {"Pad(\"éa\", 1)", "\xC3"},
  });
}

TEST_F(TextBuiltinsTest, SearchingAndReplacing) {
  ExpectCases({
      {"PositionInText(\"Hello\", \"LL\")", "3"},
      {"PositionInText(\"abcabc\", \"b\", 3)", "5"},
      {"PositionInText(\"abc\", \"\")", "1"},
      {"PositionInText(\"abc\", \"x\")", "0"},
      {"PositionInText(\"héllo\", \"L\")", "3"},
      {"PositionInText(\"héllo\", \"L\", 0, 1)", "4"},
      {"PositionInText(\"héllo héllo\", \"é\", 3)", "8"},
      {"PositionInText(\"ÉÉ\", \"é\")", "0"},  // only ASCII letters ignore case
      {"Position(\"abcabc\", \"C\", 4)", "6"},
      {"Replace(\"aaa\", \"a\", \"aa\")", "aaaaaa"},
      {"Replace(\"abc\", \"\", \"x\")", "abc"},
      {"Replace(\"aAa\", \"a\", \"b\")", "bAb"},
      {"Replace(\"aaaaa\", \"aa\", \"b\")", "bba"},
  });
}

TEST_F(TextBuiltinsTest, CaseTrimAndEscape) {
  ExpectCases({
      {"Lower(\"ABC def\")", "abc def"},
      {"Lower(\"ÀÉÎ X\")", "àéî x"},
      {"Lower(\"@AZ[`az{\")", "@az[`az{"},
      {"Lower(\"\")", ""},
      {"Lower(12)", "12"},
      {"Proper(\"hello wORLD\")", "Hello World"},
      {"Proper(\"it's a-ok\")", "It's A-ok"},
      {"Proper(\"élan vital\")", "Élan Vital"},
      {"Trim(\" a \")", "a"},
      {"Trim(\"\\ta\\n\", 0)", "a"},
      {"Trim(\"\\ta\\n\")", "\ta\n"},
      {"Trim(\"   \")", ""},
      {"Esc(\"say \\\"hi\\\" `x` \\\\\")", "say \\\"hi\\\" \\`x\\` \\\\"},
  });
}

TEST_F(TextBuiltinsTest, InsertVarsExpandsAgainstTheCallersNames) {
  Local("qty", kValueNumber)->SetNumber(4);
  Local("inner", kValueText)->SetText("<<1>>");
  ExpectCases({
      {"InsertVars(\"Total: <<1+2>>\")", "Total: 3"},
      {"Munger(\"<<qty * 2>> items\")", "8 items"},
      {"InsertVars(\"[qty] and [ qty ]\", \"[\", \"]\")", "4 and 4"},
      {"InsertVars(\"a <<>> b\")", "a  b"},
      {"InsertVars(\"<<inner>>!\")", "<<1>>!"},  // an inserted value is not expanded again
      {"InsertVars(\"x\", \"[\")", "x"},                // two arguments: the second is ignored
      {"InsertVars(\"x\", \"[\", \"[\")", "0"},         // equal delimiters leave the result unset
      {"InsertVars(\"x\", \"\", \"]\")", "0"},
  });
  EXPECT_EQ(Shown("InsertVars(\"<<nosuch>>!\")"), "!");
  EXPECT_EQ(GetLastMessage(), "Error in embedded expression: Unknown identifier");
  LogMessage("[ERROR] none since");
  {
    // Shown where they stand: between warning signs, or as an HTML span.
    const StInlineEmbeddedErrors shown(false);
    EXPECT_EQ(Shown("InsertVars(\"<<nosuch>>!\")"), "\xE2\x9A\xA0\xEF\xB8\x8FUnknown identifier\xE2\x9A\xA0\xEF\xB8\x8F!");
    const StInlineEmbeddedErrors html(true);
    EXPECT_EQ(Shown("InsertVars(\"<<nosuch>>!\")"), "<span class=\"error\">Unknown identifier</span>!");
  }
  EXPECT_EQ(GetLastMessage(), "none since");
  EXPECT_EQ(Shown("InsertVars(\"<<nosuch>>!\")"), "!") << "logged again once the scopes end";
}

TEST_F(TextBuiltinsTest, WrongArgumentCountsRaiseError6) {
  for (const char* call :
       {"Char()", "Char(1, 2)", "ConcatWith()", "ConcatAllWith()", "CountLines()", "Left(\"a\")", "Right(\"a\")",
        "RemoveLeading(\"a\")", "RemoveTrailing(\"a\")", "Mid(\"a\", 1)", "Length()", "ByteLength()",
        "ByteLength(\"a\", 1)", "Lower()", "Proper(\"a\", \"b\")", "Pad(\"a\")", "PositionInText(\"a\")",
        "Position(\"a\")", "Replace(\"a\", \"b\")", "Esc()", "Trim()", "InsertVars()", "Munger()"})
    EXPECT_EQ(Shown(call), "error 6") << call;
}

TEST_F(TextBuiltinsTest, ErrorArguments) {
  Local("bad", kValueNumber)->mValue.SetError(23);
  ExpectCases({
      {"Concat(\"a\", bad, \"b\")", "error 23"},
      {"Left(bad, 1)", "error 23"},
      {"Left(\"abc\", bad)", "error 23"},
      {"Replace(\"a\", bad, \"b\")", "error 23"},
      {"Length(bad)", "error 23"},  // copied into the result, not raised: the same code shows
      {"Esc(bad)", "error 17"},
      {"CountLines(bad)", "0"},  // no text: the result stays as preset
  });
}

// Length copies an error argument into its result instead of raising it: the call goes on
// to the rest of the expression without an error recorded.
TEST_F(TextBuiltinsTest, LengthCopiesAnErrorWithoutRecordingIt) {
  Local("bad", kValueNumber)->mValue.SetError(23);
  ScriptValue value = Evaluate("Length(bad)");
  EXPECT_TRUE(value.IsError());
  EXPECT_EQ(mParser.mError, kScriptNoError);
  value.Clear();
}

}  // namespace
