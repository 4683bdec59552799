/*
 * Checks which tokens CParser cuts from short texts by comparing them, rendered as compact
 * strings, with expected ones. The LexerTest fixture fills a name table whose parent is
 * gNameTable; Tokens() resets a parser on a text, reads until the end token and renders each token
 * through Describe(). Tests switch the lexer's modes by setting parser fields first, or subclass
 * CParser to feed lines and record its hooks. Identifiers inserted during a test stay in the
 * table, so the order of texts within one test can matter.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "foundation/pstring_test_util.h"
#include "platform/locale_settings.h"
#include "records/schema_tables.h"
#include "script/foreach_iterator.h"
#include "script/identifier.h"
#include "script/lexer_hooks.h"
#include "script/lexer_keywords.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "script/parser_test_util.h"
#include "script/token_kinds.h"
#include "storage/schema.h"

namespace {

// One token as text: its kind, then its operand: "text", #number, @date, E<error code>,
// or k<kind> for a reference.
std::string Describe(std::int32_t kind, const ScriptValue* operand) {
  std::string out = std::to_string(kind);
  // An operator has no operand and prints as its kind alone: + is 4, while the number 1 is 10#1.
  if (!operand) return out;
  char number[64];
  switch (operand->kind) {
    // Only control characters are escaped, so a line break in a literal prints as \n while quotes
    // and backslashes stand as they are.
    case kValueText: return out + "\"" + EscapeControlCharacters(P(std::string(operand->Text()))) + "\"";
    case kValueNumber: std::snprintf(number, sizeof number, "#%.15g", operand->payload.number); return out + number;
    case kValueDate: return out + "@" + std::to_string(operand->payload.date);
    case kValueError: return out + "E" + std::to_string(operand->payload.code);
    // The number after k is the operand's kind, not the token's: Pi in tree mode gives 9k21.
    default: return out + "k" + std::to_string(operand->kind);
  }
}

class LexerTest : public ParserStateTest {
 protected:
  void SetUp() override {
    ParserStateTest::SetUp();
    UseLocale(LocaleSettings::EnglishMonthFirst());
    names = new CNameTable(gNameTable, "test");
    names->Insert(NewIdentifier(P("x"), kValueNumber, 5.0));
    names->Insert(NewIdentifier(P("Greeting"), kValueText, P("hi")));
    CVariable* pi = NewIdentifier(P("Pi"), kValueConst);
    pi->SetNumber(3.0);
    names->Insert(pi);
    // Keywords live in the same table as identifiers, so let is found by the same lookup as x and
    // its stored integer becomes the token kind.
    AddKeywordsToNameTable(names, StatementWords(), StatementWordTokens());
  }
  void TearDown() override {
    names->DisposeAll();
    // The locale outlives the fixture, so a test that chose a decimal comma must not leave it to
    // the next one.
    UseLocale(LocaleSettings::EnglishMonthFirst());
    ParserStateTest::TearDown();
  }
  static void UseLocale(const LocaleSettings& locale) {
    // The locale is stored first, so the number formatter is initialised with the new separators
    // already in place.
    SetCurrentLocale(locale);
    StartNumFormatter().INumFormatter();
  }

  // The tokens of text up to and including the end.
  std::string Tokens(CParser& parser, const std::string& text) {
    // Mode fields set beforehand, such as mBuildTree and mDeclarationKind, stay in force across
    // this reset, and so does an open block comment.
    parser.ResetForText(text.c_str(), names);
    std::string out;
    // If the end token never comes, the loop still stops after 200 tokens and the missing final 1
    // fails the comparison.
    for (int i = 0; i < 200; ++i) {
      parser.NextToken();
      out += (out.empty() ? "" : " ") + Describe(parser.mToken, parser.mTokenOperand);
      if (parser.mToken == kTokenEnd) break;
    }
    return out;
  }
  std::string Tokens(const std::string& text) {
    // A new parser for each text, so no mode, error or open comment carries over; identifiers in
    // names do.
    CParser parser;
    return Tokens(parser, text);
  }

  CNameTable* names = nullptr;
};

// In "10#1 4 10#2 6 10#3 1" the 10s are literals with their values, 4 and 6 are + and *, and the
// last 1 is the end.
TEST_F(LexerTest, CutsTextIntoTokens) {
  struct Case {
    const char* text;
    const char* tokens;
  };
  // Names give their value because no tree is built: x is 5. "\xC2" "1" is written as two strings
  // since a hex escape would swallow the 1. #ffffffff is the largest 32-bit value, and one digit
  // more gives 0. The date 20240131 lies 43860 days after the start of 1904, times 86400 seconds.
  const Case cases[] = {
      {"", "1"},
      {"1+2*3", "10#1 4 10#2 6 10#3 1"},
      // Operators, with the three spellings of "not equal" and the doubled and/or.
      {"( ) [ ] + += - * / , = ==", "2 3 85 86 4 107 5 6 7 21 12 25 1"},
      {"<> != \xE2\x89\xA0 < <= \xE2\x89\xA4 > >= \xE2\x89\xA5", "13 13 13 15 14 14 17 16 16 1"},
      {"& && | || ! \xC2\xB1 \xE2\x80\xA6", "18 18 19 19 20 22 23 1"},
      {"1&&2", "10#1 18 10#2 1"},
      {"1||2", "10#1 19 10#2 1"},
      // A stray byte is an unknown character, never a silently skipped one.
      {"\xC2" "1", "0 10#1 1"},
      {"\xE2\x89" "1", "0 0 10#1 1"},
      {"\xE2\x80\xA2", "0 0 0 1"},
      {"@ $ ~ ?", "0 0 0 0 1"},
      // Ends and comments.
      {"x;y", "9#5 1"},
      {"x // 1 + 2", "9#5 1"},
      {"x /* 1 + */ + 2", "9#5 4 10#2 1"},
      {" \t\r\nx", "9#5 1"},
      // Numbers.
      {"1.5 .5 007", "10#1.5 10#0.5 10#7 1"},
      {"#ff #FF #ffffffff #100000000", "10#255 10#255 10#4294967295 10#0 1"},
      {"12x", "10#12 9#5 1"},
      // Text literals and their escapes.
      {"\"abc\"", "10\"abc\" 1"},
      {R"("a\"b")", "10\"a\"b\" 1"},
      {R"("back\\slash")", "10\"back\\slash\" 1"},
      {R"("\n\r\t\q")", "10\"\\n\\r\\tq\" 1"},
      {"`say \"hi\"`", "10\"say \"hi\"\" 1"},
      {"\x1C" "both \" and `\x1C", "10\"both \" and `\" 1"},
      {"\"\"", "10\"\" 1"},
      // Here-documents: the character after the word is dropped.
      {"<<END abcEND+1", "10\"abc\" 4 10#1 1"},
      {"<<E\txE", "10\"x\" 1"},
      // Dates: seconds since 1904.
      {"'20240131'", "10@3789504000 1"},
      {"'2024-01-31' + 1", "10@3789504000 4 10#1 1"},
      // Names: operator words in any case, keywords, values.
      {"And and AND or Not", "18 18 18 19 20 1"},
      {"let LET Foreach endfor uses", "27 27 34 37 106 1"},
      {"Greeting PI", "9\"hi\" 9#3 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
}

