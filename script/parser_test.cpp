/*
 * Checks the operand slots, the first-error rule, the error list and cloning of CParser, and the
 * making and disposal of gParser and gNameTable. The operand and error tests drive a parser of
 * their own directly: they store values, then read mOperands, mOperandCount and mError to see who
 * owns what. Tests of the global state use the ParserStateTest fixture and expect gParser and
 * gNameTable to exist on entry. Leaks and double releases show up through a memory checker rather
 * than an assertion, so several tests leave values behind on purpose.
 */
#include "script/parser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/object.h"
#include "foundation/pstring.h"
#include "foundation/string_list.h"
#include "records/sub_file_test_util.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/parser_test_util.h"

namespace {

using ParserPtr = Owned<CParser>;

ParserPtr NewParser() { return ParserPtr(new CParser); }

// The value owns its text until StoreOperand moves it into a slot or, with every slot in use,
// clears it.
ScriptValue Text(const std::string& text) {
  ScriptValue value;
  value.SetText(text);
  return value;
}

// Fills the parser's slots with numbers until count slots are in use.
void FillSlots(CParser& parser, int count) {
  while (parser.mOperandCount < count) parser.MakeOperand(kOperandNumber, parser.mOperandCount, nullptr);
}

// ---- The global parser and name table ----

using MakeParserTest = ParserStateTest;

TEST_F(MakeParserTest, MakesTheGlobalTableWithItsConstantsAndAParserWithFloorZero) {
  ASSERT_NE(gNameTable, nullptr);
  ASSERT_NE(gParser, nullptr);
  EXPECT_EQ(PStrToString(gNameTable->mName), "MakeParser:gNameTable");
  EXPECT_EQ(gNameTable->mParent, nullptr);
  EXPECT_EQ(gParser->mOperandFloor, 0);
  EXPECT_EQ(gParser->mOperandCount, 0);

  // The operator words in any letter case carry their token numbers.
  for (auto [name, token] : {std::pair{"And", 18}, {"OR", 19}, {"not", 20}}) {
    // MakeParser only registers a filler or a name source, so it is this first search that brings
    // the constants into being.
    CIdentifier* word = CNameTable::Lookup(gNameTable, PStrConstant(name), 1);
    ASSERT_NE(word, nullptr) << name;
    EXPECT_EQ(word->mValue.kind, kValueKeyword) << name;
    EXPECT_EQ(word->mValue.payload.integer, token) << name;
  }
  CIdentifier* null = CNameTable::Lookup(gNameTable, PStrConstant("NULL"), 1);
  ASSERT_NE(null, nullptr);
  EXPECT_EQ(null->mValue.kind, kValueHandle);
  // A handle constant is read from its table cell with strtoull, so NULL is a handle of value 0,
  // not a text.
  EXPECT_EQ(null->mValue.payload.scriptHandle, 0u);
  std::string separator;
  gNameTable->GetStringValue("PATH_SEP", separator);
  EXPECT_EQ(separator, "/");
  // Scripts cannot change the built-in constants.
  for (const char* name : {"And", "NULL", "PATH_SEP"})
    EXPECT_FALSE(CNameTable::Lookup(gNameTable, PStrConstant(name), 1)->AsVariable()->IsAssignable()) << name;
}

TEST_F(MakeParserTest, AgainAndDisposeLeaveNoStateBehind) {
  // A number other than 0 is needed for the last check to mean anything. MakeParser begins with
  // DisposeParser, so the 7 is already cleared there; this scope's destructor later puts back the
  // number it saved.
  StObjectNumber object(7);
  gParser->MakeOperand(kOperandText, 0, "kept until the parser goes");
  MakeParser();  // a second start-up replaces everything without leaking
  EXPECT_EQ(gParser->mOperandCount, 0);
  // Besides checking the new table, the search makes at least this identifier, so the disposal
  // below has contents to free.
  EXPECT_NE(CNameTable::Lookup(gNameTable, PStrConstant("Version"), 1), nullptr);
  DisposeParser();
  EXPECT_EQ(gParser, nullptr);
  EXPECT_EQ(gNameTable, nullptr);
  EXPECT_EQ(gCurrentObjectNumber, 0);
}

TEST_F(MakeParserTest, TheFunctionLibraryCanInstallItsOwnBuiltins) {
  // With no second argument the names hook becomes null, so MakeParser takes the FillOnFirstUse
  // branch whatever the fast-path setting. The adder then runs at the first search, not inside
  // MakeParser.
  SetAddBuiltinsHook([](CNameTable* table) {
    // An installed adder replaces the default one entirely; without this call the lookup of "And"
    // below would find nothing.
    AddBuiltinConstants(table);
    table->Insert(NewIdentifier(PStrConstant("Extra"), kValueNumber, 3.0));
  });
  MakeParser();
  EXPECT_EQ(gNameTable->GetLong("Extra"), 3);
  EXPECT_NE(CNameTable::Lookup(gNameTable, PStrConstant("And"), 1), nullptr);
}

// ---- Operand slots ----

TEST(ParserOperands, TheTwoHundredAndFirstOperandIsErrorFiveAndTheValueIsReleased) {
  ParserPtr parser = NewParser();
  FillSlots(*parser, kParserOperandSlots);
  EXPECT_EQ(parser->mError, kScriptNoError);
  // An arbitrary marker: SetError copies mTokenStart into mErrorPos, so 42 must reappear there.
  parser->mTokenStart = 42;

  ScriptValue text = Text("released, not leaked");
  ScriptValue* overflow = parser->StoreOperand(text);
  // StoreOperand takes its argument by reference and clears it on overflow, so the caller has
  // nothing left to release on either path.
  EXPECT_EQ(text.kind, kValueEmpty);
  EXPECT_EQ(overflow->kind, kValueError);
  EXPECT_EQ(overflow->payload.code, kErrTooComplex);
  EXPECT_EQ(parser->mError, kErrTooComplex);
  EXPECT_EQ(parser->mErrorPos, 42);
  // The error operand lies outside mOperands, so the count stays at 200 and a later release never
  // touches it.
  EXPECT_EQ(parser->mOperandCount, kParserOperandSlots);

  // A caller that empties the shared error operand does not spoil it for the next one, and
  // a full parser allocates no text it would have to free at once.
  overflow->kind = kValueEmpty;
  // MakeOperand leaves its value empty when the slots are full, and StoreOperand then takes the
  // overflow path. The result is the same shared object as overflow, set to error 5 again.
  ScriptValue* again = parser->MakeOperand(kOperandText, 0, "never copied");
  EXPECT_EQ(again->kind, kValueError);
  EXPECT_EQ(again->payload.code, kErrTooComplex);
}

TEST(ParserOperands, StoredValuesMoveIntoSlotsInOrder) {
  ParserPtr parser = NewParser();
  ScriptValue first = Text("one");
  ScriptValue* slot = parser->StoreOperand(first);
  EXPECT_EQ(slot, &parser->mOperands[0]);
  EXPECT_EQ(first.kind, kValueEmpty);  // the slot owns the text now
  EXPECT_EQ(slot->Text(), "one");
  EXPECT_EQ(parser->MakeOperand(kOperandNumber, 2, nullptr), &parser->mOperands[1]);
  EXPECT_EQ(parser->mOperandCount, 2);
}

TEST(ParserOperands, MakeOperandConvertsNumbersByKindWithDefinedLimits) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::int32_t kind;
    double number;
    // 64 bits wide because the cases span negative codes and labels as well as 4294967295, the
    // largest unsigned date.
    std::int64_t expected;  // the code, date or label
  } cases[] = {
      {kOperandError, 4.6, 5},
      {kOperandError, 4.4, 4},
      {kOperandError, -0.5, 0},
      {kOperandError, kNaN, 0},
      {kOperandError, 1e9, 32767},
      {kOperandError, -1e9, -32768},
      {kOperandDate, 3.9e9, 3900000000},
      {kOperandDate, 3.9e9 + 0.99, 3900000000},
      {kOperandDate, -5, 0},
      {kOperandDate, kNaN, 0},
      {kOperandDate, 1e12, 4294967295},
      {kOperandJump, 17.9, 17},
      {kOperandJump, kNaN, 0},
      {kOperandJump, 1e12, std::numeric_limits<std::int32_t>::max()},
      {kOperandJump, -1e12, std::numeric_limits<std::int32_t>::min()},
  };
  // Error codes are rounded by floor(number + 0.5): 4.6 gives floor(5.1) = 5 and 4.4 gives
  // floor(4.9) = 4. Dates and labels are truncated instead, so 17.9 gives 17.
  for (const Case& c : cases) {
    // A new parser for each case keeps a recorded error or a used slot from carrying over to the
    // next.
    ParserPtr parser = NewParser();
    ScriptValue* value = parser->MakeOperand(c.kind, c.number, nullptr);
    // Stops here on a wrong kind, since the kind decides which payload member is read next.
    ASSERT_EQ(value->kind, c.kind) << c.kind << " " << c.number;
    const std::int64_t got = c.kind == kOperandError  ? value->payload.code
                             : c.kind == kOperandDate ? std::int64_t(value->payload.date)
                                                      : value->payload.integer;
    EXPECT_EQ(got, c.expected) << "kind " << c.kind << " of " << c.number;
    EXPECT_EQ(parser->mError, kScriptNoError) << "building an error operand records no error";
  }

  ParserPtr parser = NewParser();
  EXPECT_EQ(parser->MakeOperand(kOperandNumber, 2.5, nullptr)->payload.number, 2.5);
  const char* source = "copied";
  ScriptValue* text = parser->MakeOperand(kOperandText, 0, source);
  EXPECT_EQ(text->Text(), "copied");
  // Different addresses show that the slot holds its own copy, so the caller may free or change
  // the source text afterwards.
  EXPECT_NE(reinterpret_cast<const char*>(*text->payload.handle), source);
  ScriptValue* noStorage = parser->MakeOperand(kOperandText, 0, nullptr);
  EXPECT_EQ(noStorage->kind, kValueText);
  EXPECT_EQ(noStorage->payload.handle, nullptr);
}

