// The job lines' resource item over real Product records: created once as a non-stock item
// with the line's account, an inventoried item turned non-stock, each side added once.
#include "accounting/job_effects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "accounting/ledger_posting_test_util.h"

namespace {

using namespace record_test;

// Reads the product back through a record of its own, so that the tests check what was stored and
// not what EnsureResourceItem held in hand. An item that does not exist comes back with count 0
// and the other members at their defaults.
class JobEffectsTest : public posting_test::LedgerFixture {
 protected:
  struct SItem {
    int count = 0;
    std::uint32_t flags = 0;
    std::string sales, purchase;
    double stock = 0;
  };
  SItem Item(const std::string& code) {
    Owned<CRecord> item = NewRecord(kProductTable);
    Str255 key;
    CToPStr(code.c_str(), key);
    SItem out;
    if (item->Selection()->Search(kSearchNew, ProductFields::Code, kRelationEqual, std::intptr_t(key)) != noErr)
      return out;
    out.count = item->Selection()->Count();
    if (out.count == 0) return out;
    item->Selection()->GoToFirst();
    EXPECT_EQ(item->ReadCurrent(), noErr);
    item->GetRawField(ProductFields::Flags, &out.flags);
    out.sales = item->GetFieldString(ProductFields::SalesAcct);
    out.purchase = item->GetFieldString(ProductFields::COGAcct);
    out.stock = item->GetNumber(ProductFields::StockOnHand);
    return out;
  }
};

// The first call creates the item with the bought bit 0x2. The second adds the sold bit 0x4,
// giving 0x6, and ignores 5200 because the bought bit is already set.
TEST_F(JobEffectsTest, TheResourceItemIsMadeOnceAndGainsEachSideOnce) {
  EnsureResourceItem("", "5100");
  SItem misc = Item("JOB_MISC");
  EXPECT_EQ(misc.count, 1);
  EXPECT_EQ(misc.flags, 0x2u);
  EXPECT_EQ(misc.purchase, "5100");
  EXPECT_EQ(misc.sales, "");

  EnsureResourceItem("4100", "5200");  // bought already: COGAcct kept
  misc = Item("JOB_MISC");
  EXPECT_EQ(misc.count, 1);
  EXPECT_EQ(misc.flags, 0x6u);
  EXPECT_EQ(misc.sales, "4100");
  EXPECT_EQ(misc.purchase, "5100");
}

TEST_F(JobEffectsTest, AnInventoriedItemBecomesNonStock) {
  Owned<CRecord> widget = NewRecord(kProductTable);
  SetText(*widget, ProductFields::Code, "WIDGET");
  // Inventoried, built and sold, plus a bit 0x10000 that EnsureResourceItem has no use for and
  // must pass through unchanged.
  const std::uint32_t flags = 0x8 | 0x400 | 0x4 | 0x10000;
  widget->SetField(ProductFields::Flags, &flags);
  const double stock = 12;
  widget->SetField(ProductFields::StockOnHand, &stock);
  ASSERT_EQ(widget->Write(), noErr);

  EnsureResourceItem("4100", "", "WIDGET");
  const SItem item = Item("WIDGET");
  EXPECT_EQ(item.flags, 0x4u | 0x10000u);
  EXPECT_EQ(item.stock, 0);
  EXPECT_EQ(item.sales, "");  // sold already: SalesAcct kept
}

// The rest stays neutral: sales entries are not pending, so they are written as PR, and sell
// prices and discounts are 0.
class JobCostingOn : public MJobPostingServices {
 public:
  bool JobCosting() override { return true; }
};

class JobLinesTest : public JobEffectsTest {
 protected:
  void SetUp() override {
    JobEffectsTest::SetUp();
    SetJobPostingServices(&services);
    Owned<CRecord> job = NewRecord(kJobTable);
    SetText(*job, JobFields::Code, "J1");
    // The job's Flags are left without the default-markup bit, so this 20 percent is the markup
    // PostJobLine uses.
    const double markup = 20;
    job->SetField(JobFields::Markup, &markup);
    ASSERT_EQ(job->Write(), noErr);
  }
  void TearDown() override {
    // services is a member of this fixture, so the global pointer must let go of it before the
    // fixture is destroyed.
    SetJobPostingServices(nullptr);
    JobEffectsTest::TearDown();
  }
  Owned<CRecord> NewTransaction(const std::string& type) {
    Owned<CRecord> transaction = NewRecord(kTransactionTable);
    SetText(*transaction, TransactionFields::Type, type);
    EXPECT_EQ(transaction->Write(), noErr);
    return transaction;
  }
  Owned<CRecord> NewJobLine(const std::string& job, const std::string& item, double debit, double credit) {
    Owned<CRecord> line = NewLine(2503, debit, credit);
    SetText(*line, DetailFields::JobCode, job);
    SetText(*line, DetailFields::StockCode, item);
    // PostJobLine strips the trailing '-', which is why the tests expect the account as 5100.
    SetText(*line, DetailFields::Account, "5100-");
    return line;
  }
  // Type, CostPrice, SellPrice and Status of every job sheet entry.
  std::vector<std::string> Entries() {
    Owned<CRecord> entry = NewRecord(kJobSheetTable);
    std::vector<std::string> out;
    CSelection* all = entry->Selection();
    all->Search(kSearchNew, 0, kRelationAtLeast, std::intptr_t(0));
    for (all->GoToFirst(); !all->EndSelection(); all->NextRecord()) {
      EXPECT_EQ(entry->ReadCurrent(), noErr);
      out.push_back(Code(*entry, JobSheetFields::Type) + " " +
                    std::to_string(entry->GetNumber(JobSheetFields::CostPrice)) + " " +
                    std::to_string(entry->GetNumber(JobSheetFields::SellPrice)) + " " +
                    Code(*entry, JobSheetFields::Status) + " " + entry->GetFieldString(JobSheetFields::Resource));
    }
    return out;
  }
  static std::string Code(CRecord& record, std::int16_t field) {
    std::uint16_t code = 0;
    record.GetRawField(field, &code);
    // The high byte is the first letter: 0x5045 reads as PE.
    return {char(code >> 8), char(code & 0xFF)};
  }
  // Reads the first job it finds, which is J1 as long as a test adds no second job.
  double Billed() {
    Owned<CRecord> job = NewRecord(kJobTable);
    job->Selection()->Search(kSearchNew, 0, kRelationAtLeast, std::intptr_t(0));
    job->Selection()->GoToFirst();
    EXPECT_EQ(job->ReadCurrent(), noErr);
    return job->GetNumber(JobFields::Billed);
  }
  JobCostingOn services;
};

TEST_F(JobLinesTest, PurchasesAndSalesBecomeJobSheetEntries) {
  Owned<CRecord> labour = NewRecord(kProductTable);
  SetText(*labour, ProductFields::Code, "LABOUR");
  const std::int16_t byMarkup = 2;
  labour->SetField(ProductFields::JobPricingMode, &byMarkup);
  ASSERT_EQ(labour->Write(), noErr);

  std::string note;
  // Debit 100 gives cost 100, and the job's 20 percent makes the sell price 120. The sale below
  // has no item, so it goes to JOB_MISC; its credit of 150 raises Billed by 150 and is entered as
  // -150 for both cost and sell price.
  PostJobLine(*NewTransaction("CI"), 0, *NewJobLine("J1", "LABOUR", 100, 0), &note);
  PostJobLine(*NewTransaction("DI"), 0, *NewJobLine("J1", "", 0, 150), &note);
  EXPECT_EQ(note, "");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"EX 100.000000 120.000000 PE LABOUR",
                                                 "IN -150.000000 -150.000000 PR JOB_MISC"}));
  EXPECT_DOUBLE_EQ(Billed(), 150);
  const SItem misc = Item("JOB_MISC");
  EXPECT_EQ(misc.count, 1);
  EXPECT_EQ(misc.sales, "5100");

  // The job is looked up before anything is added to Billed or the job sheet, so an unknown code
  // leaves the note and changes neither.
  PostJobLine(*NewTransaction("DI"), 0, *NewJobLine("NOPE", "", 0, 10), &note);
  EXPECT_EQ(note, "The job \"NOPE\" could not be found. No Billed-To-Date updating was performed.");
  EXPECT_EQ(Entries().size(), 2u);
  EXPECT_DOUBLE_EQ(Billed(), 150);

  SetJobPostingServices(nullptr);  // job costing off
  PostJobLine(*NewTransaction("DI"), 0, *NewJobLine("J1", "", 0, 10), &note);
  EXPECT_EQ(Entries().size(), 2u);
}

