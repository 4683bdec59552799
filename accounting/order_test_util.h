// Test support for order processing: a small book with stock, deposit and unbilled
// accounts, a customer and a supplier, two stocked items and a deposit item; orders written
// with their lines priced for what ships now; and the books' invariants read back (the
// items' stock values equal the stock account, every period's trial balance is zero).
// Works on whatever document is open.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounting/posting_command.h"
#include "accounting/posting_test_util.h"
#include "foundation/dates.h"

namespace order_books {

using namespace posting_books;

inline void AddName(const std::string& code, bool onAccount) {
  Owned<CRecord> name = NewRecord(kNameTable);
  SetTextField(*name, NameFields::Code, code);
  SetTextField(*name, NameFields::Name, code + " Ltd");
  // 2: a debtor or creditor; 1: a customer or supplier who pays as he buys.
  SetField16(*name, NameFields::CustomerType, onAccount ? 2 : 1);
  SetField16(*name, NameFields::SupplierType, onAccount ? 2 : 1);
  SetTextField(*name, NameFields::RecAccount, "1100");
  SetTextField(*name, NameFields::PayAccount, "2000");
  name->Write();
}

// A stocked item valued on 1300 with its cost of goods on 5100 and sales on 4000, or a
// deposit item (not stocked) on 1400 (purchases) and 2400 (sales).
inline void AddItem(const std::string& code, bool stocked) {
  Owned<CRecord> item = NewRecord(kProductTable);
  SetTextField(*item, ProductFields::Code, code);
  SetField32(*item, ProductFields::Flags, stocked ? 0x8 : 0);
  SetTextField(*item, ProductFields::StockAcct, "1300");
  SetTextField(*item, ProductFields::COGAcct, stocked ? "5100" : "1400");
  SetTextField(*item, ProductFields::SalesAcct, stocked ? "4000" : "2400");
  item->Write();
}

// The small chart with stock (1300), deposits paid (1400), goods received not invoiced
// (2150), deposits received (2400) and cost of goods (5100); ACME and SUPP on account;
// WIDGET and GADGET stocked, DEPOSIT not.
inline void AddOrderBooks() {
  AddSmallChart();
  AddAccount("1300", "CA");
  AddAccount("1400", "CA");
  AddAccount("2150", "CL");
  AddAccount("2400", "CL");
  AddAccount("5100", "CS", "3900");
  AddName("ACME", true);
  AddName("SUPP", true);
  AddItem("WIDGET", true);
  AddItem("GADGET", true);
  AddItem("DEPOSIT", false);
}

// Stock on hand to sell from: 20 widgets and 10 gadgets, at 10 each, bought and posted.
inline void StockUp(std::int16_t period) {
  STransaction bought;
  bought.type = "CI";
  bought.ourRef = "B1";
  bought.period = period;
  bought.name = "SUPP";
  bought.contra = "2000";
  bought.gross = 300;
  bought.lines = {{"1300", 200, 0, "WIDGET", 20}, {"1300", 100, 0, "GADGET", 10}};
  Owned<CSelection> one = TransactionsOf({AddTransaction(bought)});
  ASSERT_TRUE(PostSelectedTransactions(*one, kPostSilently, -1));
}

struct SOrderLine {
  std::string item;
  double ordered = 0;
  double shipping = 0;  // StockQty: shipped or received now
  double price = 0;     // UnitPrice of a sale, CostPrice of a purchase
};

// The transaction's line at a 0-based position in line order, read.
inline Owned<CRecord> Line(std::int32_t parent, std::int32_t index) {
  Owned<CRecord> line = NewRecord(kDetailTable);
  CSelection* found = line->Selection();
  found->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, parent);
  const std::int16_t bySort[] = {DetailFields::Sort};
  const std::uint32_t ascending[] = {999};
  found->VSortByField(1, bySort, ascending);
  found->SetCursor(index);
  line->ReadCurrent();
  return line;
}
inline double LineNumber(std::int32_t parent, std::int32_t index, std::int16_t field) {
  return Line(parent, index)->GetNumber(field);
}
inline std::int32_t LineCount(std::int32_t parent) {
  Owned<CSelection> lines(NewSelection(kDetailTable));
  lines->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, parent);
  return lines->Count();
}

// Sets what the order's line at index ships (or receives) now, at price.
inline void Ship(std::int32_t order, std::int32_t index, double quantity, double price, bool purchase) {
  Owned<CRecord> line = Line(order, index);
  line->ReadWithLock();
  SetDoubleField(*line, DetailFields::StockQty, quantity);
  SetDoubleField(*line, purchase ? DetailFields::CostPrice : DetailFields::UnitPrice, price);
  SetMoneyField(*line, purchase ? DetailFields::Debit : DetailFields::Credit, quantity * price);
  SetMoneyField(*line, DetailFields::Gross, quantity * price);
  line->Write();
  line->Selection()->UnlockCurrentRecord();
}

// Writes an open order ("SOI" or "POI") dated date with its lines priced for what ships
// now (sales on 4000, purchases on the stock account) and the deposit outstanding.
inline std::int32_t AddOrder(const std::string& type, const std::string& ourRef, const std::string& name,
                             std::int16_t period, Date1904 date, const std::vector<SOrderLine>& lines,
                             double deposit = 0) {
  const bool purchase = type == "POI";
  STransaction spec;
  spec.type = type;
  spec.ourRef = ourRef;
  spec.period = period;
  spec.name = name;
  for (const SOrderLine& line : lines) {
    const double net = line.shipping * line.price;
    spec.lines.push_back({purchase ? "1300" : "4000", purchase ? net : 0, purchase ? 0 : net, line.item, line.shipping});
    spec.gross += net;
  }
  const std::int32_t order = AddTransaction(spec);
  Owned<CRecord> record = Find(kTransactionTable, TransactionFields::SequenceNumber, order);
  record->ReadWithLock();
  SetField32(*record, TransactionFields::TransDate, date);
  SetMoneyField(*record, TransactionFields::OrderDeposit, deposit);
  record->Write();
  record->Selection()->UnlockCurrentRecord();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    Owned<CRecord> line = Line(order, std::int32_t(i));
    line->ReadWithLock();
    SetDoubleField(*line, DetailFields::OrderQty, lines[i].ordered);
    SetDoubleField(*line, DetailFields::BackorderQty, lines[i].ordered - lines[i].shipping);
    SetDoubleField(*line, purchase ? DetailFields::CostPrice : DetailFields::UnitPrice, lines[i].price);
    SetMoneyField(*line, DetailFields::Gross, lines[i].shipping * lines[i].price);
    line->Write();
    line->Selection()->UnlockCurrentRecord();
  }
  return order;
}

inline double Money(std::int32_t sequence, std::int16_t field) {
  return Find(kTransactionTable, TransactionFields::SequenceNumber, sequence)->GetNumber(field);
}
inline std::uint32_t OrderFlags(std::int32_t sequence) {
  return RawField32(*Find(kTransactionTable, TransactionFields::SequenceNumber, sequence), TransactionFields::Flags);
}
inline double Item(const std::string& code, std::int16_t field) {
  return FindByText(kProductTable, ProductFields::Code, code)->GetNumber(field);
}

// The items' stock values are the stock account at current, and each period's trial
// balance is zero.
inline void ExpectSoundBooks(std::int16_t current, const std::vector<std::int16_t>& periods) {
  EXPECT_NEAR(LedgerBalance("1300-", current), ItemStockValues(), 0.005);
  for (std::int16_t p : periods) EXPECT_NEAR(TrialBalance(p), 0, 0.005) << p;
}

}  // namespace order_books