TEST(ParserOperands, AnUnknownKindFailsWithBadOperand) {
  ParserPtr parser = NewParser();
  for (std::int32_t kind : {0, 4, 9, 23}) {
    EXPECT_THROW(parser->MakeOperand(kind, 1, "x"), Exception) << kind;
    // Only parts of the message are matched, because it also contains the source line number,
    // which moves with every edit.
    EXPECT_NE(GetLastMessage().find("bad operand"), std::string::npos);
    EXPECT_NE(GetLastMessage().find("CParser::MakeOperand"), std::string::npos);
  }
  // The exception is thrown before StoreOperand is reached, so a bad kind uses up no slot.
  EXPECT_EQ(parser->mOperandCount, 0);
}

TEST(ParserOperands, ReleaseGoesDownToTheFloorAndKeepsTheSlotsBelow) {
  ParserPtr parser = NewParser();
  parser->MakeOperand(kOperandText, 0, "kept");
  parser->MakeOperand(kOperandText, 0, "kept too");
  parser->mOperandFloor = 2;
  for (const char* text : {"a", "b", "c"}) parser->MakeOperand(kOperandText, 0, text);
  parser->ReleaseOperands();
  // Five slots were in use and the floor is 2, so slots 4, 3 and 2 are cleared in that order.
  EXPECT_EQ(parser->mOperandCount, 2);
  EXPECT_EQ(parser->mOperands[0].Text(), "kept");
  EXPECT_EQ(parser->mOperands[1].Text(), "kept too");
  for (int i = 2; i < 5; ++i) EXPECT_EQ(parser->mOperands[i].kind, kValueEmpty) << i;

  // Slots freed this way are used again, and the whole pool stays available.
  FillSlots(*parser, kParserOperandSlots);
  parser->ReleaseOperands();
  // Refilling from 2 to 200 without an error proves that the release gave back all 198 slots above
  // the floor.
  FillSlots(*parser, kParserOperandSlots);
  EXPECT_EQ(parser->mError, kScriptNoError);
}

