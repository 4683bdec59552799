/*
 * Checks identifiers through real objects: class codes, naming, payloads, copies and ownership,
 * array elements, the += statement and generated names. Most tests run a table of cases and move
 * each case's value into a fresh variable with BitsTo, after which the variable releases the
 * storage. Values that stay with the test are cleared by hand, since a ScriptValue does not
 * release what it owns by itself. Ownership mistakes therefore show up mainly as leaks or double
 * frees under a sanitizer, not as failed expectations. The base32 test compares with an installed
 * command-line tool and skips that part when the tool is absent.
 */
#include "script/identifier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <string>

#include "foundation/memory.h"
#include "foundation/pstring.h"
#include "foundation/pstring_test_util.h"
#include "foundation/string_list.h"
#include "platform/testing/run_tool.h"
#include "script/name_table.h"
#include "script/script_table.h"

namespace {

constexpr Date1904 kDay = 86400;
// Lies above 2147483647, so any step that treats dates as signed shows up, yet leaves room below
// 4294967295 for the few days that the += cases add.
constexpr Date1904 kSomeDate = 3900000000u;

Owned<CVariable> Variable(const std::string& name) { return Owned<CVariable>(NewIdentifier(P(name), kValueEmpty)); }

ScriptValue Num(double n) {
  ScriptValue v;
  v.SetNumber(n);
  return v;
}
// The result owns a text handle: whoever receives it must either clear it or hand its bits to a
// variable.
ScriptValue Txt(const std::string& text) {
  ScriptValue v;
  v.SetText(text);
  return v;
}
ScriptValue DateValue(Date1904 date) {
  ScriptValue v;
  v.SetDate(date);
  return v;
}

// A variable that holds a new empty array.
Owned<CVariable> ArrayVariable() {
  return Owned<CVariable>(NewIdentifier(P("arr"), kValueArray, static_cast<void*>(new CAssociativeArray)));
}

TEST(IdentifierTest, ClassCodeFollowsTheValueKindOrTheClass) {
  struct Case {
    ScriptValue value;
    std::int32_t code;
  };
  ScriptValue keyword;
  keyword.kind = kValueKeyword;
  ScriptValue selection;
  selection.kind = kValueSelection;
  ScriptValue array;
  array.SetArray(new CAssociativeArray);
  ScriptValue table;
  table.SetTable(NewScriptTable());
  ScriptValue error;
  error.SetError(kErrTypeConversion);
  ScriptValue handle;
  handle.SetHandle(0);
  // Bits() puts a value into the table without duplicating its storage, so the array and the table
  // each end up with one owner, the variable made for that row.
  Case cases[] = {{Txt("x"), 19},       {Num(1), 19},         {DateValue(1), 19},
                  {handle.Bits(), 19},  {keyword.Bits(), 4},  {array.Bits(), 6},
                  {table.Bits(), 6},    {selection.Bits(), 16}, {error.Bits(), 6},
                  {ScriptValue(), 6}};
  for (Case& c : cases) {
    Owned<CVariable> variable = Variable("v");
    c.value.BitsTo(variable->mValue);  // the variable takes the value over
    EXPECT_EQ(variable->IdentifierClass(), c.code) << "kind " << c.value.kind;
  }
  selection.kind = kValueEmpty;  // no selection object behind it
  // The two get their codes by different ways: the constant overrides IdentifierClass, without
  // which its kind would fall to the default code 6, while the handler relies on the switch over
  // its value kind.
  Owned<CVariable> constant{NewIdentifier(P("k"), kValueConst)};
  Owned<CVariable> handler{NewIdentifier(P("h"), kValueHandler)};
  EXPECT_EQ(constant->IdentifierClass(), kClassConst);
  EXPECT_FALSE(constant->IsAssignable());
  EXPECT_EQ(handler->IdentifierClass(), kClassHandler);
  EXPECT_FALSE(handler->IsAssignable());
  EXPECT_TRUE(Variable("v")->IsAssignable());
}

TEST(IdentifierTest, SetNameCutsToSixtyThreeBytesOnACharacterBoundary) {
  // 62 letters and a two-byte character make 64 bytes. A plain cut at 63 would keep the lone byte
  // 0xC3, so the whole character has to go and 62 bytes remain.
  Owned<CVariable> variable = Variable(std::string(62, 'a') + "\xC3\xA9");
  EXPECT_EQ(Text(variable->mName), std::string(62, 'a'));
  EXPECT_TRUE(variable->mBound);
  // With single-byte characters the full 63 bytes are used.
  Owned<CVariable> exact = Variable(std::string(63, 'b') + "c");
  EXPECT_EQ(Text(exact->mName), std::string(63, 'b'));
}

TEST(IdentifierTest, NewIdentifierTakesThePayloadByKind) {
  Str255 text;
  CToPStr("hello", text);
  Owned<CVariable> textVar{NewIdentifier(P("t"), kValueText, static_cast<ConstStr255Param>(text))};
  text[1] = 'J';  // the identifier holds its own copy
  EXPECT_EQ(textVar->mValue.Text(), "hello");

  // A date past 2^31 seconds, passed as a number or as the bits of a 32-bit integer.
  Owned<CVariable> date{NewIdentifier(P("d"), kValueDate, double(kSomeDate))};
  EXPECT_EQ(date->mValue.payload.date, kSomeDate);
  Owned<CVariable> dateBits{NewIdentifier(P("d"), kValueDate, std::int32_t(kSomeDate))};
  EXPECT_EQ(dateBits->mValue.payload.date, kSomeDate);
  // The cast selects the integer overload, which stores the code in the payload's narrower error
  // field.
  Owned<CVariable> error{NewIdentifier(P("e"), kValueError, std::int32_t(17))};
  EXPECT_EQ(error->mValue.payload.code, 17);
  Owned<CVariable> keyword{NewIdentifier(P("And"), kValueKeyword, std::int32_t(18))};
  EXPECT_EQ(keyword->IdentifierClass(), kClassReservedWord);
  EXPECT_EQ(keyword->mValue.payload.integer, 18);
  // A kind made without a payload must start with zero bits, so that nothing mistakes leftovers
  // for a pointer.
  Owned<CVariable> declared{NewIdentifier(P("p"), kClassParam)};
  EXPECT_EQ(declared->mValue.kind, kClassParam);
  EXPECT_EQ(declared->mValue.payload.bits, 0u);

  // The array is taken over: disposing the identifier releases it (LSan sees a leak or a
  // double free otherwise).
  Owned<CVariable> array = ArrayVariable();
  // The count stays at 1 because the variable takes over the creator's reference instead of adding
  // one of its own.
  EXPECT_EQ(array->mValue.payload.array->mRefCount, 1);
  EXPECT_TRUE(array->IsArray());
}

TEST(IdentifierTest, GetValueCopiesTextsAndRefusesValueLists) {
  Owned<CVariable> variable{NewVariableWithText("name", "some text")};
  ScriptValue copy;
  variable->GetValue(copy);
  variable->SetNumber(3);  // clears the variable's own text
  EXPECT_EQ(copy.Text(), "some text");
  copy.Clear();

  Owned<CVariable> shared = ArrayVariable();
  shared->GetValue(copy);
  EXPECT_EQ(copy.payload.array, shared->mValue.payload.array);
  // One reference belongs to the variable and one to the copy; the Clear below gives the second
  // one back.
  EXPECT_EQ(shared->mValue.payload.array->mRefCount, 2);
  copy.Clear();

  Owned<CVariable> list = Variable("list");
  list->mValue.kind = kValueList;
  // An empty handle is enough, because the list is refused by its kind before its contents matter.
  // Afterwards the variable must still hold the list: only the reader sees the error.
  list->mValue.payload.handle = NewHandle(0);
  list->GetValue(copy);
  EXPECT_EQ(copy.kind, kValueError);
  EXPECT_EQ(copy.payload.code, kErrBadResultType);
  EXPECT_EQ(list->mValue.kind, kValueList);

  Owned<CVariable> nullText = Variable("n");
  nullText->mValue.kind = kValueText;
  // The copy is reused without a Clear, since the error value in it owns no storage.
  nullText->GetValue(copy);
  EXPECT_EQ(copy.kind, kValueText);
  EXPECT_EQ(copy.payload.handle, nullptr);
}

TEST(IdentifierTest, ClonesOwnTheirValueAndHandlerParameters) {
  Owned<CVariable> variable{NewVariableWithText("v", "text")};
  Owned<CVariable> copy{static_cast<CVariable*>(variable->Clone())};
  // If the clone shared the text handle, this would release the text that the clone still shows.
  variable->SetText("changed");
  EXPECT_EQ(copy->mValue.Text(), "text");
  EXPECT_EQ(Text(copy->mName), "v");

  auto* handler = static_cast<CHandler*>(NewIdentifier(P("OnOpen"), kValueHandler));
  ASSERT_NE(handler->mParameters, nullptr);
  handler->mParameters->AppendText(P("first"));
  auto* clone = static_cast<CHandler*>(handler->Clone());
  ASSERT_NE(clone->mParameters, handler->mParameters);
  // The clone goes first on purpose: with a shared list, its disposal would take the original's
  // parameter names along, and the checks below would read freed memory.
  clone->Dispose();
  ASSERT_EQ(handler->mParameters->Count(), 1);
  EXPECT_EQ(Text(handler->mParameters->StringAt(1)->Text()), "first");
  handler->Dispose();
}

// A class that computes its value, as the record fields and globals of other units do.
class CComputedVariable : public CVariable {
 public:
  // The held value stays empty here, so code that read mValue directly, as it may for a plain
  // variable, would miss the 42.
  void GetValue(ScriptValue& value) override { value.SetNumber(42); }
};

TEST(IdentifierTest, OnlyPlainVariablesAreReadAsTheyHoldTheirValue) {
  Owned<CVariable> variable = Variable("v");
  Owned<CVariable> array = ArrayVariable();
  ScriptValue key = Num(3);
  // The source is a temporary that is disposed at the end of this statement, so the clone must
  // stand on its own from here on.
  Owned<CVariable> clone{static_cast<CVariable*>(Variable("v")->Clone())};
  Owned<CVariable> computed{new CComputedVariable};
  Owned<CVariable> computedClone{static_cast<CVariable*>(computed->Clone())};
  Owned<CVariable> handler{NewIdentifier(P("h"), kValueHandler)};
  Owned<CVariable> constant{NewIdentifier(P("c"), kValueConst, 1.0)};
  // Plainness is set by the constructor and travels with the byte copy, hence the same answer for
  // a clone as for its source. Handlers and constants are made with the default constructor and
  // count as not plain, although they do not override GetValue.
  struct Case {
    const char* what;
    const CIdentifier* identifier;
    bool plain;
  };
  for (const Case& c : {Case{"variable", variable.get(), true}, Case{"array", array.get(), true},
                        Case{"element", array->Element(key), true}, Case{"clone", clone.get(), true},
                        Case{"computing class", computed.get(), false},
                        Case{"computing class's clone", computedClone.get(), false},
                        Case{"handler", handler.get(), false}, Case{"constant", constant.get(), false}})
    EXPECT_EQ(IsPlainVariable(*c.identifier), c.plain) << c.what;
}

TEST(IdentifierTest, GetLongTruncatesNumbersAndReadsLeadingIntegers) {
  struct Case {
    ScriptValue value;
    std::int32_t expected;
  };
  // The text cases follow strtoll: blanks are skipped, the sign is taken and reading stops at the
  // first other character, so "  -42abc" gives -42. 99999999999 fits 64 bits and is cut to the
  // 32-bit limit afterwards. A date answers 0, not its seconds.
  Case cases[] = {{Num(7.9), 7},        {Num(-7.9), -7},          {Num(1e20), INT32_MAX},
                  {Num(NAN), 0},        {Txt("  -42abc"), -42},   {Txt("abc"), 0},
                  {Txt("99999999999"), INT32_MAX}, {DateValue(kSomeDate), 0}, {ScriptValue(), 0}};
  for (Case& c : cases) {
    Owned<CVariable> variable = Variable("v");
    c.value.BitsTo(variable->mValue);
    EXPECT_EQ(variable->GetLong(), c.expected) << "kind " << c.value.kind;
  }
}

TEST(IdentifierTest, TextReadersCutOnlyTheLengthPrefixedForm) {
  // 254 letters and a two-byte character make 256 bytes, so a cut at 255 would split the
  // character. The length-prefixed form therefore ends at 254 bytes, while the string form keeps
  // all 260.
  std::string longText = std::string(254, 'x') + "\xC3\xA9" + "tail";
  Owned<CVariable> variable{NewVariableWithText("v", longText)};
  std::string whole;
  variable->GetStringValue(whole);
  EXPECT_EQ(whole, longText);
  Str255 cut;
  variable->GetText(cut);
  EXPECT_EQ(Text(cut), std::string(254, 'x'));

  // A number takes the other branch of GetStringValue, through the value-to-text conversion.
  variable->SetNumber(12);
  variable->GetStringValue(whole);
  EXPECT_EQ(whole, "12");
}

TEST(IdentifierTest, ElementFindsOrMakesArrayElements) {
  Owned<CVariable> array = ArrayVariable();
  CAssociativeArray* elements = array->mValue.payload.array;

  CVariable* five = array->ElementForNumber(5);
  // Getting the variable itself back would mean that it was not treated as an array.
  ASSERT_NE(five, array.get());
  EXPECT_EQ(elements->Count(), 1);
  EXPECT_EQ(five->mKeyKind, kValueNumber);
  EXPECT_EQ(five->mValue.kind, kValueNumber);
  EXPECT_EQ(five->mValue.payload.number, 0);
  // 5.7 truncates to the same key.
  EXPECT_EQ(array->Element(Num(5.7)), five);

  // Text keys fold case and address one element by their first 63 bytes.
  CVariable* name = array->ElementForText("Name");
  EXPECT_EQ(array->ElementForText("NAME"), name);
  EXPECT_EQ(name->mKeyKind, kValueText);
  std::string prefix(63, 'k');
  // Both keys differ only after byte 63, beyond what a name can hold, so the second request must
  // find the first one's element.
  CVariable* longKey = array->ElementForText((prefix + "one").c_str());
  EXPECT_EQ(array->ElementForText((prefix + "two").c_str()), longKey);
  // Five requests by text or number were repeats or new keys, but only three elements exist: 5,
  // "Name" and the long key. A hit must not insert anything.
  EXPECT_EQ(elements->Count(), 3);

  ScriptValue date = DateValue(kSomeDate);
  // The first request makes the date element and so cannot show what a hit does; the flag is
  // lowered afterwards and the same key is asked for again.
  EXPECT_EQ(array->Element(date)->mKeyKind, kValueDate);
  // A hit marks the array referenced.
  elements->mReferenced = false;
  array->Element(date);
  EXPECT_TRUE(elements->mReferenced);
  EXPECT_EQ(elements->Count(), 4);

  // A variable that holds no array answers itself.
  Owned<CVariable> plain = Variable("plain");
  EXPECT_EQ(plain->ElementForNumber(1), plain.get());
  EXPECT_EQ(plain->ElementForText("x"), plain.get());
}

TEST(IdentifierTest, ElementLooksUpAnArraysParentChainBeforeMakingOne) {
  Owned<CVariable> array = ArrayVariable();
  auto* parent = new CNameTable(nullptr, nullptr);
  CVariable* inherited = NewIdentifier(P("inherited"), kValueNumber, 4.0);
  parent->Insert(inherited);
  array->mValue.payload.array->mParent = parent;
  EXPECT_EQ(array->ElementForText("INHERITED"), inherited);
  // The inherited variable is handed out from the parent's table, so this array must stay empty.
  EXPECT_EQ(array->mValue.payload.array->Count(), 0);
  // The link is cut before the table goes, so that the array, which is disposed later, holds no
  // pointer to it. DisposeAll also releases the inherited variable, which has no other owner here.
  array->mValue.payload.array->mParent = nullptr;
  parent->DisposeAll();
}

TEST(IdentifierTest, KeyTextWritesTheNameByKeyKind) {
  struct Case {
    ScriptValue key;
    const char* expected;
  };
  ScriptValue handle;
  handle.SetHandle(77);
  Case cases[] = {{Num(7.9), "7"}, {Num(-5), "-5"}, {Txt("Ab"), "\"Ab\""}, {handle.Bits(), "#00000000000000000077"}};
  Owned<CVariable> array = ArrayVariable();
  for (Case& c : cases) {
    Str255 text;
    array->Element(c.key)->KeyText(text);
    EXPECT_EQ(Text(text), c.expected);
    // Element only reads the key, so its storage still belongs to the case.
    c.key.Clear();
  }
  Str255 sortKey, text;
  ScriptValue date = DateValue(kSomeDate);
  // The expected date text is taken from SortKey itself, so the test checks the quotes and the
  // stored name without fixing the date format.
  date.SortKey(sortKey);
  array->Element(date)->KeyText(text);
  EXPECT_EQ(Text(text), "'" + Text(sortKey) + "'");
}

// "+=": the variable's kind, the operand, and the expected kind and payload afterwards.
TEST(IdentifierTest, AddAssignCombinesByKindOrLeavesAnError) {
  struct Case {
    const char* what;
    ScriptValue variable;
    ScriptValue operand;
    ScriptErrorCode code;
    ScriptValue expected;
  };
  ScriptValue handle;
  handle.SetHandle(5);
  ScriptValue error;
  error.SetError(kErrDivideByZero);
  // Days added to a date are rounded to whole days: 1.5 adds two, 1.4 adds one and -0.5 adds none.
  // The range case adds 1e6 days, or 86400000000 seconds, far beyond 32 bits. In rows with an
  // error code the last value is only a filler and is not compared.
  Case cases[] = {
      {"empty takes text", ScriptValue(), Txt("abc"), 0, Txt("abc")},
      {"text appends text", Txt("ab"), Txt("cd"), 0, Txt("abcd")},
      {"text appends number", Txt("n="), Num(3), 0, Txt("n=3")},
      {"number appends to text", Num(3), Txt("x"), 0, Txt("3x")},
      {"numbers add", Num(2.5), Num(4), 0, Num(6.5)},
      {"date 1.5 days", DateValue(kSomeDate), Num(1.5), 0, DateValue(kSomeDate + 2 * kDay)},
      {"date 1.4 days", DateValue(kSomeDate), Num(1.4), 0, DateValue(kSomeDate + kDay)},
      {"date -0.5 days", DateValue(kSomeDate), Num(-0.5), 0, DateValue(kSomeDate)},
      {"number plus date", Num(2), DateValue(kSomeDate), 0, DateValue(kSomeDate + 2 * kDay)},
      {"two dates", DateValue(kSomeDate), DateValue(kSomeDate), kErrAddTwoDates, ScriptValue()},
      {"date plus handle", DateValue(kSomeDate), handle.Bits(), kErrTypeConversion, ScriptValue()},
      {"handle plus date", handle.Bits(), DateValue(kSomeDate), kErrTypeConversion, ScriptValue()},
      {"date past its range", DateValue(kSomeDate), Num(1e6), kErrDateRange, ScriptValue()},
      {"date by NaN", DateValue(kSomeDate), Num(NAN), kErrDateRange, ScriptValue()},
      {"text plus error", Txt("a"), error.Bits(), kErrDivideByZero, ScriptValue()},
      {"error plus number", error.Bits(), Num(1), kErrDivideByZero, ScriptValue()},
      {"two handles", handle.Bits(), handle.Bits(), kErrCannotAdd, ScriptValue()},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    Owned<CVariable> variable = Variable("v");
    c.variable.BitsTo(variable->mValue);
    // AddAssign may convert or empty its operand, so it works on this bit copy. Clearing the copy
    // releases whatever is left; clearing c.operand as well would release the same storage twice.
    ScriptValue operand = c.operand.Bits();
    EXPECT_EQ(variable->AddAssign(operand, ValueTextModes()), c.code);
    operand.Clear();
    const ScriptValue& got = variable->mValue;
    if (c.code != 0) {
      // The error must appear both as the returned code and as the variable's new value, since
      // scripts see the latter.
      EXPECT_EQ(got.kind, kValueError);
      EXPECT_EQ(got.payload.code, c.code);
    } else {
      EXPECT_EQ(got.kind, c.expected.kind);
      if (got.kind == kValueText) {
        EXPECT_EQ(got.Text(), c.expected.Text());
      } else {
        // Comparing raw bits covers numbers and dates with one check and demands exact results;
        // sums such as 2.5 + 4 have no rounding error.
        EXPECT_EQ(got.payload.bits, c.expected.payload.bits);  // number or date
      }
    }
    c.expected.Clear();
  }
}

TEST(IdentifierTest, AddAssignMovesTheOperandIntoAnEmptyVariable) {
  Owned<CVariable> variable = Variable("v");
  ScriptValue operand = Txt("moved");
  Handle storage = operand.payload.handle;
  EXPECT_EQ(variable->AddAssign(operand, ValueTextModes()), 0);
  EXPECT_EQ(operand.kind, kValueEmpty);
  // The same handle shows that the text was moved and not copied. The operand is empty by now, so
  // no Clear follows.
  EXPECT_EQ(variable->mValue.payload.handle, storage);
}

TEST(IdentifierTest, AddAssignLeavesAMalformedTextUnchanged) {
  Owned<CVariable> variable = Variable("v");
  variable->mValue.kind = kValueText;
  variable->mValue.payload.handle = NewHandle(0);  // no terminating zero
  ScriptValue operand = Txt("tail");
  // A return of 0 does not prove that something was appended: here the operand is left alone and
  // still has to be cleared.
  EXPECT_EQ(variable->AddAssign(operand, ValueTextModes()), 0);
  operand.Clear();
  EXPECT_EQ(GetHandleSize(variable->mValue.payload.handle), 0u);

  // A text without storage counts as the empty text.
  Owned<CVariable> empty = Variable("e");
  // The handle stays null, unlike the zero-length handle above, and this time the append succeeds.
  empty->mValue.kind = kValueText;
  operand = Txt("tail");
  EXPECT_EQ(empty->AddAssign(operand, ValueTextModes()), 0);
  operand.Clear();
  EXPECT_EQ(empty->mValue.Text(), "tail");
}

TEST(IdentifierTest, Base32EncodeMatchesCoreutils) {
  unsigned char zeros[16] = {};
  // The encoder writes no terminator; the 27th byte is spare and the checks build their strings
  // from an explicit length.
  char out[27] = {};
  EXPECT_EQ(Base32Encode(zeros, out), 26);
  EXPECT_EQ(std::string(out, 26), std::string(26, 'A'));

  // The skip ends the test here, but the block of zeros has been checked by then.
  if (!HaveTool("base32")) GTEST_SKIP() << "base32 not installed";
  // The fixed seed makes every run use the same 20 blocks, so a mismatch can be reproduced.
  std::mt19937 random(42);
  for (int round = 0; round < 20; ++round) {
    unsigned char bytes[16];
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(random());
    std::string path = WriteOracleInput("block", std::string(reinterpret_cast<char*>(bytes), 16));
    std::optional<std::string> oracle = RunOracle({"base32", "-w", "0", path});
    ASSERT_TRUE(oracle);
    Base32Encode(bytes, out);
    // The tool fills its output up to 32 characters, so 16 bytes give 26 characters and six '='
    // signs; the comparison stops at the first of them.
    EXPECT_EQ(std::string(out, 26), oracle->substr(0, oracle->find('=')));
  }
}

TEST(IdentifierTest, GuidNamesAreFreshTwentySevenByteNames) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    Str255 name;
    NewGuidName(name);
    std::string text = Text(name);
    ASSERT_EQ(text.size(), 27u);
    EXPECT_EQ(text[0], '_');
    // The search starts at index 1 because the underscore is not in the alphabet. It marks the
    // name's start and is checked separately.
    EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ234567", 1), std::string::npos);
    seen.insert(text);
  }
  // With 122 random bits in each name, a repeat among 50 is practically impossible, so a smaller
  // set points to a random source that repeats itself.
  EXPECT_EQ(seen.size(), 50u);
}

}  // namespace
