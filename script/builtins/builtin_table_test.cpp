// Registration of the built-in tables: what linking the library puts into the parser's
// name tables (functions, operator words, named constants), the fixed mark, aliases and
// signature texts, the script-only tables and the headless stub, the sample-value tables,
// CallIntrinsic and the document-required convention.
#include "script/builtins/builtin_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "foundation/failure.h"
#include "foundation/log.h"
#include "records/schema_tables.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/builtin_dispatch.h"
#include "script/builtins/builtin_named_constants.h"
#include "script/builtins/builtin_test_util.h"
#include "script/global_value_source.h"

namespace {

using builtin_test::BuiltinTest;
using builtin_test::Case;

// The program's start-up installs the adder; every parser made after it has the built-ins.
TEST(BuiltinInstallation, InstallingGivesTheParserTheBuiltins) {
  // This test runs without the fixture, so it makes and disposes the parser itself; gNameTable is
  // searched only between those two calls, and the adder has to be in place before MakeParser.
  InstallBuiltinFunctions();
  MakeParser();
  Str255 name;
  CToPStr("Round", name);
  CIdentifier* round = CNameTable::Lookup(gNameTable, name, 1);
  ASSERT_NE(round, nullptr);
  EXPECT_EQ(round->mValue.kind, kValueFunction);
  DisposeParser();
}

using BuiltinTableTest = BuiltinTest;

// Gives null for a name that is not found, which several tests expect; tests that go on to read
// several fields of the result assert it non-null first.
CIdentifier* Find(CNameTable* table, const char* text) {
  Str255 name;
  CToPStr(text, name);
  return CNameTable::Lookup(table, name, 1);
}

TEST_F(BuiltinTableTest, EveryGeneralRowIsAFixedFunctionInByteOrder) {
  int rows = 0;
  for (const IntrinsicRow* row = gGeneralIntrinsics; row->name; ++row, ++rows) {
    if (row != gGeneralIntrinsics) {
      // The comparison is strict, so two rows with the same name fail as well as two rows out of
      // order. The check above keeps row[-1] from reading before the table.
      EXPECT_LT(std::strcmp(row[-1].name, row->name), 0) << row->name;
    }
    CIdentifier* function = Find(gNameTable, row->name);
    ASSERT_NE(function, nullptr) << row->name;
    EXPECT_EQ(function->mValue.kind, kValueFunction) << row->name;
    EXPECT_TRUE(function->mFixed) << row->name;
  }
  EXPECT_GT(rows, 40);
  // Sorting again changes nothing.
  const char* first = gGeneralIntrinsics[0].name;
  SortIntrinsicTable(gGeneralIntrinsics);
  // EXPECT_EQ on two const char pointers compares addresses, not text, so this holds only if the
  // first row still has the very same name string after the second sort.
  EXPECT_EQ(gGeneralIntrinsics[0].name, first);
}

TEST_F(BuiltinTableTest, NamesMatchWithoutRegardToCaseAndBuiltinsStayFixed) {
  Str255 name;
  CToPStr("Abs", name);
  // The newcomer has the name of a fixed function and must be discarded on insertion: abs(-3)
  // still evaluates to 3 below, and the identifier found at the end is still a function, not the
  // number 5.
  gNameTable->Insert(NewIdentifier(name, kValueNumber, 5.0));
  // In the round case the third argument 1 is RoundHalfAwayFromZero, so 2.5 gives 3 where rounding
  // half to even would give 2. The last case only requires the two aliases to agree on a text with
  // a two-byte character; a true comparison shows as 1.
  ExpectCases({
      {"abs(-3)", "3"},
      {"ABS(-4)", "4"},
      {"round(2.5, 0, 1)", "3"},
      {"position(\"abc\", \"c\")", "3"},
      {"Position(\"héllo\", \"l\") = PositionInText(\"héllo\", \"l\")", "1"},
  });
  EXPECT_EQ(Find(gNameTable, "Abs")->mValue.kind, kValueFunction);
}

TEST_F(BuiltinTableTest, NamedConstantsOperatorWordsAndSeparators) {
  // The large CURLAUTH values check that unsigned constants keep their sign: 4294967279 read as a
  // signed 32-bit number would show as -17. NumFormHex32LE and DateFormBigEndianDateTime check the
  // opposite case, where a negative value must stay negative.
  ExpectCases({
      {"CURLAUTH_ANY", "4294967279"},
      {"CURLAUTH_ANYSAFE", "4294967278"},
      {"CURLAUTH_ONLY", "2147483648"},
      {"CURLAUTH_NTLM_WB", "32"},
      {"CURLOPT_URL", "10002"},
      {"CURLOPT_BUFFERSIZE", "98"},
      {"CURLINFO_RESPONSE_CODE", "2097154"},
      {"CURLSSLOPT_AUTO_CLIENT_CERT", "32"},
      {"TypeArray", "23"},
      {"NumFormHex32LE", "-31"},
      {"DateFormBigEndianDateTime", "-13"},
      {"fTrans_WasImported", "268435456"},
      {"fListMode_NoToolbar", "458752"},
      {"RoundHalfAwayFromZero", "1"},
      {"SwizzleRename", "0"},
      {"true and not false", "1"},
      {"1 or 0", "1"},
      {"PATH_SEP", "/"},
  });
  CIdentifier* null = Find(gNameTable, "NULL");
  ASSERT_NE(null, nullptr);
  EXPECT_EQ(null->mValue.kind, kValueHandle);
  EXPECT_EQ(null->IdentifierClass(), kClassConst);
  EXPECT_EQ(Find(gNameTable, "CURLAUTH_ANY")->IdentifierClass(), kClassConst);
}

TEST_F(BuiltinTableTest, SignatureTextsAndAliases) {
  EXPECT_STREQ(GetHandlerTemplate("round"), "Round(number, places, [RoundMode])");
  EXPECT_STREQ(GetHandlerTemplate("Average"), "Average(number, …)");
  // An empty text and null mean different things: Position has a row without a signature, so it
  // gives "", while a name without any row gives null.
  EXPECT_STREQ(GetHandlerTemplate("Position"), "");
  EXPECT_STREQ(GetHandlerTemplate("PositionInText"), "PositionInText(text, pattern, [startChar1], [In_Bytes])");
  EXPECT_STREQ(GetHandlerTemplate("Munger"), GetHandlerTemplate("InsertVars"));
  EXPECT_STREQ(GetHandlerTemplate("CountElements"), "CountElements(array)");
  EXPECT_EQ(GetHandlerTemplate("NoSuchFunction"), nullptr);
  // Event handlers a script can define have templates too, searched first.
  EXPECT_STREQ(GetHandlerTemplate("validatefield"), "ValidateField:WIN_ID:ITEM_ID(winRef, fieldNameString, fieldValueString)");
  EXPECT_STREQ(GetHandlerTemplate("UserLoggingOut"), "UserLoggingOut");
  // The whole name has to match, so a name with an item number after a colon finds nothing,
  // although the template text of ValidateField has such parts itself.
  EXPECT_EQ(GetHandlerTemplate("ValidateField:1"), nullptr);
  EXPECT_EQ(CalleeRoutine(Find(gNameTable, "Munger")->mValue), CalleeRoutine(Find(gNameTable, "InsertVars")->mValue));
}

TEST_F(BuiltinTableTest, ExpressionDialogListsTheVisibleSignatures) {
  const std::vector<std::string> list = ExpressionFunctionList();
  // The four entries are the separator and the three list-only functions. Without this check the
  // index size() - 4 below would wrap around on a shorter list.
  ASSERT_GE(list.size(), 4u);
  EXPECT_EQ(list[list.size() - 4], "(-");
  EXPECT_EQ(list.back(), "SubTotal(ListName.colNameText)");
  int insertVars = 0;
  // Written as i + 4 < size() because size() is unsigned and a subtraction could wrap. With 10
  // entries it visits 0 to 5 and leaves out the separator and the list-only functions, which the
  // checks on signatures are not meant for.
  for (std::size_t i = 0; i + 4 < list.size(); ++i) {
    EXPECT_FALSE(list[i].empty());
    EXPECT_NE(list[i][0], '_');
    if (list[i] == "InsertVars(string, [startDelim], [endDelim])") ++insertVars;
  }
  EXPECT_EQ(insertVars, 2);  // once more for Munger; Position is not listed
}

// The general table is sorted at its first use, once, whichever threads ask at once (a
// fresh process: the death-test child runs only this test). 0 when both lists agree.
int FunctionListsFromTwoThreads() {
  // Each thread writes only its own list, and both are joined before anything is read, so what the
  // threads compete for is the first sort of the general table.
  std::vector<std::string> lists[2];
  std::thread first([&] { lists[0] = ExpressionFunctionList(); });
  std::thread second([&] { lists[1] = ExpressionFunctionList(); });
  first.join();
  second.join();
  bool sorted = true;
  for (const IntrinsicRow* row = gGeneralIntrinsics; row[0].name && row[1].name; ++row)
    sorted = sorted && std::strcmp(row[0].name, row[1].name) <= 0;
  // The size check keeps two equally empty or truncated lists from counting as agreement.
  return lists[0] == lists[1] && lists[0].size() > 100 && sorted ? 0 : 1;
}

TEST(BuiltinInstallation, TheFirstListsFromTwoThreadsAreTheSameSortedList) {
  // The threadsafe style runs the test program again for the child. A child merely forked from
  // this process could inherit a table that an earlier test had already sorted, and the first sort
  // would not be tested.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(FunctionListsFromTwoThreads()), testing::ExitedWithCode(0), "");
}

// The second general table is for scripts only: its rows join the scripts' table, not the
// global one.
TEST_F(BuiltinTableTest, ScriptOnlyRowsGoToTheScriptsTable) {
  EXPECT_EQ(Find(gNameTable, "CountElements"), nullptr);
  RegisterIntrinsics(mLocals, true);
  CVariable* array = Local("arr", kValueNumber);
  // SetArray turns the number variable into an array, and each ElementForText call with a new key
  // adds an element, hence the count of 2. A value that is no array counts 0, while a call without
  // arguments is an error.
  array->mValue.SetArray(new CAssociativeArray);
  array->ElementForText("a");
  array->ElementForText("b");
  ExpectCases({{"CountElements(arr)", "2"}, {"CountElements(3)", "0"}, {"CountElements()", "error 6"}});
}

TEST_F(BuiltinTableTest, HeadlessWindowStubRaises56) {
  Str255 name;
  CToPStr("CreateWindow", name);
  // The stub is bound by hand here, so the first expectation tests the handler alone; the dialogs
  // further down test that headless registration chooses it.
  mLocals->Insert(NewVariable(name, &HeadlessWindowFunctionStub));
  EXPECT_EQ(Shown("CreateWindow(1, 2)"), "error 56");
  // The dialogs of a script in a run without windows: the ask and choose-from-list dialogs.
  RegisterIntrinsics(mLocals, true);
  EXPECT_EQ(Shown("Ask(\"title\", \"Export\", \"text\", \"File name\", \"out.txt\")"), "error 56");
  EXPECT_EQ(Shown("ChooseFromList(\"Pick\", \"a\tb\")"), "error 56");
}

TEST_F(BuiltinTableTest, RecordMethodIdentifiersCarryTheirBinding) {
  Str255 name;
  CToPStr("n.GetContactForRole", name);
  // Any live identifier will do as the loop identifier, and the record address is only compared,
  // so neither needs to be a real loop or record.
  CIdentifier* loop = Find(gNameTable, "true");
  auto* record = reinterpret_cast<CRecord*>(0x10);
  CVariable* method = NewObjectFunctionVariable(name, &HeadlessWindowFunctionStub, loop, record);
  EXPECT_EQ(method->mValue.kind, kValueFunction);
  EXPECT_TRUE(method->mFixed);
  EXPECT_EQ(ObjectFunctionLoopIdentifier(method), loop);
  EXPECT_EQ(ObjectFunctionRecord(method), record);
  EXPECT_EQ(ObjectFunctionRecord(Find(gNameTable, "Abs")), nullptr);
  // The method was never inserted into a table, so no DisposeAll reaches it and the test disposes
  // it directly.
  method->Dispose();
}

TEST_F(BuiltinTableTest, SampleValuesOfStringListGroups) {
  auto* samples = new CNameTable(nullptr, "samples");
  AddNamedConstants(146, samples);
  // Names without a matching value are left out, so the count follows the values. It is checked
  // before the next groups join the same table.
  EXPECT_EQ(samples->Count(), 19);  // 94 names, 19 values
  AddNamedConstants(147, samples);
  AddNamedConstants(154, samples);
  CIdentifier* page = Find(samples, "Page");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->mValue.kind, kValueNumber);
  EXPECT_EQ(page->mValue.payload.number, 1);
  EXPECT_EQ(Find(samples, "Stmt_Date")->mValue.kind, kValueDate);
  EXPECT_NE(Find(samples, "Stmt_Date")->mValue.payload.date, 0u);
  CIdentifier* breakdown = Find(samples, "Breakdown");
  ASSERT_NE(breakdown, nullptr);
  EXPECT_EQ(breakdown->mValue.Text(), "Monthly");
  EXPECT_EQ(Find(samples, "PeriodNum")->mValue.kind, kValueNumber);
  EXPECT_EQ(Find(samples, "PeriodNum")->mValue.payload.number, 201);
  EXPECT_EQ(Find(samples, "ColPer")->mValue.Text(), "JAN");
  EXPECT_EQ(Find(samples, "ColID"), nullptr);  // 24 names, 22 values
  AddNamedConstants(1, samples);  // no such list: nothing
  samples->DisposeAll();
}