TEST(ParserOperands, ANewTextReleasesWhatTheLastParseLeftAboveTheFloor) {
  ParserPtr parser = NewParser();
  parser->MakeOperand(kOperandText, 0, "compiled, kept");
  parser->mOperandFloor = 1;
  parser->MakeOperand(kOperandText, 0, "abandoned tree");
  parser->SetError(kErrSyntax);
  // Setting the length byte alone is enough: a failing name counts as present when its first byte
  // is not 0.
  parser->mFailingName[0] = 1;
  // Nothing is parsed here; ResetForText just stores the text and table pointers after releasing
  // slot 1, the one above the floor.
  parser->ResetForText("1+2", gNameTable);
  EXPECT_EQ(parser->mOperandCount, 1);
  EXPECT_EQ(parser->mOperands[0].Text(), "compiled, kept");
  EXPECT_EQ(parser->mError, kScriptNoError);
  EXPECT_EQ(parser->mFailingName[0], 0);
  EXPECT_EQ(parser->mPos, 0);
}

TEST(ParserOperands, DisposingAParserReleasesTheValuesItStillHolds) {
  // A tree left in the slots would leak otherwise; the sanitizer build checks it.
  ParserPtr parser = NewParser();
  // The destructor releases down to 0 and not to the floor, so the first text, which
  // ReleaseOperands would keep, must be freed too.
  parser->mOperandFloor = 1;
  parser->MakeOperand(kOperandText, 0, "tree leaf");
  parser->MakeOperand(kOperandText, 0, "another");
  parser.reset();
}