// An error does not end the run: the bad text becomes a token whose operand holds the code, and
// the text behind it is cut as usual.
TEST_F(LexerTest, LexicalErrorsRecordTheFirstCodeAndTheFailingName) {
  struct Case {
    std::string text;
    const char* tokens;
    ScriptErrorCode error;
    std::string failingName;
  };
  // 63 bytes is the longest name kept. The 64th character of name64 is read but dropped, so the
  // failing name equals name63; the lookup is skipped, and the identifier of that name inserted
  // below is not taken for it.
  const std::string name63(63, 'n'), name64 = name63 + "m";
  names->Insert(NewIdentifier(P(name63), kValueNumber, 63.0));
  const Case cases[] = {
      {"\"abc", "10E2 1", kErrUnterminatedQuote, ""},
      {"'2024", "10E2 1", kErrUnterminatedQuote, ""},
      {"<<END abc", "10E2 1", kErrUnterminatedQuote, ""},
      {"<<" + std::string(17, 'W') + " + x", "10E2 4 9#5 1", kErrUnterminatedQuote, ""},
      {"<< x", "10E2 9#5 1", kErrUnterminatedQuote, ""},
      {"nosuch + x", "9E9 4 9#5 1", kErrUnknownIdentifier, "nosuch"},
      {name63, "9#63 1", kScriptNoError, ""},
      {name64 + "+1", "9E9 4 10#1 1", kErrUnknownIdentifier, name63},
      // Only the first error is kept.
      {"a1 + \"b", "9E9 4 10E2 1", kErrUnknownIdentifier, "a1"},
  };
  for (const Case& c : cases) {
    CParser parser;
    EXPECT_EQ(Tokens(parser, c.text), c.tokens) << c.text;
    EXPECT_EQ(parser.mError, c.error) << c.text;
    EXPECT_EQ(PStrToString(parser.mFailingName), c.failingName) << c.text;
  }
}

