#include "script/compiler/document_scripts.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "accounting/periods.h"
#include "accounting/posting_command.h"
#include "accounting/posting_test_util.h"
#include "documents/document_hooks.h"
#include "documents/document_test_util.h"
#include "foundation/memory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/builtins/builtin_table.h"
#include "script/builtins/record_fields.h"
#include "script/compiler/native_helper_script.h"
#include "script/compiler/native_script.h"
#include "script/compiler/script_host_services.h"
#include "script/compiler/script_host_test_util.h"
#include "script/compiler/script_name_tables.h"
#include "script/compiler/script_runtime.h"
#include "script/compiler/stored_script.h"
#include "script/fast_paths.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "selection/search_fast_paths.h"
#include "storage/working_copy.h"
#include "storage/x_data_file.h"

namespace {

using script_host_test::Handler;
using Lines = std::vector<std::string>;

// A document of the test's own, opened the way the command-line application opens it,
// with the program's script hosts installed.
class DocumentScriptsTest : public document_test::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    InstallBuiltinFunctions();
    MakeParser();
    InitScriptNameTables();
    script_host_test::Logged().clear();
    MessageCallback = [](bool isError, const char* text) {
      script_host_test::Logged().emplace_back(std::string(isError ? "[ERROR] " : "") + text);
    };
    gHelperScript = &head;
    InstallScriptHosts();
    SetHeadlessDocumentScripts(HeadlessDocumentScripts::kAll);
    New();
  }
  void TearDown() override {
    DocumentTest::TearDown();
    head.DisposeScripts();
    MessageCallback = nullptr;
    SetDocumentHooks(nullptr);
    DisposeScriptNameTables();
    DisposeParser();
    SetAddBuiltinsHook(nullptr);
  }
  // Stores a script as the open document's 'scpt' resource id.
  static void Store(std::int16_t id, const std::string& bytes) {
    Handle data = NewHandle(bytes.size());
    std::memcpy(*data, bytes.data(), bytes.size());
    ASSERT_EQ(CurrentDocumentFile->AddResource(MakeFourCharCode("scpt"), id, data), 0);
  }
  static void Store(std::int16_t id, const std::string& name, const std::string& text, bool enabled = true) {
    Store(id, WriteStoredScript(StoredScript{name, std::uint16_t(enabled ? 1 : 0), text}));
  }
  static std::string LoadAndUnload(const std::string& name) {
    return Handler("Load", "load " + name) + Handler("Unload", "unload " + name);
  }
  static Lines Traces(const std::string& prefix = "ran ") { return script_host_test::Traces(prefix); }
  // A handler's answers run the general way and then with the fast paths: its text, "error"
  // for an error value, else "not a text".
  static std::array<std::string, 2> AnswersBothWays(CNameTable* table, const char* name) {
    std::array<std::string, 2> answers;
    for (bool fast : {false, true}) {
      StScriptFastPaths scripts(fast);
      StSearchFastPaths searches(fast);
      ScriptValue result;
      EXPECT_TRUE(CallNamedHandler(table, name, &result)) << name;
      answers[fast] = result.IsText() ? std::string(result.Text()) : result.IsError() ? "error" : "not a text";
      result.Clear();
    }
    return answers;
  }
  // A handler of a loop-over-records test: its name, the loop's body and its answer.
  struct LoopCase {
    const char* name;
    std::string body;
    const char* answer;
  };
  // The script stored under scriptName, the document opened with its three journals, and
  // each case's handler answering both ways with its answer.
  void ExpectEachAnswersBothWays(const char* scriptName, const std::string& script, const std::vector<LoopCase>& cases) {
    Store(0, scriptName, script);
    OpenWithThreeJournals();
    CNameTable* table = head.FindScript(PStrConstant(scriptName))->mTable;
    for (const LoopCase& c : cases) {
      const std::array<std::string, 2> answers = AnswersBothWays(table, c.name);
      EXPECT_EQ(answers[1], answers[0]) << c.name;
      EXPECT_EQ(answers[0], c.answer) << c.name;
    }
  }
  // The stored scripts loaded again with the document, and three journals JN1 to JN3 of
  // gross 10.25, 20.25 and 30.25 for the loops to read.
  void OpenWithThreeJournals() {
    Reopen();
    // The field reader the program's start-up installs after the selection engine's: the one
    // that chooses how a loop reads each field.
    InstallRecordFields();
    using namespace posting_books;
    const std::int16_t period = CPeriods::Installed()->Current();
    AddAccount("1000", "BK");
    AddAccount("2000", "AP");
    for (int i = 1; i <= 3; ++i) {
      STransaction journal;
      journal.ourRef = "JN" + std::to_string(i);
      journal.period = period;
      journal.gross = 10 * i + 0.25;
      journal.lines = {{"1000", 10.0 * i, 0}, {"2000", 0, 10.0 * i}};
      AddTransaction(journal);
    }
  }

  NativeHelperScript head;
};