TEST_F(BuiltinTableTest, SampleValuesOfTableFields) {
  InstallCurrentSchema();
  auto* samples = new CNameTable(nullptr, "fields");
  AddFieldIdentifiers(samples, -1, true);
  // Table number -1 stands for no table and must add nothing.
  EXPECT_EQ(samples->Count(), 0);
  AddFieldIdentifiers(samples, kDetailTable, true);
  ASSERT_NE(Find(samples, "Detail.Account"), nullptr);
  // The table name is put in front once, not twice.
  EXPECT_EQ(Find(samples, "Detail.Detail.Account"), nullptr);
  EXPECT_EQ(Find(samples, "Slot"), nullptr);  // hidden
  EXPECT_EQ(Find(samples, "Detail.Net")->mValue.payload.number, 999999.99);
  ASSERT_NE(Find(samples, "Detail.Tax2Amt"), nullptr);
  samples->DisposeAll();

  samples = new CNameTable(nullptr, "fields");
  AddFieldIdentifiers(samples, kLedgerTable, true);
  // The last argument selects the prefixed or the bare field name. The two forms differ, so both
  // can live in one table and are looked up separately below.
  AddFieldIdentifiers(samples, kLedgerTable, false);
  CIdentifier* prefixed = Find(samples, "Ledger.SequenceNumber");
  ASSERT_NE(prefixed, nullptr);
  EXPECT_EQ(prefixed->mValue.payload.number, 999);
  EXPECT_NE(Find(samples, "SequenceNumber"), nullptr);
  samples->DisposeAll();
}