// A line of a literal may hold 2047 bytes. With 2048 it becomes error 33, and lexing resumes
// behind the closing quote, so +1 still gives its two tokens.
TEST_F(LexerTest, TextLiteralLinesAreBounded) {
  const std::string fits = "\"" + std::string(2047, 'a') + "\"";
  const std::string over = "\"" + std::string(2048, 'a') + "\"+1";
  CParser parser;
  EXPECT_EQ(Tokens(parser, fits).substr(0, 2), "10");
  // The current token is now the end, which has no operand; the literal's operand belonged to the
  // token before.
  EXPECT_EQ(parser.mTokenOperand, nullptr);
  EXPECT_EQ(parser.mError, kScriptNoError);
  EXPECT_EQ(Tokens(parser, over), "10E33 4 10#1 1");
  EXPECT_EQ(parser.mError, 33);
  // The bound is per line, and the escaped byte counts once.
  EXPECT_EQ(Tokens(parser, "\"" + std::string(2046, 'a') + "\\n\"").substr(0, 3), "10\"");
  // Date quotes keep to the same bound, and the whole run of digits is consumed with the one error
  // token.
  EXPECT_EQ(Tokens(parser, "'" + std::string(3000, '1') + "'"), "10E33 1");
}

// A script parser whose lines come from a list, recording the colouring reports.
class LineParser : public CParser {
 public:
  // mText will point into these strings, so the list must stay unchanged while the parser reads.
  explicit LineParser(std::vector<std::string> following) : mLines(std::move(following)) {}
  // The position restarts at 0 because mText is now another string. When the list is used up, both
  // stay as they were.
  bool ReadNextLine() override {
    if (mNext >= mLines.size()) return false;
    mText = mLines[mNext++].c_str();
    mPos = 0;
    return true;
  }
  void ReportToken(std::int32_t kind, std::int32_t first, std::int32_t last) override {
    mReports.push_back(std::to_string(kind) + "@" + std::to_string(first) + ".." + std::to_string(last));
  }
  // ResolveName() asks this only for a name being declared that no table in the chain holds.
  bool IsReservedWord(ConstStr255Param name) override { return PStrToString(name) == "reserved"; }
  std::vector<std::string> mLines;
  std::size_t mNext = 0;
  std::vector<std::string> mReports;
};