TEST_F(DocumentScriptsTest, ScriptsLoadAtOpenUntilAnIdIsMissingAndUnloadAtClose) {
  Store(0, "First", LoadAndUnload("First"));
  Store(1, "Second", LoadAndUnload("Second"));
  Store(3, "Fourth", LoadAndUnload("Fourth"));
  Reopen();
  EXPECT_EQ(Traces(), (Lines{"load First", "load Second"}));
  EXPECT_EQ(head.mName, ":Document_Scripts");
  EXPECT_EQ(head.mDomain, kDocumentDomain);
  ASSERT_TRUE(CloseDocument(true));
  EXPECT_EQ(Traces(), (Lines{"load First", "load Second", "unload First", "unload Second"}));
  EXPECT_TRUE(head.mScripts.empty());
}

TEST_F(DocumentScriptsTest, WithoutTheCommandLineSwitchADocumentRunsNoScripts) {
  Store(0, "First", LoadAndUnload("First"));
  SetHeadlessDocumentScripts(HeadlessDocumentScripts::kNone);
  Reopen();
  EXPECT_TRUE(Traces().empty());
  EXPECT_TRUE(head.mScripts.empty());
}

TEST_F(DocumentScriptsTest, DuplicatesLoadDisabledAndBrokenLengthsAreSkipped) {
  Store(0, "Main", LoadAndUnload("Main"));
  Store(1, "main", LoadAndUnload("main again"));
  Store(2, std::string("\x04Past\x00\x01\x00\x00\x01\x00on Load\n", 19));
  Store(3, "_SERVER_Sync", LoadAndUnload("sync"));
  LoadDocumentScripts(nullptr);
  EXPECT_EQ(Traces(), (Lines{"load Main", "load sync"}));
  ASSERT_NE(head.FindScript(PStrConstant("main_2")), nullptr);
  EXPECT_FALSE(head.FindScript(PStrConstant("main_2"))->mLoaded);
  EXPECT_EQ(head.FindScript(PStrConstant("Past")), nullptr);
  EXPECT_EQ(Traces("[ERROR] "), (Lines{"duplicate script name in scripts blob: main",
                                      "script Past: its length runs past the end of its data"}));
  // -Z: only the scripts whose names begin "_SERVER_".
  head.DisposeScripts();
  script_host_test::Logged().clear();
  LoadDocumentScripts("_SERVER_@");
  EXPECT_EQ(Traces(), (Lines{"load sync"}));
}

TEST_F(DocumentScriptsTest, ARefusingUserLoggedInHandlerFailsTheOpenAndLeavesNoScripts) {
  Store(0, "Guard", Handler("UserLoggedIn", "refused", "0") + Handler("Unload", "unload Guard"));
  ASSERT_TRUE(CloseDocument(true));
  const DocumentOpenOutcome outcome = Open();
  EXPECT_FALSE(outcome.opened);
  EXPECT_EQ(outcome.message, "login aborted by script");
  EXPECT_EQ(Traces(), (Lines{"refused", "unload Guard"}));
  EXPECT_TRUE(head.mScripts.empty());
}