using CallIntrinsicTest = BuiltinTest;

TEST_F(CallIntrinsicTest, CallsByNameWithCopiesOfTheArguments) {
  ScriptValue text, number, result;
  text.SetText("abc");
  number.SetNumber(2);
  Str255 name;
  CToPStr("left", name);
  EXPECT_EQ(CallIntrinsic(name, &result, {&text, &number}), kScriptNoError);
  EXPECT_EQ(result.Text(), "ab");
  EXPECT_EQ(number.kind, kValueNumber);  // the caller's values are not converted
  EXPECT_EQ(text.Text(), "abc");

  ScriptValue values[10];
  // One pointer more than there are values, because ten arguments are the most CallIntrinsic
  // accepts and the eleventh slot is filled later to go past that limit. The ten values 0 to 9 add
  // up to 45.
  const ScriptValue* pointers[11];
  for (int i = 0; i < 10; ++i) {
    values[i].SetNumber(i);
    pointers[i] = &values[i];
  }
  CToPStr("Sum", name);
  CallIntrinsic(name, &result, 10, pointers);
  EXPECT_EQ(result.payload.number, 45);
  pointers[10] = &values[0];
  EXPECT_THROW(CallIntrinsic(name, &result, 11, pointers), FatalExit);

  CToPStr("Mod", name);
  // Computes 2 modulo 0. The error comes back as the return value, and the global parser must be
  // left without one.
  EXPECT_EQ(CallIntrinsic(name, &result, {&number, &values[0]}), kErrDivideByZero);
  EXPECT_EQ(gParser->mError, kScriptNoError);

  CToPStr("NoSuchFunction", name);
  // The 7 is a marker: an unknown function logs a message and must leave the result as it was.
  result.SetNumber(7);
  CallIntrinsic(name, &result, {});
  EXPECT_EQ(GetLastMessage(), "Function not found: NoSuchFunction");
  EXPECT_EQ(result.payload.number, 7);
  text.Clear();
  result.Clear();
}

