// Name effects of posting over real Name, Transaction and Payments records: aging columns
// by the paid invoice's cycle, creditor balances, the date of the last sale, transactions
// that skip names, and head-office receipts spread over their invoices' names.
#include "accounting/name_effects.h"

#include <gtest/gtest.h>

#include <string>

#include "accounting/ledger_posting_test_util.h"
#include "records/name.h"

namespace {

using namespace record_test;

class NameEffectsTest : public posting_test::LedgerFixture {
 protected:
  void SetUp() override {
    LedgerFixture::SetUp();
    NameServices().SetAgingCycle(5);
  }
  void TearDown() override {
    NameServices().SetAgingCycle(0);
    LedgerFixture::TearDown();
  }

  void StoreName(const std::string& code) {
    Owned<CRecord> name = NewRecord(kNameTable);
    SetText(*name, NameFields::Code, code);
    ASSERT_EQ(name->Write(), noErr);
  }
  // A stored transaction; its SequenceNumber.
  std::int32_t StoreTransaction(const std::string& type, const std::string& name, std::int16_t aging = 5,
                                std::uint32_t flags = 0) {
    Owned<CRecord> transaction = NewTransaction(type, name, flags);
    transaction->SetField(TransactionFields::Aging, &aging);
    EXPECT_EQ(transaction->Write(), noErr);
    std::int32_t sequence = 0;
    transaction->GetRawField(TransactionFields::SequenceNumber, &sequence);
    return sequence;
  }
  Owned<CRecord> NewTransaction(const std::string& type, const std::string& name, std::uint32_t flags = 0,
                                std::uint32_t date = 0) {
    Owned<CRecord> transaction = NewRecord(kTransactionTable);
    SetText(*transaction, TransactionFields::Type, type);
    SetText(*transaction, TransactionFields::NameCode, name);
    transaction->SetField(TransactionFields::Flags, &flags);
    transaction->SetField(TransactionFields::TransDate, &date);
    return transaction;
  }
  void StoreAllocation(std::int32_t invoice, std::int32_t cashTrans, double amount) {
    Owned<CRecord> row = NewRecord(kPaymentsTable);
    row->SetField(PaymentsFields::InvoiceID, &invoice);
    row->SetField(PaymentsFields::CashTrans, &cashTrans);
    SetMoney(*row, PaymentsFields::Amount, amount);
    ASSERT_EQ(row->Write(), noErr);
  }
  Owned<CRecord> LoadName(const std::string& code) {
    Owned<CRecord> name = NewRecord(kNameTable);
    Str255 key;
    CToPStr(code.c_str(), key);
    name->Selection()->Search(kSearchNew, NameFields::Code, kRelationEqual, std::intptr_t(key));
    name->Selection()->GoToFirst();
    EXPECT_EQ(name->ReadCurrent(), noErr);
    return name;
  }
  // The name's DCurrent, D30Plus, D60Plus, D90Plus, CCurrent.
  std::vector<double> Balances(const std::string& code) {
    Owned<CRecord> name = LoadName(code);
    return {name->GetNumber(NameFields::DCurrent), name->GetNumber(NameFields::D30Plus),
            name->GetNumber(NameFields::D60Plus), name->GetNumber(NameFields::D90Plus),
            name->GetNumber(NameFields::CCurrent)};
  }
  std::uint32_t LastSale(const std::string& code) {
    Owned<CRecord> name = LoadName(code);
    std::uint32_t date = 0;
    name->GetRawField(NameFields::DateOfLastSale, &date);
    return date;
  }
};

TEST_F(NameEffectsTest, OrdinaryTransactionsReachTheirNamesColumns) {
  StoreName("ACME");
  StoreName("SUPPLY");
  // A receipt of 100.00 paying 60.00 of an invoice one cycle old.
  const std::int32_t invoice = StoreTransaction("DI", "ACME", 4);
  Owned<CRecord> receipt = NewTransaction("CRD", "ACME");
  ASSERT_EQ(receipt->Write(), noErr);
  std::int32_t sequence = 0;
  receipt->GetRawField(TransactionFields::SequenceNumber, &sequence);
  StoreAllocation(invoice, sequence, 60);
  EXPECT_TRUE(PostNameEffects(*receipt, sequence, 0, {-100, 0}));
  EXPECT_EQ(Balances("ACME"), (std::vector<double>{-40, -60, 0, 0, 0}));
  std::int16_t aging = 0;
  receipt->GetRawField(TransactionFields::Aging, &aging);
  EXPECT_EQ(aging, 5);

  Owned<CRecord> sale = NewTransaction("DI", "ACME", 0, 9000);
  EXPECT_TRUE(PostNameEffects(*sale, 0, 0, {250, 0}));
  EXPECT_EQ(Balances("ACME"), (std::vector<double>{210, -60, 0, 0, 0}));
  EXPECT_EQ(LastSale("ACME"), 9000u);
  Owned<CRecord> older = NewTransaction("DI", "ACME", 0, 8000);
  EXPECT_TRUE(PostNameEffects(*older, 0, 0, {0, 0}));
  EXPECT_EQ(LastSale("ACME"), 9000u);
  // The older sale let go of the name: a later one still moves the date.
  EXPECT_TRUE(PostNameEffects(*NewTransaction("DI", "ACME", 0, 9500), 0, 0, {0, 0}));
  EXPECT_EQ(LastSale("ACME"), 9500u);

  EXPECT_TRUE(PostNameEffects(*NewTransaction("CI", "SUPPLY"), 0, 0, {0, 80}));
  EXPECT_EQ(Balances("SUPPLY"), (std::vector<double>{0, 0, 0, 0, 80}));
  // Flags bit 6 or 7: no name changes.
  EXPECT_TRUE(PostNameEffects(*NewTransaction("CI", "SUPPLY", 0x40), 0, 0, {0, 80}));
  EXPECT_TRUE(PostNameEffects(*NewTransaction("DI", "ACME", 0x80), 0, 0, {5, 0}));
  EXPECT_EQ(Balances("SUPPLY"), (std::vector<double>{0, 0, 0, 0, 80}));
  EXPECT_EQ(Balances("ACME"), (std::vector<double>{210, -60, 0, 0, 0}));
}

TEST_F(NameEffectsTest, GatheredSalesAreNotedOnceEachAsTheLatest) {
  StoreName("ACME");
  StoreName("SHOP");
  NameSales sales;
  for (const auto& [name, date] : {std::pair<const char*, std::uint32_t>{"ACME", 9000}, {"SHOP", 7000}, {"ACME", 9500},
                                   {"ACME", 8000}}) {
    EXPECT_TRUE(PostNameEffects(*NewTransaction("DI", name, 0, date), 0, 0, {10, 0}, &sales));
  }
  EXPECT_EQ(LastSale("ACME"), 0u) << "noted at the end";
  EXPECT_EQ(Balances("ACME"), (std::vector<double>{30, 0, 0, 0, 0})) << "the balances move at once";
  NoteSales(sales);
  EXPECT_EQ(LastSale("ACME"), 9500u);
  EXPECT_EQ(LastSale("SHOP"), 7000u);
  NoteSales({{"SHOP", 6000}});
  EXPECT_EQ(LastSale("SHOP"), 7000u) << "an older sale leaves the later date";
}

TEST_F(NameEffectsTest, HeadOfficeReceiptsPayEachInvoicesNameAndMustAgree) {
  StoreName("HQ.");
  StoreName("BRANCH1");
  StoreName("BRANCH2");
  const std::int32_t first = StoreTransaction("DI", "BRANCH1", 3);
  const std::int32_t second = StoreTransaction("DI", "BRANCH2", 5);
  Owned<CRecord> receipt = NewTransaction("CRD", "HQ.");
  ASSERT_EQ(receipt->Write(), noErr);
  std::int32_t sequence = 0;
  receipt->GetRawField(TransactionFields::SequenceNumber, &sequence);
  StoreAllocation(first, sequence, 30);
  StoreAllocation(second, sequence, 40);

  // 70.00 of a 100.00 receipt allocated, nothing kept on the head office: refused untouched.
  EXPECT_FALSE(PostNameEffects(*receipt, sequence, 0, {-100, 0}));
  EXPECT_EQ(Balances("BRANCH1"), (std::vector<double>{0, 0, 0, 0, 0}));

  StoreAllocation(-1, sequence, 30);
  EXPECT_TRUE(PostNameEffects(*receipt, sequence, 0, {-100, 0}));
  EXPECT_EQ(Balances("BRANCH1"), (std::vector<double>{0, 0, -30, 0, 0}));
  EXPECT_EQ(Balances("BRANCH2"), (std::vector<double>{-40, 0, 0, 0, 0}));
  EXPECT_EQ(Balances("HQ."), (std::vector<double>{-30, 0, 0, 0, 0}));

  // Its reversal restores every name.
  Owned<CRecord> reversal = NewTransaction("CRD", "HQ.");
  EXPECT_TRUE(PostNameEffects(*reversal, 0, sequence, {100, 0}));
  for (const char* code : {"BRANCH1", "BRANCH2", "HQ."}) {
    EXPECT_EQ(Balances(code), (std::vector<double>{0, 0, 0, 0, 0})) << code;
  }
}

TEST_F(NameEffectsTest, ReceiptsBeforeTheirWriteFindTheRowsTheSearchOfEachFinds) {
  // Receipts to FAST posted before their write through the run's rows, the same receipts to
  // PLAIN searched each: rows written between them, at, above and below the next number.
  StoreName("FAST");
  StoreName("PLAIN");
  const std::int32_t invoice = StoreTransaction("DI", "FAST", 4);
  const std::int32_t base = invoice + 100;
  struct Step {
    int rowAt;  // offset from base of a row stored before the receipt; 0: none
    int receipt;
    bool knownNone;
  };
  const Step steps[] = {
      {0, 1, true},     // no row anywhere
      {0, 2, true},     // a later number, known from the search before
      {4, 3, false},    // a row above it: the table changed, the search finds it
      {0, 4, false},    // its own row
      {0, 5, false},    // a search that found rows is not made again
      {-50, 6, true},   // a row below: the table changed, none at or above 6
      {7, 7, false},    // a row at the number itself
      {0, 8, false},    // nor after the row that was found
  };
  CAllocationRows rows;
  for (const Step& step : steps) {
    SCOPED_TRACE("receipt " + std::to_string(step.receipt));
    if (step.rowAt != 0) StoreAllocation(invoice, base + step.rowAt, 25);
    EXPECT_EQ(rows.NoneFrom(base + step.receipt), step.knownNone);
    EXPECT_TRUE(PostNameEffects(*NewTransaction("CR", "FAST"), base + step.receipt, 0, {-40, 0}, nullptr, &rows, true));
    EXPECT_TRUE(PostNameEffects(*NewTransaction("CR", "PLAIN"), base + step.receipt, 0, {-40, 0}));
    EXPECT_EQ(Balances("FAST"), Balances("PLAIN"));
  }
  EXPECT_EQ(Balances("PLAIN"), (std::vector<double>{-270, -50, 0, 0, 0}));
}

}  // namespace