TEST_F(DocumentScriptsTest, PostingHandlersRunThroughTheHeadHostAndCanVeto) {
  Store(0, "Posting",
        "property Allow = 0\n"
        "on AllowPostTransactions(transactions)\n  SysLog(\"ran allow \" + TypeOf(transactions))\n"
        "  return Allow\nend\n"
        "on PostedTransactions(transactions)\n  SysLog(\"ran posted \" + TypeOf(transactions))\nend\n");
  Reopen();
  ASSERT_TRUE(gHelperScript->HasHandler("AllowPostTransactions"));
  ASSERT_TRUE(gHelperScript->HasHandler("PostedTransactions"));
  Owned<CSelection> selection(NewSelection(kTransactionTable));
  EXPECT_FALSE(gHelperScript->AllowPostTransactions(*selection));
  CNativeScript* script = head.FindScript(PStrConstant("Posting"));
  ASSERT_NE(script, nullptr);
  CNameTable::Lookup(script->mTable, PStrConstant("Allow"), 1)->AsVariable()->SetNumber(1);
  EXPECT_TRUE(gHelperScript->AllowPostTransactions(*selection));
  gHelperScript->PostedTransactions(*selection);
  EXPECT_EQ(Traces(), (Lines{"allow 16", "allow 16", "posted 16"}));
  EXPECT_EQ(gEventInProgress, nullptr);
}

TEST_F(DocumentScriptsTest, PostingTheDocumentsTransactionsAsksAndTellsItsScripts) {
  Store(0, "Posting",
        "property Allow = 0\n"
        "on AllowPostTransactions(transactions)\n  SysLog(\"ran allow\")\n  return Allow\nend\n"
        "on PostedTransactions(transactions)\n  foreach t in transaction transactions\n"
        "    SysLog(\"ran posted \" + t.OurRef)\n  endfor\nend\n");
  Reopen();
  using namespace posting_books;
  const std::int16_t period = CPeriods::Installed()->Current();
  AddAccount("1000", "BK");
  AddAccount("2000", "AP");
  const std::int32_t first = AddJournal("JN1", period, "1000", "2000", 10);
  const std::int32_t second = AddJournal("JN2", period, "1000", "2000", 20);
  const std::int32_t other = AddJournal("JN3", period, "1000", "2000", 30);
  Owned<CSelection> two = TransactionsOf({first, second});
  EXPECT_FALSE(PostSelectedTransactions(*two, kPostScreened, -1));
  EXPECT_FALSE(IsPosted(first) || IsPosted(second));
  EXPECT_EQ(Traces(), (Lines{"allow"}));

  CNameTable::Lookup(head.FindScript(PStrConstant("Posting"))->mTable, PStrConstant("Allow"), 1)
      ->AsVariable()
      ->SetNumber(1);
  script_host_test::Logged().clear();
  EXPECT_TRUE(PostSelectedTransactions(*two, kPostScreened, -1));
  EXPECT_TRUE(IsPosted(first) && IsPosted(second));
  EXPECT_FALSE(IsPosted(other));
  // The report is handed the two transactions just posted, not the third.
  EXPECT_EQ(Traces(), (Lines{"allow", "posted JN1", "posted JN2"}));
}

