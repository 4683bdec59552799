// The statement import as the shell and scripts reach it (the shared import operation, the
// script built-in Import, a statement importer script with AddStatementTransaction): rules
// code, split and skip the lines; the statement lands in the next reconciliation; the same
// statement brought in again is matched, not duplicated; and a statement that cannot be
// read or accepted whole creates nothing.
#include "import/statement_import.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "accounting/order_transactions.h"
#include "records/transaction.h"
#include "import/script_import.h"
#include "import/statement_test_util.h"
#include "storage/plugin_folders.h"

namespace {

namespace fs = std::filesystem;
using statement_test::StatementTest;

class StatementImportTest : public StatementTest {
 protected:
  void SetUp() override {
    StatementTest::SetUp();
    InstallStatementLineReceiver();
  }
  void TearDown() override {
    ResetPlugInFolders();
    unsetenv(kStandardPlugInsLocationVariable);
    StatementTest::TearDown();
  }
  std::string FixturePath(const std::string& name) {
    const std::string copy = folder + "/" + name;
    std::ofstream(copy, std::ios::binary) << Fixture(name);
    return copy;
  }
  // Posts every transaction not posted yet.
  static void PostAll() {
    for (std::uint32_t sequence : Transactions())
      if (!static_cast<CTransaction&>(*Stored(sequence)).IsPosted()) EXPECT_TRUE(PostTransactionAlone(std::int32_t(sequence)));
  }
  // Every bank line awaiting reconciliation up to the end of February is marked.
  static std::size_t MarkedForReconciliation() {
    std::size_t marked = 0;
    for (const ReconciliationLine& line : ReconciliationCandidates("1000", MakeDate(29, 2, 2024))) {
      EXPECT_EQ(line.statement, kStatementMarkedForLater);
      ++marked;
    }
    return marked;
  }
};

// The QIF fixture from the shell: found to be a statement by its name, coded by the rules
// (Corner skipped, CUST's receipt paying its invoice, Power split), and the second time
// every line is recognised.
TEST_F(StatementImportTest, AQIFStatementCodedByRulesAndBroughtInTwice) {
  const std::uint32_t invoice = PostedInvoice("DI", "INV7", 1304.35);  // 1500.00
  AddRule("Corner", kSplitContains | kSplitDiscard, {"5000"});
  AddRule("CUST", kSplitPayName, {}, {100}, 0, "CUST");
  AddRule("Power", 0, {"5000", "5100"}, {70});
  AssociativeList parameters;
  parameters.Add("filename", "Transaction");
  const std::string path = FixturePath("bank.qif");
  ASSERT_EQ(APIImport("", path, "", output, parameters), "");
  EXPECT_EQ(output, "created: 2; updated: 0; matched: 0; skipped: 1; ignored: 0; marked: 0");
  EXPECT_EQ(TextOf(*Stored(invoice), TransactionFields::Type), "DIC");  // paid in full
  OwnedRecord power = FindRecordByText(kTransactionTable, TransactionFields::OurRef, "104");
  ASSERT_TRUE(power);
  EXPECT_EQ(Lines(power->Selection()->CurrentSequenceNumber()),
            (std::vector<std::string>{"5000- D73.04 C0.00 T10.96 G84.00", "5100- D31.30 C0.00 T4.70 G36.00"}));
  const std::size_t count = Transactions().size();

  ASSERT_EQ(APIImport("", path, "", output, parameters), "");
  EXPECT_EQ(output, "created: 0; updated: 0; matched: 2; skipped: 1; ignored: 0; marked: 0");
  EXPECT_EQ(Transactions().size(), count);
  PostAll();
  EXPECT_EQ(MarkedForReconciliation(), 2u);
  ExpectSoundBooks();
}

// The OFX fixture, then the same statement written on one line: lines without a reference
// are recognised by their date, amount and texts.
TEST_F(StatementImportTest, AnOFXStatementAndTheSameStatementInAnotherForm) {
  AssociativeList parameters;
  parameters.Add("filename", "Transaction");
  ASSERT_EQ(APIImport("", FixturePath("bank_lines.ofx"), "", output, parameters), "");
  EXPECT_EQ(output, "created: 3; updated: 0; matched: 0; skipped: 0; ignored: 0; marked: 0");
  const std::size_t count = Transactions().size();
  EXPECT_EQ(ImportStatementText(Fixture("bank_one_line.ofx")), "");
  EXPECT_EQ(output, "created: 0; updated: 0; matched: 3; skipped: 0; ignored: 0; marked: 0");
  EXPECT_EQ(Transactions().size(), count);
  // The bank account remembers the import.
  OwnedRecord bank = FindRecordByText(kAccountTable, AccountFields::Code, "1000");
  EXPECT_EQ(RawField32(*bank, AccountFields::LastStatementImport), MakeDate(21, 2, 2024));
  EXPECT_EQ(TextOf(*bank, AccountFields::ImportFormat), "QIF/QBO/O");
  PostAll();
  EXPECT_EQ(MarkedForReconciliation(), 3u);
  ExpectSoundBooks();
}

TEST_F(StatementImportTest, AStatementThatCannotBeReadOrAcceptedWholeCreatesNothing) {
  AssociativeList outside;
  outside.Add("bank", "4000");
  AssociativeList dated;
  dated.Add("from", "2/1/2024");
  dated.Add("to", "2/15/2024");
  const struct {
    std::string text;
    AssociativeList parameters;
    const char* error;
  } cases[] = {
      {"Date,Amount\n", {}, "Invalid record format. The file is not a QIF statement: it has no \"!Type:\" line."},
      {"!Type:Bank\nD2/30/24\nT5\n^\nD2/3/24\nT-1\n^\n", {}, "Line 2: Invalid transaction date. \"2/30/24\""},
      {"!Type:Bank\nD3/3/24\nT5\nPLater\n^\n", {},
       "Later): Transaction is dated after current period. You need to open a new period before importing."},
      {"!Type:Bank\nD2/3/24\nT5\n^\n", outside, "\"4000\" is not a bank account"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string error = ImportStatementText(c.text, c.parameters);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_TRUE(Transactions().empty());
  }
  // A date range ignores what lies outside it.
  EXPECT_EQ(ImportStatementText("!Type:Bank\nD2/3/24\nT5\n^\nD2/20/24\nT6\n^\n", dated), "");
  EXPECT_EQ(output, "created: 1; updated: 0; matched: 0; skipped: 0; ignored: 1; marked: 0");
}

// A statement importer script of the standard plug-ins reads the statement as STDIN and
// adds its lines; a line a rule splits keeps its continuation, and a second run matches.
TEST_F(StatementImportTest, AStatementImporterScriptAddsItsLines) {
  const std::string root = folder + "/plugins";
  const fs::path importers = fs::path(root) / kStandardPlugInsName / kStatementImportersFolder;
  fs::create_directories(importers);
  std::ofstream(importers / "Fixed Bank.rororudu") << Fixture("fixed_bank.rororudu");
  setenv(kStandardPlugInsLocationVariable, root.c_str(), 1);
  SetUpPlugInFolders();
  AddRule("Stationery", 0, {"5000", "5100"}, {50});
  const std::string statement =
      "R001|20240210|Stationery|  -46.00\n"
      "R002|20240211|Client    |  230.00\n";
  AssociativeList parameters;
  parameters.Add("source", "Fixed Bank");
  EXPECT_EQ(ImportStatementText(statement, parameters), "");
  EXPECT_EQ(output, "created: 2; updated: 0; matched: 0; skipped: 0; ignored: 0; marked: 0");
  OwnedRecord split = FindRecordByText(kTransactionTable, TransactionFields::OurRef, "R001");
  ASSERT_TRUE(split);
  EXPECT_EQ(Lines(split->Selection()->CurrentSequenceNumber()).size(), 2u);
  EXPECT_EQ(ImportStatementText(statement, parameters), "");
  EXPECT_EQ(output, "created: 0; updated: 0; matched: 2; skipped: 0; ignored: 0; marked: 0");

  // Without an importer running nothing takes a line; a name that leaves the folder is refused.
  EXPECT_FALSE(AddStatementTransactionLine("R9", MakeDate(1, 2, 2024), "x", "y", 5, false));
  AssociativeList escaping;
  escaping.Add("source", "../Fixed Bank");
  EXPECT_EQ(ImportStatementText(statement, escaping), "\"../Fixed Bank\" is not the name of a statement importer");
  PostAll();
  EXPECT_EQ(MarkedForReconciliation(), 2u);
  ExpectSoundBooks();
}

// The script built-in Import brings a statement in and answers the last transaction written.
TEST_F(StatementImportTest, TheScriptBuiltInImportBringsAStatementIn) {
  std::string last;
  EXPECT_EQ(ImportForScript(Fixture("card.qbo"), kStatementMapKeyword, last), "");
  const std::vector<std::uint32_t> all = Transactions();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(last, std::to_string(all.back()));
}

}  // namespace
