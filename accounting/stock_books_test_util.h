// Test support for the stock engines: a record database with the periods of March 2025
// open, a small chart with one stock account (1300), cost of sales (5100) and a stock
// adjustment account (5900), items with their stock and Build records, and the two
// invariants every stock flow keeps: the items' stock values add up to the stock account,
// and the trial balance is zero.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "accounting/periods.h"
#include "accounting/periods_test_util.h"
#include "accounting/posting_command.h"
#include "accounting/posting_services.h"
#include "accounting/posting_test_util.h"
#include "foundation/app_flags.h"
#include "foundation/dates.h"
#include "platform/ui_port.h"
#include "records/product.h"
#include "records/record_test_util.h"
#include "storage/session.h"

namespace stock_books {

using namespace posting_books;

constexpr std::int16_t kPeriod = 2503;
inline Date1904 SaleDate() { return MakeDate(15, 3, 2025); }

class StockServices : public MPostingServices {
 public:
  bool StockLocationsInUse() override { return locations; }
  bool locations = false;
};

// A record database that posts, in a window of four open periods up to kPeriod, run
// headless with the posting services of the test.
template <class Services = MPostingServices>
class PostingWindowTest : public record_test::RecordDatabaseTest {
 protected:
  PostingWindowTest() : RecordDatabaseTest(&CurrentSchema()) {}
  void SetUp() override {
    RecordDatabaseTest::SetUp();
    periods_test::BuildWindow(block, periods, kPeriod, 4, 0, 0);
    InstallPeriods(&periods);
    SetPostingServices(&services);
    HeadlessFlag = true;
    TheHeadlessUIPort().Reset();
  }
  void TearDown() override {
    EXPECT_EQ(gSession->depth, 0) << "a database transaction was left open";
    SetPostingServices(nullptr);
    InstallPeriods(nullptr);
    RecordDatabaseTest::TearDown();
  }

  PeriodBlock block;
  CPeriods periods{block};
  Services services;
};

class StockBooksTest : public PostingWindowTest<StockServices> {
 protected:
  void SetUp() override {
    PostingWindowTest::SetUp();
    AddSmallChart();
    AddAccount("1300", "CA");
    AddAccount("5100", "CS", "3900");
    AddAccount("5900", "EX", "3900");
    Owned<CRecord> name = NewRecord(kNameTable);
    SetTextField(*name, NameFields::Code, "ACME");
    SetField16(*name, NameFields::CustomerType, 2);
    name->Write();
  }

  // A stocked item on 1300 and 5100 with its stock; its SequenceNumber.
  static std::uint32_t AddItem(const std::string& code, std::uint32_t flags, double onHand, double value,
                               double minBuild = 1, double normalBuild = 0) {
    Owned<CRecord> item = NewRecord(kProductTable);
    item->Clear();
    SetTextField(*item, ProductFields::Code, code);
    SetField32(*item, ProductFields::Flags, flags);
    SetDoubleField(*item, ProductFields::StockOnHand, onHand);
    SetDoubleField(*item, ProductFields::StockValue, value);
    SetDoubleField(*item, ProductFields::MinBuildQty, minBuild);
    SetDoubleField(*item, ProductFields::NormalBuildQty, normalBuild);
    SetTextField(*item, ProductFields::StockAcct, "1300");
    SetTextField(*item, ProductFields::COGAcct, "5100");
    SetTextField(*item, ProductFields::SalesAcct, "4000");
    EXPECT_EQ(item->Write(), noErr);
    // The stock figures are maintained fields: written under the item's lock.
    item->ReadLocked();
    SetDoubleField(*item, ProductFields::StockOnHand, onHand);
    SetDoubleField(*item, ProductFields::StockValue, value);
    item->Unlock();
    return item->Selection()->CurrentSequenceNumber();
  }
  // A Build record: perUnit of part in each unit of the item.
  static void AddComponent(std::uint32_t item, const std::string& part, double perUnit, std::int16_t order) {
    Owned<CRecord> row = NewRecord(kBuildTable);
    row->Clear();
    SetField32(*row, BuildFields::ProductSeq, item);
    SetField16(*row, BuildFields::Order, std::uint16_t(order));
    SetDoubleField(*row, BuildFields::Qty, perUnit);
    SetTextField(*row, BuildFields::PartCode, part);
    EXPECT_EQ(row->Write(), noErr);
  }
  static double ItemFigure(const std::string& code, std::int16_t field) {
    return FindByText(kProductTable, ProductFields::Code, code)->GetNumber(field);
  }
  // A sale of quantity of the item for amount to ACME, unposted; its SequenceNumber.
  static std::int32_t AddSale(const std::string& ourRef, const std::string& item, double quantity, double amount,
                              const std::string& serial = "") {
    STransaction spec;
    spec.type = "DI";
    spec.period = kPeriod;
    spec.name = "ACME";
    spec.contra = "1100";
    spec.ourRef = ourRef;
    spec.gross = amount;
    spec.lines = {{"4000", 0, amount, item, quantity}};
    spec.lines[0].serial = serial;
    const std::int32_t sequence = AddTransaction(spec);
    Owned<CRecord> trans = Find(kTransactionTable, TransactionFields::SequenceNumber, sequence);
    SetField32(*trans, TransactionFields::TransDate, SaleDate());
    trans->Write();
    return sequence;
  }

  // The sum of every item's StockValue.
  static double StockValues() { return ItemStockValues(); }
  // Posts the items' opening stock value into the stock account (against 3900).
  static void PostOpeningStock() {
    const std::int32_t opening = AddJournal("OPEN", kPeriod, "1300", "3900", StockValues());
    Owned<CSelection> one = TransactionsOf({opening});
    ASSERT_TRUE(PostSelectedTransactions(*one, kPostSilently, -1));
  }

  // The journals written, by Description.
  static std::vector<std::int32_t> JournalsDescribed(const std::string& description) {
    std::vector<std::int32_t> found;
    Owned<CRecord> trans = NewRecord(kTransactionTable);
    CSelection* all = trans->Selection();
    all->SelectAll();
    for (all->GoToFirst(); !all->EndSelection(); all->NextRecord()) {
      if (trans->ReadCurrent() != noErr) continue;
      Str255 text = {0};
      trans->GetShortFieldText(TransactionFields::Description, text, 255);
      if (PStrToString(text) == description) found.push_back(std::int32_t(all->CurrentSequenceNumber()));
    }
    return found;
  }
  static std::int32_t LineCount(std::int32_t sequence) {
    Owned<CSelection> lines(NewSelection(kDetailTable));
    lines->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, sequence);
    return lines->Count();
  }

  // The sum of every item's StockValue equals the stock account, and the books balance.
  static void ExpectStockAgreesWithTheBooks() {
    EXPECT_NEAR(StockValues(), LedgerBalance("1300-", kPeriod), 0.005);
    EXPECT_NEAR(TrialBalance(kPeriod), 0, 0.005);
  }

};

}  // namespace stock_books