TEST(ParserOperands, ACloneSharesModesButNoOperandsOrErrorList) {
  ParserPtr parser = NewParser();
  parser->mBuildTree = true;
  parser->mRawFormats = true;
  parser->MakeOperand(kOperandText, 0, "owned by the source only");
  parser->SetErrorList(true, 5);
  // Both parsers are destroyed at the end of the test; a text shared between their slots would be
  // freed twice.
  ParserPtr copy(static_cast<CParser*>(parser->Clone()));
  EXPECT_TRUE(copy->mBuildTree);
  EXPECT_TRUE(copy->mRawFormats);
  EXPECT_EQ(copy->mOperandCount, 0);
  EXPECT_EQ(copy->mErrorList, nullptr);
}

class ParserSelectionTest : public sub_test::SubRecordTest {};

TEST_F(ParserSelectionTest, ReleasingForTheSearchBuilderLeavesSelectionsToTheirNewHolder) {
  ParserPtr parser = NewParser();
  CSelection* selection = NewSelection(sub_test::kChildren);
  ScriptValue value;
  value.SetSelection(selection);
  parser->StoreOperand(value);
  parser->MakeOperand(kOperandText, 0, "released");
  // The text in slot 1 is cleared, while slot 0 is merely marked empty, which leaves the selection
  // without an owner in the parser.
  parser->ReleaseOperandsKeepSelections();
  EXPECT_EQ(parser->mOperandCount, 0);
  EXPECT_EQ(parser->mOperands[0].kind, kValueEmpty);
  EXPECT_EQ(selection->Count(), 0);  // still alive: the sanitizer build sees no use after free
  // The test acts as the new holder, so disposing the selection falls to it.
  selection->Dispose();

  // The ordinary release disposes a selection it holds.
  ScriptValue owned;
  owned.SetSelection(NewSelection(sub_test::kChildren));
  parser->StoreOperand(owned);
  parser->ReleaseOperands();
  EXPECT_EQ(parser->mOperandCount, 0);
}

// ---- Errors ----