TEST_F(LexerTest, LiteralsAndCommentsGoOnOverScriptLines) {
  {
    // The open quote makes the lexer fetch the next line; the two are joined by a line break, and
    // + 1 behind the closing quote is cut normally.
    LineParser parser({"second\" + 1"});
    EXPECT_EQ(Tokens(parser, "\"first"), "10\"first\\nsecond\" 4 10#1 1");
  }
  {
    // Nothing follows the word on its line, so the content starts on the next one. The END line
    // closes the text without becoming part of it. Lines are not fetched between tokens, so "+ 1"
    // is never read.
    LineParser parser({"line one", "line two", "END", "+ 1"});
    EXPECT_EQ(Tokens(parser, "<<END"), "10\"line one\\nline two\\n\" 1");
  }
  {
    // Here the content starts on the first line, after the dropped space, and following lines keep
    // their indentation.
    LineParser parser({"  more", "ENDX"});
    EXPECT_EQ(Tokens(parser, "<<ENDX start"), "10\"start\\n  more\\n\" 1");
  }
  // A block comment left open stays open on the next line.
  LineParser parser({});
  EXPECT_EQ(Tokens(parser, "x /* open"), "9#5 1");
  EXPECT_TRUE(parser.mInBlockComment);
  // The reset inside Tokens() keeps mInBlockComment, so this text begins within the comment and x
  // is the first token.
  EXPECT_EQ(Tokens(parser, "still */ x + 1"), "9#5 4 10#1 1");
  EXPECT_FALSE(parser.mInBlockComment);
}

TEST_F(LexerTest, ColouringReportsTokenKindsAndPositions) {
  LineParser parser({});
  parser.mColouring = true;
  parser.mBuildTree = true;
  // Reported kinds are finer than token kinds: Pi, the literals and the unknown name get kinds of
  // their own, while + reports its token kind 4. The two comments yield no token but are reported
  // as 88.
  EXPECT_EQ(Tokens(parser, "Pi 1 \"t\" '20240131' nosuch + /* c */ // d"), "9k21 10#1 10\"t\" 10@3789504000 9E9 4 1");
  // A token starts at the index of its first character less one; it ends at its last.
  const std::vector<std::string> expected = {"93@-1..1", "91@2..3",   "89@4..7",   "90@8..18",
                                             "92@19..25", "4@26..27", "88@28..35", "88@36..40"};
  EXPECT_EQ(parser.mReports, expected);
  parser.ReleaseOperands();

  // Names being declared: constants 93, properties 94.
  CNameTable locals(names, "local");
  struct Case {
    std::int32_t declarationKind;
    bool property;
    const char* report;
  };
  // The third case meets the cst that the first one inserted into locals. Its report follows the
  // declaration under way, so it is 28 and not 93.
  for (const Case& c : {Case{kDeclareConstant, false, "93@-1..2"}, Case{kDeclareVariable, true, "94@-1..2"},
                        Case{kDeclareVariable, false, "28@-1..2"}}) {
    parser.mReports.clear();
    parser.mDeclarationKind = c.declarationKind;
    parser.mDeclaringProperty = c.property;
    parser.ResetForText(c.property ? "prp" : "cst", &locals);
    parser.NextToken();
    EXPECT_EQ(parser.mReports, std::vector<std::string>{c.report});
  }
  // The stored references point to identifiers in locals, so the slots are released while those
  // still exist.
  parser.ReleaseOperands();
  locals.DisposeItems();
}

TEST_F(LexerTest, KeywordListsKeepTheirTokenNumbers) {
  // With no parent table, a word can be found only through the lists added here.
  CNameTable keywords(nullptr, "keywords");
  AddKeywordsToNameTable(&keywords, DeclarationWords(), DeclarationWordTokens());
  AddKeywordsToNameTable(&keywords, LoopTypeWords(), LoopTypeWordTokens());
  CParser parser;
  parser.ResetForText("onserver library_function account user2 textfile contacts assetlog Shared", &keywords);
  std::string out;
  // Eight words and the end token.
  for (int i = 0; i < 9; ++i) {
    parser.NextToken();
    out += std::to_string(parser.mToken) + " ";
  }
  EXPECT_EQ(out, "45 108 51 71 83 101 105 100 1 ");
  keywords.DisposeItems();
}

