// Test and bench support for posting: books written through the real record classes into
// whatever document is open (accounts with their ledgers, names, items and transactions
// with their detail lines) and the figures read back from it (ledger balances, the trial
// balance, a transaction's Status).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/object.h"
#include "foundation/pstring.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/record_file_journal.h"

namespace posting_books {

// Sits between the record files and the session's journal: calls tap before passing on
// each journalled write (install it as gRecordJournal and put the session back after).
class CJournalTap : public MRecordJournal {
 public:
  CJournalTap(MRecordJournal* next, std::function<void()> tap) : mNext(next), mTap(std::move(tap)) {}
  void JournalAddRecord(const void* r, std::uint32_t l, std::int16_t t, std::uint32_t a, std::uint32_t s) override {
    mTap();
    mNext->JournalAddRecord(r, l, t, a, s);
  }
  void JournalModifyRecord(const void* r, std::uint32_t l, std::int16_t t, std::uint32_t a,
                           std::uint32_t s) override {
    mTap();
    mNext->JournalModifyRecord(r, l, t, a, s);
  }
  void JournalDeleteRecord(std::int16_t t, std::uint32_t a, std::uint32_t s) override {
    mTap();
    mNext->JournalDeleteRecord(t, a, s);
  }

 private:
  MRecordJournal* mNext;
  std::function<void()> mTap;
};

// A record object of the table on a selection of its own.
inline Owned<CRecord> NewRecord(std::int16_t table) {
  Owned<CRecord> record(NewRecordForTable(table));
  record->AttachSelection(NewSelection(table));
  record->ownsSelection = 1;
  return record;
}

inline void SetCodeField(CRecord& record, std::int16_t field, const char code[3]) {
  SetField16(record, field, TwoCharCode(code[0], code[1]));
}

// A ledger of the account and department.
inline void AddLedger(const std::string& code, const char type[3], const std::string& department = "") {
  Owned<CRecord> ledger = NewRecord(kLedgerTable);
  SetTextField(*ledger, LedgerFields::AccountCode, code);
  SetTextField(*ledger, LedgerFields::Department, department);
  SetCodeField(*ledger, LedgerFields::Type, type);
  static_cast<CLedger&>(*ledger).BuildAccountDeptCode();
  ledger->Write();
}

// An account of the chart and its ledger without department.
inline void AddAccount(const std::string& code, const char type[3], const std::string& pandl = "") {
  Owned<CRecord> chart = NewRecord(kAccountTable);
  SetTextField(*chart, AccountFields::Code, code);
  SetCodeField(*chart, AccountFields::Type, type);
  SetTextField(*chart, AccountFields::PandL, pandl);
  chart->Write();
  AddLedger(code, type);
}

// The small chart the posting tests share: a bank, receivables, payables, the profit and
// loss account 3900, and income and expense accounts that carry into it.
inline void AddSmallChart() {
  AddAccount("1000", "BK");
  AddAccount("1100", "AR");
  AddAccount("2000", "AP");
  AddAccount("3900", "SF");
  AddAccount("4000", "IN", "3900");
  AddAccount("5000", "EX", "3900");
}

// A small sales book: bank, receivables, retained profit and sales, and the customer C1
// whose receivables account is 1100.
inline void AddSalesBook() {
  AddAccount("1000", "BK");
  AddAccount("1100", "AR");
  AddAccount("3900", "SF");
  AddAccount("4000", "IN", "3900");
  Owned<CRecord> name = NewRecord(kNameTable);
  SetTextField(*name, NameFields::Code, "C1");
  SetField16(*name, NameFields::CustomerType, 2);
  SetTextField(*name, NameFields::RecAccount, "1100");
  name->Write();
}

// One detail line: an account-department code ("1000" or "1000-D1"), amounts and an item.
struct SLine {
  SLine(std::string account_, double debit_, double credit_, std::string item_ = "", double quantity_ = 0)
      : account(std::move(account_)), debit(debit_), credit(credit_), item(std::move(item_)), quantity(quantity_) {}
  std::string account;
  double debit = 0;
  double credit = 0;
  std::string item;
  double quantity = 0;
  double costPrice = 0;
  std::string serial;
  std::string location;
};

// A transaction to write; Type's first two letters are the lines' TransactionType.
struct STransaction {
  std::string type = "JN";
  std::string ourRef;
  std::int16_t period = 0;
  std::string name;
  std::string contra;
  double gross = 0;
  std::uint32_t flags = 0;
  bool hold = false;
  std::vector<SLine> lines;
};

// Sets the transaction's fields as spec gives them, unposted.
inline void FillTransaction(CRecord& trans, const STransaction& spec) {
  SetTextField(trans, TransactionFields::Type, spec.type);
  SetTextField(trans, TransactionFields::OurRef, spec.ourRef);
  SetField16(trans, TransactionFields::Period, std::uint16_t(spec.period));
  SetTextField(trans, TransactionFields::NameCode, spec.name);
  SetTextField(trans, TransactionFields::Contra, spec.contra);
  SetMoneyField(trans, TransactionFields::Gross, spec.gross);
  SetField32(trans, TransactionFields::Flags, spec.flags);
  SetField16(trans, TransactionFields::Hold, spec.hold ? 1 : 0);
  const unsigned char unposted[2] = {0, 0};
  trans.SetField(TransactionFields::Status, unposted);
}

// Sets the fields of line, the order-th of the transaction of spec whose SequenceNumber is
// sequence, as spec_line gives them.
inline void FillLine(CDetail& line, const STransaction& spec, const SLine& spec_line, std::int32_t sequence,
                     std::int16_t order) {
  const std::uint16_t code = TwoCharCode(spec.type[0], spec.type.size() > 1 ? spec.type[1] : ' ');
  SetField32(line, DetailFields::ParentSeq, std::uint32_t(sequence));
  SetField16(line, DetailFields::Sort, std::uint16_t(order));
  Str255 account = {0};
  CToPStr(spec_line.account.c_str(), account);
  line.SetAccountCode(account);
  SetMoneyField(line, DetailFields::Debit, spec_line.debit);
  SetMoneyField(line, DetailFields::Credit, spec_line.credit);
  SetField16(line, DetailFields::Period, std::uint16_t(spec.period));
  SetField16(line, DetailFields::TransactionType, code);
  if (!spec_line.item.empty()) {
    SetTextField(line, DetailFields::StockCode, spec_line.item);
    SetDoubleField(line, DetailFields::StockQty, spec_line.quantity);
    SetDoubleField(line, DetailFields::CostPrice, spec_line.costPrice);
    SetTextField(line, DetailFields::SerialNumber, spec_line.serial);
    SetTextField(line, DetailFields::StockLocation, spec_line.location);
    SetField16(line, DetailFields::Flags, 0);
  }
}

// Writes the transaction and its lines (unposted); its SequenceNumber.
inline std::int32_t AddTransaction(const STransaction& spec) {
  Owned<CRecord> trans = NewRecord(kTransactionTable);
  FillTransaction(*trans, spec);
  if (trans->Write() != noErr) return 0;
  const std::int32_t sequence = std::int32_t(trans->Selection()->CurrentSequenceNumber());
  std::int16_t order = 0;
  for (const SLine& spec_line : spec.lines) {
    Owned<CRecord> record = NewRecord(kDetailTable);
    FillLine(static_cast<CDetail&>(*record), spec, spec_line, sequence, ++order);
    record->Write();
  }
  return sequence;
}

// A balanced two-line journal of amount from debitAccount to creditAccount.
inline std::int32_t AddJournal(const std::string& ourRef, std::int16_t period, const std::string& debitAccount,
                               const std::string& creditAccount, double amount) {
  STransaction spec;
  spec.ourRef = ourRef;
  spec.period = period;
  spec.lines = {{debitAccount, amount, 0}, {creditAccount, 0, amount}};
  return AddTransaction(spec);
}

// Selects the records of the table whose field equals value (number or Str255 pointer).
inline Owned<CRecord> Find(std::int16_t table, std::int16_t field, std::intptr_t value) {
  Owned<CRecord> record = NewRecord(table);
  CSelection* found = record->Selection();
  if (found->Search(kSearchNew, field, kRelationEqual, value) == noErr && found->Count() > 0) {
    found->GoToFirst();
    record->ReadCurrent();
  }
  return record;
}

inline Owned<CRecord> FindByText(std::int16_t table, std::int16_t field, const std::string& text) {
  Str255 key = {0};
  CToPStr(text.c_str(), key);
  return Find(table, field, std::intptr_t(key));
}

// The balance of the ledger with that account-department code ("1000-") at period.
inline double LedgerBalance(const std::string& concat, std::int16_t period) {
  Owned<CRecord> ledger = FindByText(kLedgerTable, LedgerFields::Concat, concat);
  if (ledger->Selection()->Count() != 1) return -1e12;
  return static_cast<CLedger&>(*ledger).RBalance(period);
}

// The sum of every ledger's balance at period: zero in balanced books.
inline double TrialBalance(std::int16_t period) {
  Owned<CRecord> ledger = NewRecord(kLedgerTable);
  CSelection* all = ledger->Selection();
  all->SelectAll();
  double sum = 0;
  for (all->GoToFirst(); !all->EndSelection(); all->NextRecord()) {
    if (ledger->ReadCurrent() == noErr) sum += static_cast<CLedger&>(*ledger).RBalance(period);
  }
  return sum;
}

// The sum of every item's StockValue: the stock accounts' balance in sound books.
inline double ItemStockValues() {
  Owned<CRecord> item = NewRecord(kProductTable);
  CSelection* all = item->Selection();
  all->SelectAll();
  double values = 0;
  for (all->GoToFirst(); !all->EndSelection(); all->NextRecord()) {
    if (item->ReadCurrent() == noErr) values += item->GetNumber(ProductFields::StockValue);
  }
  return values;
}

// A selection of every transaction, in slot order.
inline Owned<CSelection> AllTransactions() {
  Owned<CSelection> all(NewSelection(kTransactionTable));
  all->SelectAll();
  return all;
}

// A selection of the transactions of those sequence numbers, in that order.
inline Owned<CSelection> TransactionsOf(const std::vector<std::int32_t>& sequences) {
  Owned<CSelection> chosen(NewSelection(kTransactionTable));
  chosen->Clear();
  for (std::int32_t sequence : sequences) {
    Owned<CSelection> one(NewSelection(kTransactionTable));
    one->Search(kSearchNew, TransactionFields::SequenceNumber, kRelationEqual, std::intptr_t(sequence));
    chosen->UnionWith(one.get());
  }
  return chosen;
}

// The stored transaction's field text (Type, Status ...).
inline std::string TransactionText(std::int32_t sequence, std::int16_t field) {
  Owned<CRecord> trans = Find(kTransactionTable, TransactionFields::SequenceNumber, sequence);
  if (trans->Selection()->Count() != 1) return "?";
  Str255 text = {0};
  trans->GetShortFieldText(field, text, 255);
  return PStrToString(text);
}

inline bool IsPosted(std::int32_t sequence) { return TransactionText(sequence, TransactionFields::Status) == "P"; }

}  // namespace posting_books