TEST(ParserErrors, TheFirstErrorAndItsPositionWin) {
  ParserPtr parser = NewParser();
  parser->SetError(kScriptNoError);
  EXPECT_EQ(parser->mError, kScriptNoError);
  parser->mTokenStart = 3;
  parser->SetError(kErrUnknownIdentifier);
  // Moving the token start before the second error shows that neither the code nor the position is
  // overwritten: 3 stays, not 9.
  parser->mTokenStart = 9;
  parser->SetError(kErrSyntax);
  EXPECT_EQ(parser->mError, kErrUnknownIdentifier);
  EXPECT_EQ(parser->mErrorPos, 3);
}

TEST(ParserErrors, TheErrorListIsRemadeEmptyAndDisposedWithItsMessages) {
  ParserPtr parser = NewParser();
  parser->SetErrorList(true, 3);
  ASSERT_NE(parser->mErrorList, nullptr);
  EXPECT_EQ(parser->mErrorListLimit, 3);
  // Appended straight to the list, so the limit plays no part; SetErrorList merely stores it.
  parser->mErrorList->AppendText(PStrConstant("Syntax error - Expression is: 1+"));
  parser->SetErrorList(true, 10);
  ASSERT_NE(parser->mErrorList, nullptr);
  EXPECT_EQ(parser->mErrorList->Count(), 0);
  EXPECT_EQ(parser->mErrorListLimit, 10);
  parser->mErrorList->AppendText(PStrConstant("left for the parser's disposal"));
  parser->SetErrorList(false, 0);
  EXPECT_EQ(parser->mErrorList, nullptr);
  // The list is left switched on so that the destructor, which calls SetErrorList(false, 0), has
  // one to dispose.
  parser->SetErrorList(true, 1);
  parser->mErrorList->AppendText(PStrConstant("disposed with the parser"));
}

TEST(ParserErrors, TheConversionModesFollowTheParser) {
  ParserPtr parser = NewParser();
  EXPECT_EQ(parser->Modes().failingName, nullptr);
  parser->mUseDefaultFormats = true;
  // At most 63 characters fit, as Str63 is a length byte followed by 63 bytes.
  CToPStr("Fred", parser->mFailingName, 63);
  // failingName points into the parser's own buffer, so the modes must not be used after the
  // parser is gone or its name reset.
  const ValueTextModes modes = parser->Modes();
  EXPECT_TRUE(modes.useDefaultFormats);
  EXPECT_FALSE(modes.rawFormats);
  ASSERT_NE(modes.failingName, nullptr);
  EXPECT_EQ(PStrToString(modes.failingName), "Fred");
}

// ---- Through the grammar ----

using ParserParseTest = ParserStateTest;

TEST_F(ParserParseTest, AnExpressionNeedingTheTwoHundredAndFirstOperandEndsWithErrorFive) {
  // Builds "1+1+...": sum(3) is "1+1+1", so the value of a sum equals its number of terms.
  auto sum = [](int terms) {
    std::string text = "1";
    for (int i = 1; i < terms; ++i) text += "+1";
    return text;
  };
  ScriptValue result;
  // The string is a temporary that dies with this statement, so the parser may read its text
  // during the call only.
  EXPECT_TRUE(gParser->ParseExpression(sum(150).c_str(), result, gNameTable));
  EXPECT_EQ(result.kind, kValueNumber);
  EXPECT_EQ(result.payload.number, 150);
  EXPECT_EQ(gParser->mOperandCount, gParser->mOperandFloor);  // evaluating mode released them

  const std::string tooLong = sum(kParserOperandSlots + 1);
  EXPECT_FALSE(gParser->ParseExpression(tooLong.c_str(), result, gNameTable));
  EXPECT_EQ(result.kind, kValueError);
  EXPECT_EQ(result.payload.code, kErrTooComplex);
  EXPECT_EQ(gParser->mError, kErrTooComplex);
  // A failed parse must give its slots back as well, or the next expression would start with fewer
  // than 200.
  EXPECT_EQ(gParser->mOperandCount, gParser->mOperandFloor);
}

}  // namespace