TEST_F(LexerTest, DecimalCommaLocalesReadNumbersAndArguments) {
  LocaleSettings french;
  french.decimalSeparator = ",";
  french.monetaryThousandsSeparator = "\xC2\xA0";  // two bytes: accepted and dropped
  UseLocale(french);
  // The point is still read as a decimal mark beside the comma, so 2.5 keeps its value.
  EXPECT_EQ(Tokens("1,5 2.5 1\xC2\xA0" "000"), "10#1.5 10#2.5 10#1000 1");
  // The sign shares its first byte with the thousands separator; only the full two-byte sequence
  // is dropped.
  EXPECT_EQ(Tokens("5\xC2\xB1" "1"), "10#5 22 10#1 1");  // a lone lead byte stays an operator
  CParser inCall;
  inCall.ResetForText("1,5 2.5", names);
  // Within call arguments the comma separates: 1,5 was 1.5 above and is now 1, a comma (21) and 5.
  inCall.mArgDepth = 1;
  std::string out;
  for (int i = 0; i < 5; ++i) {
    inCall.NextToken();
    out += Describe(inCall.mToken, inCall.mTokenOperand) + " ";
  }
  EXPECT_EQ(out, "10#1 21 10#5 10#2.5 1 ");

  LocaleSettings german;
  german.decimalSeparator = ",";
  // Now the point groups thousands, so it is skipped and the comma starts the fraction.
  german.monetaryThousandsSeparator = ".";
  UseLocale(german);
  EXPECT_EQ(Tokens("1.234,5"), "10#1234.5 1");
}

// A callable name gives token 11 without an operand. What to call is put into mCallee, which still
// holds it after the following tokens have been read.
TEST_F(LexerTest, CallableNamesCarryTheirDescriptor) {
  // Nothing is called; the variable only supplies an address to compare.
  int routine = 0;
  CVariable* function = NewIdentifier(P("Twice"), kValueFunction);
  function->mValue.auxiliary.routine = &routine;
  names->Insert(function);
  CVariable* handler = NewIdentifier(P("OnOpen"), kValueHandler);
  names->Insert(handler);
  int compiled = 0;
  SetCompiledHandlerRoutine(&compiled);

  CParser parser;
  EXPECT_EQ(Tokens(parser, "Twice("), "11 2 1");
  EXPECT_EQ(parser.mCallee.kind, kValueFunction);
  EXPECT_EQ(parser.mCallee.auxiliary.routine, &routine);
  EXPECT_EQ(Tokens(parser, "onopen"), "11 1");
  EXPECT_EQ(parser.mCallee.kind, kValueHandler);
  EXPECT_EQ(parser.mCallee.payload.identifier, handler);
  EXPECT_EQ(parser.mCallee.auxiliary.routine, &compiled);
  // compiled is a local variable, so the installed pointer must be cleared before it goes out of
  // scope.
  SetCompiledHandlerRoutine(nullptr);
}

TEST_F(LexerTest, PublicHandlersTellTheCompilingScriptOnlyWhenItHasAName) {
  // Overrides the two hooks ResolveName() uses for a public handler: the script name decides
  // whether a report is made, and the other records it.
  struct Compiler : CParser {
    ConstStr255Param ScriptName() override { return mName; }
    void NoteHandlerCaller(CIdentifier* handler) override { mNoted.push_back(handler); }
    // A length byte of 0 means the script has no name.
    Str255 mName = {0};
    std::vector<CIdentifier*> mNoted;
  };
  auto* handler = static_cast<CHandler*>(NewIdentifier(P("Shared"), kValueHandler));
  handler->mPublic = true;
  names->Insert(handler);
  Compiler compiler;
  Tokens(compiler, "Shared");
  EXPECT_TRUE(compiler.mNoted.empty());
  // Seven bytes: the length byte and the six letters.
  std::memcpy(compiler.mName, P("Caller").s, 7);
  // The name is present now, so only this flag holds the report back.
  compiler.mCheckOnly = true;
  Tokens(compiler, "Shared");
  EXPECT_TRUE(compiler.mNoted.empty());
  compiler.mCheckOnly = false;
  Tokens(compiler, "Shared");
  EXPECT_EQ(compiler.mNoted, std::vector<CIdentifier*>{handler});
}