// Loops over the transactions whose bodies read a few fields, and others whose bodies also
// read a field the record makes from others or use the loop variable itself: every way
// gives the fields of the record of each pass.
TEST_F(DocumentScriptsTest, LoopsOverTransactionsReadTheFieldsOfEachPass) {
  Store(0, "Loops",
        "on fields\n let s = \"\"\n foreach t in transaction CreateSelection(\"Transaction\", \"1\")\n"
        "  if t.OurRef <> \"JN2\"\n   let s += t.OurRef + \"=\" + t.Type + \";\"\n  endif\n endfor\n"
        " return s\nend\n"
        "on whole\n let s = \"\"\n foreach t in transaction CreateSelection(\"Transaction\", \"1\")\n"
        "  let s += t.OurRef + \"/\" + t.ToFrom + \"/\" + t.Type + \";\"\n endfor\n return s\nend\n"
        "on named\n let s = \"\"\n foreach t in transaction CreateSelection(\"Transaction\", \"1\")\n"
        "  let s += t + \":\" + t.OurRef + \";\"\n endfor\n return s\nend\n"
        // A record changed while the loop reads the records.
        "on changing\n let s = \"\"\n foreach t in transaction CreateSelection(\"Transaction\", \"1\")\n"
        "  if t.OurRef = \"JN1\"\n   ReplaceField(\"Transaction.Description\", `OurRef = \"JN2\"`, `\"new\"`)\n"
        "  endif\n"
        "  let s += t.OurRef + \"=\" + t.Description + \";\"\n endfor\n"
        " ReplaceField(\"Transaction.Description\", `OurRef = \"JN2\"`, `\"\"`)\n return s\nend\n"
        // Numbers and short texts read in place, one of them changed while the loop runs.
        "on amounts\n let s = \"\"\n let g = 0\n"
        " foreach t in transaction CreateSelection(\"Transaction\", \"1\")\n"
        "  if t.OurRef = \"JN1\"\n   ReplaceField(\"Transaction.TheirRef\", `OurRef = \"JN2\"`, `\"T2\"`)\n"
        "  endif\n"
        "  let g += t.Gross\n  let s += t.OurRef + \"/\" + t.TheirRef + \"/\" + t.Gross + \";\"\n endfor\n"
        " ReplaceField(\"Transaction.TheirRef\", `OurRef = \"JN2\"`, `\"\"`)\n return s + g\nend\n"
        // Short texts compared where they lie, as tests and as values, one changed meanwhile.
        "on compared\n let s = \"\"\n foreach t in transaction CreateSelection(\"Transaction\", \"1\")\n"
        "  if t.OurRef = \"JN1\"\n   ReplaceField(\"Transaction.TheirRef\", `OurRef = \"JN2\"`, `\"t2\"`)\n"
        "  endif\n"
        "  if t.TheirRef = \"T2\"\n   let s += \"a\"\n  endif\n"
        "  if t.OurRef < \"jn2\"\n   let s += \"b\"\n  endif\n"
        "  if t.OurRef == \"jn1\"\n   let s += \"c\"\n  endif\n"
        // A text the loop leaves to the field reader: its read and comparison as before.
        "  if t.Description = \"\"\n   let s += \"d\"\n  endif\n"
        "  let e = t.OurRef >= \"JN2\"\n  let n = t.Type <> \"JN\"\n  let s += e + \"\" + n + \";\"\n endfor\n"
        " ReplaceField(\"Transaction.TheirRef\", `OurRef = \"JN2\"`, `\"\"`)\n return s\nend\n"
        // Fields given to the text built-ins that read their first argument in place: texts
        // the loop reads where they lie (one changed meanwhile, longer, then shorter again),
        // one nested in another's call, and a text the loop leaves to the field reader.
        "on viewed\n let s = \"\"\n foreach t in transaction CreateSelection(\"Transaction\", \"1\")\n"
        "  if t.OurRef = \"JN1\"\n   ReplaceField(\"Transaction.TheirRef\", `OurRef = \"JN2\"`, `\"tz2long\"`)\n"
        "  endif\n"
        "  let s += Length(t.OurRef) + \"\" + Upper(t.TheirRef) + Mid(t.OurRef, Length(t.Type), 2) +"
        " Length(t.Description) + Lower(t.Type) + \";\"\n endfor\n"
        " ReplaceField(\"Transaction.TheirRef\", `OurRef = \"JN2\"`, `\"\"`)\n return s\nend\n"
        // The same where the loop reads only the fields it names.
        "on viewedAlone\n let s = \"\"\n foreach t in transaction CreateSelection(\"Transaction\", \"1\")\n"
        "  let s += Length(t.OurRef) + \"\" + Right(t.OurRef, 1) + Left(t.Type, 1, 1) +"
        " ByteLength(t.Description) + \";\"\n endfor\n return s\nend\n"
        // Lengths counted where the text lies, in characters, one text changed meanwhile;
        // with the byte flag as the call counts it.
        "on measured\n let s = \"\"\n foreach t in transaction CreateSelection(\"Transaction\", \"1\")\n"
        "  if t.OurRef = \"JN1\"\n   ReplaceField(\"Transaction.TheirRef\", `OurRef = \"JN2\"`, `\"\u20ACu2\"`)\n"
        "  endif\n"
        "  let s += Length(t.TheirRef) + \"/\" + Length(t.TheirRef, 1) + \"/\" + Length(t.OurRef) + \";\"\n endfor\n"
        " ReplaceField(\"Transaction.TheirRef\", `OurRef = \"JN2\"`, `\"\"`)\n return s\nend\n"
        "on measuredAlone\n let s = 0\n foreach t in transaction CreateSelection(\"Transaction\", \"1\")\n"
        "  let s += Length(t.OurRef) * 10 + Length(t.Type)\n endfor\n return \"\" + s\nend\n"
        // Loops over records inside a loop over records, each going back to its next record
        // in its jump back: one ended and started again on each pass, one over no records;
        // the fields given to text built-ins that read them (Upper changing its copy's case).
        "on nested\n let s = \"\"\n foreach t in transaction CreateSelection(\"Transaction\", \"1\")\n"
        "  let s += t.OurRef + \":\"\n"
        "  foreach u in transaction CreateSelection(\"Transaction\", `OurRef <> \"JN2\"`)\n"
        "   let s += Length(u.OurRef) + u.Gross\n   let s += Upper(Lower(u.OurRef)) + Mid(u.OurRef, 2, 1)\n"
        "  endfor\n"
        "  foreach u in transaction CreateSelection(\"Transaction\", \"0\")\n   let s += u.OurRef\n  endfor\n"
        "  let s += \";\"\n endfor\n return s\nend\n");
  OpenWithThreeJournals();
  CNameTable* table = head.FindScript(PStrConstant("Loops"))->mTable;
  const auto call = [&](const char* name) {
    ScriptValue result;
    EXPECT_TRUE(CallNamedHandler(table, name, &result));
    std::string text = result.IsText() ? std::string(result.Text()) : "not a text";
    result.Clear();
    return text;
  };
  EXPECT_EQ(call("fields"), "JN1=JN;JN3=JN;");
  EXPECT_EQ(call("whole"), "JN1//JN;JN2//JN;JN3//JN;");
  EXPECT_EQ(call("named"), "1:JN1;2:JN2;3:JN3;");
  // The compiled loop (its records' places listed once) and the general run read the
  // changed records alike.
  for (bool fast : {true, false}) {
    StScriptFastPaths scripts(fast);
    StSearchFastPaths searches(fast);
    EXPECT_EQ(call("changing"), "JN1=;JN2=new;JN3=;") << fast;
    EXPECT_EQ(call("amounts"), "JN1//10.25;JN2/T2/20.25;JN3//30.25;60.75") << fast;
    EXPECT_EQ(call("compared"), "bcd00;ad10;d10;") << fast;
    EXPECT_EQ(call("viewed"), "3N10jn;3TZ2LONGN20jn;3N30jn;") << fast;
    EXPECT_EQ(call("viewedAlone"), "31J0;32J0;33J0;") << fast;
    EXPECT_EQ(call("measured"), "0/0/3;3/5/3;0/0/3;") << fast;
    EXPECT_EQ(call("measuredAlone"), "96") << fast;
    EXPECT_EQ(call("nested"), "JN1:13.25JN1N33.25JN3N;JN2:13.25JN1N33.25JN3N;JN3:13.25JN1N33.25JN3N;") << fast;
  }
  EXPECT_EQ(call("fields"), "JN1=JN;JN3=JN;");
}

