// The per-document services answer from the open document and fall back to "no document"
// when it closes; reference-number sequences are kept in the document.
#include "documents/document_services.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "accounting/books_test_util.h"
#include "accounting/job_effects.h"
#include "accounting/posting_fast_paths.h"
#include "accounting/reference_numbers.h"
#include "documents/document_test_util.h"
#include "documents/global.h"
#include "documents/new_document.h"
#include "documents/periods_and_tax.h"
#include "documents/upgrade_on_open.h"
#include "foundation/pstring.h"
#include "records/account.h"
#include "records/colour_labels.h"
#include "records/job.h"
#include "records/name.h"
#include "records/product.h"
#include "records/record_services.h"
#include "records/schema_tables.h"
#include "records/transaction_services.h"
#include "script/global_value_source.h"
#include "storage/field_codec.h"

namespace {

using document_test::DocumentTest;

std::string Label(std::int16_t colour, std::int16_t table) {
  Str255 label;
  GetCategoryLabel(colour, label, table);
  return PStrToString(label);
}

std::string Next(const char (&code)[3]) {
  std::string out;
  return AllocateReferenceNumber(RefCode(code), out);
}

TEST_F(DocumentTest, ServicesAnswerFromTheOpenDocumentUntilItCloses) {
  New();
  MTransactionServices& transactions = TransactionServices();
  EXPECT_EQ(transactions.CurrentPeriod(), 101);
  EXPECT_TRUE(transactions.IsOpenPeriod(101));
  EXPECT_FALSE(transactions.IsOpenPeriod(102));
  Str255 name;
  transactions.GetPeriodName(101, name);
  EXPECT_EQ(PStrToString(name), "P1");

  gGlobal->SetText("name_colour2", "Urgent");
  gGlobal->SetBoolean(kBooleanExtendedJobCosting, true);
  NameServices().SetAgingCycle(3);
  EXPECT_EQ(Label(2, kNameTable), "Urgent");
  EXPECT_EQ(Label(2, kProductTable), "Red");
  Str255 urgent;
  CToPStr("Urgent", urgent);
  EXPECT_EQ(FindCategoryIndex(urgent, kNameTable), 2);
  // The table's own labels first, then the default ones (a renamed colour keeps its default
  // label); a digit is its colour.
  gGlobal->SetText("name_colour3", "Red");
  struct Case {
    const char* label;
    std::int16_t table, colour;
  };
  for (const Case& c : {Case{"Red", kNameTable, 3}, Case{"Red", kProductTable, 2}, Case{"Orange", kNameTable, 1},
                        Case{"3", kAccountTable, 3}, Case{"Urgent", kProductTable, 0}, Case{"None", kNameTable, 0}}) {
    Str255 text;
    CToPStr(c.label, text);
    EXPECT_EQ(FindColourIndex(text, c.table), c.colour) << c.label << " " << c.table;
  }
  EXPECT_EQ(gGlobal->Short(kShortAgingCycle), 3);
  EXPECT_EQ(TransactionServices().AgingCycle(), 3);
  EXPECT_TRUE(JobPostingServices().JobCosting());
  gGlobal->SetText("defaultJobWIPAcct", "1500");
  gGlobal->SetBoolean(kBooleanStockLocationTracking, true);
  EXPECT_EQ(AccountServices().DefaultWIPAccount(), "1500");
  EXPECT_TRUE(AccountServices().IsControlledSystemType(TwoCharCode('A', 'P')));
  EXPECT_FALSE(AccountServices().IsControlledSystemType(TwoCharCode(' ', ' ')));
  EXPECT_EQ(JobServices().DefaultWIPAccount(), "1500");
  EXPECT_TRUE(JobServices().JobCostingInUse());
  EXPECT_TRUE(ProductServices().StockLocationsInUse());
  EXPECT_TRUE(GlobalValueSource().IsDocumentOpen());
  EXPECT_EQ(GlobalValueSource().DocumentName(), "Books");

  ASSERT_TRUE(CloseDocument(false));
  EXPECT_EQ(TransactionServices().CurrentPeriod(), 0);
  EXPECT_FALSE(TransactionServices().IsOpenPeriod(101));
  EXPECT_EQ(Label(2, kNameTable), "Red");
  EXPECT_FALSE(JobPostingServices().JobCosting());
  EXPECT_EQ(AccountServices().DefaultWIPAccount(), "");
  EXPECT_FALSE(JobServices().JobCostingInUse());
  EXPECT_FALSE(ProductServices().StockLocationsInUse());
  EXPECT_FALSE(GlobalValueSource().IsDocumentOpen());
  EXPECT_EQ(GlobalValueSource().DocumentName(), "");
}

TEST_F(DocumentTest, ReferenceSequencesAreKeptInTheDocument) {
  New();
  EXPECT_EQ(Next("DI"), "000001");
  EXPECT_EQ(Next("DI"), "000002");
  // A sequence the settings set directly continues from there.
  gGlobal->SetText("numserv_seqNum_CCP", "PI0041");
  EXPECT_EQ(Next("CI"), "PI0041");
  Reopen();
  EXPECT_EQ(Next("DI"), "000003");
  EXPECT_EQ(Next("CI"), "PI0042");

  // Closing without saving keeps the sequences as last saved.
  ASSERT_TRUE(CloseDocument(false));
  ASSERT_TRUE(Open().opened);
  EXPECT_EQ(Next("DI"), "000003");
}

// A batch hands out the numbers one at a time would, from one copy of the sequences: the
// document's globals are untouched until the outermost batch ends, and then written on every
// way out, an exception's too. A batch that puts the sequences back as it found them (an
// import's check pass) leaves them as they were. With the fast paths off there is no copy.
TEST_F(DocumentTest, ABatchHandsOutNumbersFromOneCopyWrittenBackAsItEnds) {
  New();
  // The globals as they stand, the services' copy first carried into them unless kept.
  const auto sequences = [](bool carried = true) {
    if (carried) FlushDocumentServices();
    return gGlobal->Text("numserv_seqNum_DI") + " " + gGlobal->Text("numserv_seqNum_CCP") + " " +
           std::to_string(gGlobal->Long(1));
  };
  const auto handOut = [] {
    std::vector<std::string> numbers;
    for (const std::uint16_t code : {RefCode("DI"), RefCode("CI"), RefCode("DI"), RefCode("JN"), RefCode("CI")}) {
      std::string number;
      numbers.push_back(AllocateReferenceNumber(code, number));
    }
    numbers.push_back(Next("DI"));
    return numbers;
  };
  FlushDocumentServices();
  gGlobal->SetText("numserv_seqNum_CCP", "PI0041");
  const std::string firstInvoice = gGlobal->Text("numserv_seqNum_DI");
  const std::int32_t firstJournal = gGlobal->Long(1);
  const std::string start = sequences();
  const std::vector<std::string> oneByOne = handOut();
  const std::string after = sequences();
  ASSERT_NE(after, start);
  for (const bool fast : {true, false}) {
    SCOPED_TRACE(fast ? "fast" : "general");
    StPostingFastPaths paths(fast);
    gGlobal->SetText("numserv_seqNum_DI", firstInvoice);
    gGlobal->SetText("numserv_seqNum_CCP", "PI0041");
    gGlobal->SetLong(1, firstJournal);
    ASSERT_EQ(sequences(false), start);
    {
      StReferenceBatch outer;
      {
        StReferenceBatch inner;
        EXPECT_EQ(handOut(), oneByOne);
      }
      // Written only as the outermost batch ends (one by one, as the next number is asked for).
      if (fast) EXPECT_EQ(sequences(false), start);
      if (!fast) EXPECT_EQ(sequences(), after);
    }
    EXPECT_EQ(sequences(), after);
    // Put back as found inside the batch: as it was after.
    {
      StReferenceBatch batch;
      const ReferenceGlobals found = ReferenceServices().Globals();
      handOut();
      ReferenceServices().Globals() = found;
    }
    EXPECT_EQ(sequences(), after);
    // Left by an exception: what was handed out is written.
    const std::string dropped = Next("DI");
    try {
      StReferenceBatch batch;
      Next("DI");
      throw std::runtime_error("stopped");
    } catch (const std::runtime_error&) {
    }
    EXPECT_NE(Next("DI"), dropped);
    EXPECT_EQ(sequences().substr(0, 6), "000007") << "two after the one dropped, one after";
  }
}

// The document's periods open through the accounting engine, and its ledger repair
// re-posts through it: on a document the program made, a year end closes the income into
// the P&L account, and clearing the ledgers and re-posting gives every balance back.
TEST_F(DocumentTest, PeriodsOpenAndLedgersRebuildThroughTheAccountingEngine) {
  using namespace books_test;
  New();
  SetUpNewDocumentPeriods(MakeDate(31, 12, 2023), MakeDate(31, 12, 2023));
  ASSERT_EQ(gPeriods->Current(), 112);
  AddAccount("1000", "CA");
  AddAccount("3900", "SF", "", "PL");
  AddAccount("4000", "IN", "3900");
  AddAccount("5000", "EX", "3900");
  PostThroughLedgers(AddTransaction({"DI", 112, {{"1000-", 100}, {"4000-", 0, 100}}}));
  PostThroughLedgers(AddTransaction({"CP", 112, {{"5000-", 30}, {"1000-", 0, 30}}}));

  SetUpNewDocumentPeriods(MakeDate(31, 12, 2023), MakeDate(29, 2, 2024));
  ASSERT_EQ(gPeriods->Current(), 202);
  EXPECT_EQ(BalancesOf("4000-", {112, 201}), (std::vector<double>{-100, 0}));
  EXPECT_EQ(BalancesOf("5000-", {112, 201}), (std::vector<double>{30, 0}));
  EXPECT_EQ(BalancesOf("3900-", {112, 201, 202}), (std::vector<double>{0, -70, -70}));
  EXPECT_EQ(BalancesOf("1000-", {111, 112, 202}), (std::vector<double>{0, 70, 70}));

  PostThroughLedgers(AddTransaction({"CP", 202, {{"5000-", 12.34}, {"1000-", 0, 12.34}}}));
  const auto before = AllBalances();
  ClearLedgers();
  ASSERT_TRUE(TryRepostAll());
  EXPECT_EQ(AllBalances(), before);
}

}  // namespace