TEST_F(LexerTest, TreeModeRefersToIdentifiers) {
  CParser parser;
  parser.mBuildTree = true;
  // In tree mode the operand refers to the identifier instead of holding its value: class 19 for
  // the variable, 21 for the constant.
  EXPECT_EQ(Tokens(parser, "x Pi"), "9k19 9k21 1");
  // A variable holding a selection is referred to as a plain identifier: releasing the
  // slot must not dispose the identifier as if it were the selection.
  names->Insert(NewIdentifier(P("Sel"), kValueSelection, static_cast<void*>(nullptr)));
  EXPECT_EQ(Tokens(parser, "Sel"), "9k19 1");
  parser.ReleaseOperands();
}

TEST_F(LexerTest, DeclaringMakesNewIdentifiersInTheParsersTable) {
  CNameTable locals(names, "local");
  LineParser parser({});
  parser.mBuildTree = true;
  parser.mDeclarationKind = kDeclareVariable;
  struct Case {
    const char* text;
    const char* tokens;
    bool declared;
  };
  const Case cases[] = {
      {"fresh", "28k6 1", true},    // declared, not yet assigned: class 6
      {"fresh", "28k6 1", false},   // now in the parser's table
      {"x", "28k19 1", false},      // in the parent: the same identifier
      {"let", "27 1", false},       // a keyword stays a keyword
  };
  // The cases share one parser and one table, so their order matters: the second fresh finds what
  // the first one declared.
  for (const Case& c : cases) {
    parser.ResetForText(c.text, &locals);
    parser.NextToken();
    // Only one token was read, so the expected string is cut at its first space: "28k6 1" becomes
    // "28k6".
    EXPECT_EQ(Describe(parser.mToken, parser.mTokenOperand), std::string(c.tokens).substr(0, std::string(c.tokens).find(' '))) << c.text;
    EXPECT_EQ(parser.mDeclaredNewIdentifier, c.declared) << c.text;
  }
  EXPECT_NE(CNameTable::Lookup(&locals, P("fresh"), 1), nullptr);
  EXPECT_EQ(CNameTable::Lookup(&locals, P("x"), 1), nullptr);

  // A name that exists only further out (in gNameTable) is declared here, with a warning.
  CParser scriptless;
  scriptless.mDeclarationKind = kDeclareVariable;
  // The chain is locals, names, gNameTable. A declaration reuses a name found in the first two, as
  // with x above; NULL is only in the third, so locals gets an identifier of its own.
  scriptless.ResetForText("NULL", &locals);
  scriptless.NextToken();
  CIdentifier* own = CNameTable::Lookup(&locals, P("NULL"), 1);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(scriptless.mLastDeclared, own);
  EXPECT_TRUE(scriptless.mDeclaredNewIdentifier);

  // The name is in no table, so IsReservedWord() is asked and refuses it before anything is
  // inserted.
  parser.ResetForText("reserved", &locals);
  parser.NextToken();
  EXPECT_EQ(parser.mError, kErrReservedWord);
  locals.DisposeItems();
}

TEST_F(LexerTest, UnknownNamesCanBeCollectedAsNumbers) {
  CParser parser;
  parser.mCollectUnknownNames = true;
  // The unknown name enters the table as the number 0 and raises no error. Lookups ignore case, so
  // NEWNAME finds it below.
  EXPECT_EQ(Tokens(parser, "newname + 1"), "9#0 4 10#1 1");
  EXPECT_EQ(parser.mError, kScriptNoError);
  EXPECT_NE(CNameTable::Lookup(names, P("NEWNAME"), 1), nullptr);
}