// A document source that can be opened and closed.
class CTestDocumentSource : public CGlobalValueSource {
 public:
  bool IsDocumentOpen() override { return mOpen; }
  bool mOpen = false;
};

TEST_F(BuiltinTableTest, DocumentRequiredRaises20WithoutADocument) {
  CTestDocumentSource source;
  SetGlobalValueSource(&source);
  EXPECT_FALSE(RequireDocument(&mParser));
  EXPECT_EQ(mParser.mError, kErrNoContext);
  // Cleared by hand so that the last check reflects the second call alone.
  mParser.mError = kScriptNoError;
  source.mOpen = true;
  EXPECT_TRUE(RequireDocument(&mParser));
  EXPECT_EQ(mParser.mError, kScriptNoError);
}

// A context that may or may not use the document.
class CDocumentAccessParser : public CParser {
 public:
  bool MayUseDocument() override { return mMayUse; }
  bool mMayUse = true;
};

TEST_F(BuiltinTableTest, DocumentAccessNeedsAnOpenDocumentAndAContextThatMayUseIt) {
  CTestDocumentSource source;
  SetGlobalValueSource(&source);
  for (const auto& [open, mayUse] : {std::pair{false, true}, std::pair{true, false}, std::pair{true, true}}) {
    SCOPED_TRACE(testing::Message() << "open " << open << ", may use " << mayUse);
    source.mOpen = open;
    // A new parser for each combination, so that no error carries over from the previous one.
    CDocumentAccessParser parser;
    parser.mMayUse = mayUse;
    const bool allowed = open && mayUse;
    EXPECT_EQ(HaveDocumentContext(&parser), allowed);
    EXPECT_EQ(parser.mError, kScriptNoError);  // the test itself reports nothing
    EXPECT_EQ(RequireDocumentAccess(&parser), allowed);
    EXPECT_EQ(parser.mError, allowed ? kScriptNoError : kErrNoContext);
    // The plain document test does not ask the context.
    parser.mError = kScriptNoError;
    // The combination of an open document and a context that may not use it tells the two tests
    // apart: RequireDocumentAccess refuses it, RequireDocument accepts it.
    EXPECT_EQ(RequireDocument(&parser), open);
  }
}

}  // namespace