// Instructions a compiled loop over records does in one step each: "let local (+)= value" of
// its fields read as stored (a number, Length of a text, with a local or a literal), a jump
// past an if's other branch, and the instructions an if's comparison in place goes on to.
// Each handler's answer with the fast paths is the general run's, with fields made longer,
// multi-byte or empty while the loop runs and locals that hold no number.
TEST_F(DocumentScriptsTest, LoopValuesOfStoredFieldsAnswerAsTheGeneralRun) {
  const std::string loop = " foreach t in transaction CreateSelection(\"Transaction\", \"1\")\n";
  const std::string restore = " ReplaceField(\"Transaction.TheirRef\", `OurRef = \"JN2\"`, `\"\"`)\n";
  // Changes the second record's TheirRef while the loop reads the first.
  const auto changing = [&](const std::string& to) {
    return "  if t.OurRef = \"JN1\"\n   ReplaceField(\"Transaction.TheirRef\", `OurRef = \"JN2\"`, `" + to +
           "`)\n  endif\n";
  };
  const std::vector<LoopCase> cases = {
      {"sums", "  let s += t.Gross\n  let m = t.Gross\n  let p += Length(t.OurRef) + t.Gross\n"
               "  let q += t.Gross * 2 - Length(t.TheirRef)\n  let r += k / t.Gross\n",
       "60.75/30.25/69.75/121.5/1.26"},
      {"lengths", changing("\"\u20AC\u00E9x\"") + "  let s += Length(t.TheirRef) + 1\n  let p += 10 * Length(t.TheirRef)\n",
       "6/0/30/0/0"},
      {"longer", changing("\"a much longer reference than the field holds\"") +
                     "  let s += Length(t.TheirRef) + t.Gross\n",
       "91.75/0/0/0/0"},
      {"texts", "  let p += t.OurRef\n  let s += Length(t.Type) - t.Gross\n", "-54.75/0/JN1JN2JN3/0/0"},
      {"branches", "  if t.OurRef = \"jn2\"\n   let s += t.Gross\n  else\n   let p += Length(t.OurRef) + t.Gross\n"
                   "  endif\n  if t.OurRef < \"JN10\"\n   let q += 1\n  endif\n  if t.Type <> \"J\"\n   let m += t.Gross\n  endif\n",
       "20.25/60.75/46.5/1/0"},
  };
  std::string script;
  for (const LoopCase& c : cases)
    script += std::string("on ") + c.name + "\n let s = 0\n let m = 0\n let p = 0\n let q = 0\n let r = 0\n let k = 7\n" +
              (std::string(c.name) == "texts" ? " let p = \"\"\n" : "") + loop + c.body + " endfor\n" + restore +
              " return s + \"/\" + m + \"/\" + p + \"/\" + q + \"/\" + Round(r, 4)\nend\n";
  ExpectEachAnswersBothWays("Values", script, cases);
}