TEST_F(LexerTest, NamedFormulasAreEvaluatedOnUse) {
  // The formula is stored as text; the kind decides whether its first result replaces it
  // (kValueUneval) or it is worked out at each use (kValueExpr).
  const auto formula = [this](const char* name, std::int32_t kind, const char* text) {
    CVariable* variable = NewIdentifier(P(name), kind);
    variable->mValue.payload.handle = NewTextHandle(text);
    names->Insert(variable);
  };
  formula("Once", kValueUneval, "x * 2");
  formula("Every", kValueExpr, "x + 1");
  formula("Self", kValueUneval, "Self + 1");
  formula("Broken", kValueExpr, "x + nosuch");

  // x is 5, so Once gives 10 and Every gives 6.
  EXPECT_EQ(Tokens("Once + Every"), "9#10 4 9#6 1");
  EXPECT_EQ(CNameTable::Lookup(names, P("Once"), 1)->mValue.kind, kValueNumber);  // kept
  EXPECT_EQ(CNameTable::Lookup(names, P("Every"), 1)->mValue.kind, kValueExpr);   // stays text
  // Self is marked busy while its text is parsed, so meeting it again inside gives error 11. The
  // mark is gone afterwards.
  EXPECT_EQ(Tokens("Self"), "9E11 1");
  EXPECT_FALSE(CNameTable::Lookup(names, P("Self"), 1)->mBusy);

  CParser parser;
  const StObjectNumber object(4);
  // A nested parser reads the formula, and its error and failing name are copied to this one: the
  // name reported is nosuch, not Broken.
  Tokens(parser, "Broken");
  EXPECT_EQ(parser.mError, kErrUnknownIdentifier);
  EXPECT_EQ(PStrToString(parser.mFailingName), "nosuch");
  EXPECT_EQ(gCurrentObjectNumber, 4);

  // A chain of formulas naming formulas: a short one is followed to its end, a long one
  // ends in error 5 ("Expression too complex") rather than exhausting the stack.
  for (int i = 1; i <= 400; ++i)
    formula(("F" + std::to_string(i)).c_str(), kValueExpr, i == 400 ? "7" : ("F" + std::to_string(i + 1)).c_str());
  // Each formula adds 10 to the nesting. F350 to F400 are 51 formulas, at least 510 in all, which
  // still fits; from F1 it would be 400 formulas and 4000.
  EXPECT_EQ(Tokens("F350"), "9#7 1");
  CParser deep;
  EXPECT_EQ(Tokens(deep, "F1"), "9E5 1");
  EXPECT_EQ(deep.mError, kErrTooComplex);
}

TEST_F(LexerTest, ExpectConsumesOnlyTheExpectedToken) {
  struct Case {
    std::int32_t expected;
    ScriptErrorCode error;
  };
  // Three kinds have an error code of their own; the comma shows the general syntax error.
  for (const Case& c : {Case{kTokenOpenParen, kErrExpectedOpenParen}, Case{kTokenCloseParen, kErrExpectedCloseParen},
                        Case{kTokenRangeTo, kErrExpectedEllipsis}, Case{kTokenComma, kErrSyntax}}) {
    CParser parser;
    parser.ResetForText("x )", names);
    parser.NextToken();
    parser.Expect(c.expected);
    EXPECT_EQ(parser.mError, c.error);
    EXPECT_EQ(parser.mToken, kTokenIdentifier);  // not consumed
  }
  CParser parser;
  parser.ResetForText("( x", names);
  parser.NextToken();
  // On a match Expect() reads the following token itself, so x is already current afterwards.
  parser.Expect(kTokenOpenParen);
  EXPECT_EQ(parser.mToken, kTokenIdentifier);
  EXPECT_EQ(parser.mError, kScriptNoError);
}