// Posted transactions carry a status letter after their kind: a sale stays a sale.
TEST_F(JobLinesTest, TheKindOfAPostedTypeDecidesTheSide) {
  std::string note;
  // Two sales of 50 each make the Billed of 100 expected below; CIC is cut to CI and is a
  // purchase, which does not touch Billed.
  for (const char* type : {"DII", "CRD"}) PostJobLine(*NewTransaction(type), 0, *NewJobLine("J1", "", 0, 50), &note);
  PostJobLine(*NewTransaction("CIC"), 0, *NewJobLine("J1", "", 30, 0), &note);
  EXPECT_DOUBLE_EQ(Billed(), 100);
  const std::vector<std::string> entries = Entries();
  ASSERT_EQ(entries.size(), 3u);
  // The first three characters of an entry are its type and a blank.
  EXPECT_EQ(entries[0].substr(0, 3) + entries[1].substr(0, 3) + entries[2].substr(0, 3), "IN IN EX ");
}

TEST_F(JobLinesTest, JobStatusTransitions) {
  auto status = [&] {
    Owned<CRecord> job = NewRecord(kJobTable);
    job->Selection()->Search(kSearchNew, 0, kRelationAtLeast, std::intptr_t(0));
    job->Selection()->GoToFirst();
    EXPECT_EQ(job->ReadCurrent(), noErr);
    return Code(*job, JobFields::Status) + (RawValue<Date1904>(*job, JobFields::EndDate) ? " ended" : "");
  };
  EXPECT_FALSE(SetJobStatus("NOPE", "CO", false));
  EXPECT_TRUE(SetJobStatus("j1", "OP", false));  // codes match without regard to case
  EXPECT_EQ(status(), "OP");
  EXPECT_TRUE(SetJobStatus("J1", "CO", false));
  EXPECT_EQ(status(), "CO ended");
  SetJobStatus("J1", "OP", true);  // a completed job stays completed
  EXPECT_EQ(status(), "CO ended");
  SetJobStatus("J1", "OP", false);
  // Reopening changes the Status alone, so the EndDate set by the completion stays.
  EXPECT_EQ(status(), "OP ended");

  // Posting reopens the job, unless the transaction keeps completed jobs so (Flags bit 13).
  SetJobStatus("J1", "CO", false);
  Owned<CRecord> into = NewTransaction("CI");
  const std::uint32_t intoJob = 0x2000;
  into->SetField(TransactionFields::Flags, &intoJob);
  // Flags bit 13 reaches SetJobStatus as keepCompleted, so the OP request returns without writing.
  // The note may be null, as PostJobLine tests it before use.
  PostJobLine(*into, 0, *NewJobLine("J1", "", 10, 0), nullptr);
  EXPECT_EQ(status(), "CO ended");
  PostJobLine(*NewTransaction("CI"), 0, *NewJobLine("J1", "", 10, 0), nullptr);
  EXPECT_EQ(status(), "OP ended");
}

}  // namespace