// Assignments to an array's element whose key is a field of the loop's record: a text the
// loop reads where it lies finds its element by its bytes, with the general run's answer for
// keys that differ in case only, carry accents, are empty or change while the loop runs, for
// a number field as the key, and for a variable that holds no array.
TEST_F(DocumentScriptsTest, ElementsKeyedByLoopFieldsAnswerAsTheGeneralRun) {
  const std::string loop = " foreach t in transaction CreateSelection(\"Transaction\", \"1\")\n";
  const std::string restore = " ReplaceField(\"Transaction.TheirRef\", `OurRef <> \"\"`, `\"\"`)\n";
  // Gives the second and third records' TheirRef while the loop reads the first.
  const auto changing = [&](const std::string& second, const std::string& third) {
    return "  if t.OurRef = \"JN1\"\n   ReplaceField(\"Transaction.TheirRef\", `OurRef = \"JN2\"`, `\"" + second +
           "\"`)\n   ReplaceField(\"Transaction.TheirRef\", `OurRef = \"JN3\"`, `\"" + third + "\"`)\n  endif\n";
  };
  // The loop's bodies are over the array a.
  const std::vector<LoopCase> cases = {
      {"types", "  let a[t.Type] += t.Gross\n  let a[t.OurRef] = t.Gross\n", "JN=60.75;JN1=10.25;JN2=20.25;JN3=30.25;"},
      {"cases", changing("jn1", "Jn1") + "  let a[t.OurRef] += 1\n  let a[t.TheirRef] += t.Gross\n",
       "=10.25;JN1=51.5;JN2=1;JN3=1;"},
      {"accents", changing("\u00C9t\u00E9", "\u00E9t\u00E9") + "  let a[t.TheirRef] += 1\n", "=1;\u00C9t\u00E9=1;\u00E9t\u00E9=1;"},
      {"numbers", "  let a[t.Gross] = t.OurRef\n", "10=JN1;20=JN2;30=JN3;"},
      {"plain", "  let n[t.Type] += t.Gross\n", "error"},
      // Values of every operand kind, one of them not read in place (an operator's).
      {"values", "  let a[t.Type] += Length(t.OurRef)\n  let a[t.OurRef] = w\n  let a[t.OurRef] += w * 2\n",
       "JN=9;JN1=21;JN2=21;JN3=21;"},
      // Elements that hold texts, given a number and added one.
      {"texts", "  let a[t.OurRef] = t.OurRef\n  let a[t.OurRef] += t.Gross\n  let a[t.Type] = \"x\"\n  let a[t.Type] = 1\n",
       "JN=1;JN1=JN110.25;JN2=JN220.25;JN3=JN330.25;"},
      // A text the loop leaves to the field reader.
      {"described", "  let a[t.Description] += t.Gross\n", "=60.75;"},
      // An inner loop over no records, then one over every record keyed by the outer's field.
      {"inner", "  foreach u in transaction CreateSelection(\"Transaction\", \"0\")\n   let a[u.Type] += u.Gross\n  endfor\n"
                "  foreach u in transaction CreateSelection(\"Transaction\", \"1\")\n   let a[t.OurRef] += u.Gross\n  endfor\n",
       "JN1=60.75;JN2=60.75;JN3=60.75;"},
  };
  std::string script;
  for (const LoopCase& c : cases)
    script += std::string("on ") + c.name + "\n let a = CreateArray()\n let n = 0\n let w = 7\n" + loop + c.body + " endfor\n" +
              restore + " let s = \"\"\n foreach k in array a\n  let s += k + \"=\" + a[k] + \";\"\n endfor\n" +
              " if n <> 0\n  let s += n\n endif\n return s\nend\n";
  ExpectEachAnswersBothWays("Keys", script, cases);
}

}  // namespace

// A script loaded without document access (option 2) may not reach the open document
// through the built-ins that need it; the same script loaded plainly may.
TEST_F(DocumentScriptsTest, DocumentBuiltinsRefuseAScriptLoadedWithoutDocumentAccess) {
  const std::string source = Handler("Probe", "probe") +
                             "on Age\n  SysLog(\"ran age \", AgeByPeriod(CurrentPer, CurrentPer))\nend\n";
  for (const auto& [options, allowed] : {std::pair{0, true}, std::pair{1, true}, std::pair{2, false}}) {
    SCOPED_TRACE(options);
    Str255 name;
    CToPStr("Probe", name);
    CNativeScript* script = head.LoadScript(name, source, true, false, options, false, false);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->mCompiler->MayUseDocument(), allowed);
    script_host_test::Logged().clear();
    script->CallHandler("Age");
    if (allowed) {
      EXPECT_EQ(Traces(), Lines{"age 0"});
    } else {
      EXPECT_TRUE(Traces().empty());
      EXPECT_NE(script_host_test::Logged().back().find("No context"), std::string::npos);
    }
    head.UnloadScriptByName(name);
  }
}