class LoopVariableLexerTest : public LexerTest {
 protected:
  void SetUp() override {
    LexerTest::SetUp();
    loop = NewIdentifier(P("t"), kValueLoopControl);
    // Only a variable bound to a table has members; x has none, so x.AccountCode stays an unknown
    // name.
    BindLoopVariableTable(loop, 1);  // Ledger
    names->Insert(loop);
  }
  void TearDown() override {
    // The factory outlives the fixture, and the test's first t.getbalance counts on none being
    // installed.
    SetObjectFunctionFactory(nullptr);
    LexerTest::TearDown();
  }
  // Records each request, so the test can tell a newly made method from one found by lookup.
  // ResolveLoopVariableMember() inserts the result into the parser's table.
  static CVariable* MakeMethod(ConstStr255Param name, std::int16_t table, const char* method, CIdentifier*) {
    sMade.push_back(std::to_string(table) + ":" + method);
    CVariable* variable = NewIdentifier(name, kValueFunction);
    variable->mFixed = true;
    return variable;
  }
  StCurrentSchema schema{&CurrentSchema()};
  CVariable* loop = nullptr;
  // Static because MakeMethod is installed as a plain function; entries therefore last from test
  // to test until cleared.
  static std::vector<std::string> sMade;
};
std::vector<std::string> LoopVariableLexerTest::sMade;

TEST_F(LoopVariableLexerTest, DottedNamesAreFieldsInTreeModeAndMethodsWhenKnown) {
  CParser parser;
  parser.mBuildTree = true;
  EXPECT_EQ(Tokens(parser, "t.accountcode"), "9k24 1");
  // The parser is new, so its first operand is in slot 0.
  const ScriptValue& reference = parser.mOperands[0];
  EXPECT_EQ(reference.payload.identifier, loop);
  EXPECT_EQ(LoopFieldTable(reference), 1);
  EXPECT_EQ(LoopFieldNumber(reference), FindFieldIndex(1, P("AccountCode")));

  // Not a field: a record method of the table, made once through the installed factory.
  EXPECT_EQ(Tokens(parser, "t.getbalance"), "9E9 1");  // no factory yet: unknown
  SetObjectFunctionFactory(&MakeMethod);
  sMade.clear();
  // The method is inserted under the table's own spelling, t.GetBalance. The second text finds it
  // there in spite of the different case, so the factory runs once.
  EXPECT_EQ(Tokens(parser, "t.getbalance"), "11 1");
  EXPECT_EQ(Tokens(parser, "t.GetBalance"), "11 1");
  EXPECT_EQ(sMade, std::vector<std::string>{"1:GetBalance"});
  EXPECT_NE(CNameTable::Lookup(names, P("t.GetBalance"), 1), nullptr);
  // A method of another table, or a variable that is not bound to a table, is unknown.
  EXPECT_EQ(Tokens(parser, "t.SOHForLocation"), "9E9 1");
  EXPECT_EQ(Tokens(parser, "x.AccountCode"), "9E9 1");
}

// The keyword lists are built at their first use, once, whichever threads ask at once (a
// fresh process: the death-test child runs only this test). 0 when both threads got one list.
int KeywordListsFromTwoThreads() {
  const ConstStr255Param* words[2] = {};
  const std::int32_t* tokens[2] = {};
  // Each thread writes only its own array elements, so the list building is all they compete for.
  auto ask = [&](int t) {
    words[t] = LoopTypeWords();
    tokens[t] = LoopTypeWordTokens();
  };
  std::thread first(ask, 0);
  std::thread second(ask, 1);
  first.join();
  second.join();
  std::size_t count = 0;
  while (words[0][count]) ++count;
  // Equal pointers show that both threads got the same lists; the first word must also be the
  // interned copy itself.
  const bool ok = words[0] == words[1] && tokens[0] == tokens[1] && count == 35 && words[0][0] == PStrIntern(words[0][0]);
  return ok ? 0 : 1;
}

TEST(KeywordLists, FirstUseFromTwoThreadsBuildsOneList) {
  // This style starts the test program anew for the child instead of continuing from a fork, so
  // lists built by earlier tests are not inherited.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(KeywordListsFromTwoThreads()), testing::ExitedWithCode(0), "");
}

}  // namespace
