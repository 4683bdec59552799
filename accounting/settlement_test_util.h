// Test support for settling invoices: a record-file book with a 15% GST code, a chart of a
// bank, receivables, payables, GST, income, expense, write-off and discount accounts, a
// customer and a supplier, invoices written with their system lines and posted through the
// posting command, receipts and payments awaiting allocation, and the invariants every
// settled book keeps (each period's trial balance is zero, the receivables control equals
// the customers' balances and the payables control the suppliers', and each invoice's
// AmtPaid is the sum of its allocations).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "accounting/books_test_util.h"
#include "accounting/detail_lines.h"
#include "accounting/gst_test_util.h"
#include "accounting/posting_command.h"
#include "accounting/posting_services.h"
#include "accounting/posting_test_util.h"
#include "accounting/reference_numbers.h"
#include "accounting/system_lines.h"
#include "accounting/tax_table.h"
#include "foundation/app_flags.h"
#include "platform/ui_port.h"
#include "records/detail.h"
#include "records/name.h"
#include "records/off_ledger.h"
#include "records/transaction.h"

namespace settlement_test {

class CRecordingServices : public MPostingServices {
 public:
  void PostAlertChore(const std::string& message, const std::string& detail) override {
    alerts.push_back(detail.empty() ? message : message + "\n" + detail);
  }
  std::vector<std::string> alerts;
};

// Current period 2503 (March 2025) of 12-period years; 2412 to 2503 open.
class SettlementTest : public books_test::BooksTest {
 protected:
  void SetUp() override {
    BooksTest::SetUp();
    SetWindow(2503, 4, 2);
    SetPostingServices(&services);
    SetReferenceServices(&references);
    references.Globals().gstCycleNum = 3;
    HeadlessFlag = true;
    TheHeadlessUIPort().Reset();
    SetTaxDocumentSettings(&settings);
    table.reset(new CTaxTab);
    SetDocumentTaxTable(table.get());
    AddRate("G", 15, 1);
    AddRate("*", 0, 0);
    Account("1000", "BK", "BK");
    Account("1100", "AR", "AR");
    Account("2000", "AP", "AP");
    Account("2200", "CL", "GR");
    Account("2210", "CA", "GP");
    Account("3900", "SF", "PL");
    Account("4000", "IN", "  ", "3900", "G");
    Account("5000", "EX", "  ", "3900", "G");
    Account("6000", "EX", "  ", "3900", "G");   // write-offs
    Account("6010", "EX", "  ", "3900", "*");   // write-offs without tax
    Account("6100", "EX", "  ", "3900", "G");   // prompt-payment discounts
    Name("C1", true);
    Name("S1", false);
  }
  void TearDown() override {
    EXPECT_EQ(gSession->depth, 0) << "a database transaction was left open";
    SetDocumentTaxTable(nullptr);
    table.reset();
    SetTaxDocumentSettings(nullptr);
    SetReferenceServices(nullptr);
    SetPostingServices(nullptr);
    BooksTest::TearDown();
  }

  void AddRate(const std::string& code, double rate, std::int16_t type) {
    ASSERT_NO_FATAL_FAILURE(gst_test::WriteTaxRate(code, rate, type));
    table->Load();
  }

  static void Account(const std::string& code, const char type[3], const char system[3], const std::string& pandl = "",
                      const std::string& taxCode = "*") {
    OwnedRecord account = NewRecordOnSelection(kAccountTable);
    account->Clear();
    SetTextField(*account, AccountFields::Code, code);
    SetField16(*account, AccountFields::Type, TwoCharCode(type[0], type[1]));
    SetField16(*account, AccountFields::System, TwoCharCode(system[0], system[1]));
    SetTextField(*account, AccountFields::PandL, pandl);
    SetTextField(*account, AccountFields::TaxCode, taxCode);
    ASSERT_EQ(account->Write(), noErr);
    Ledger(code, "", type, system);
  }

  // A ledger of the account and department, of the account's Type and System.
  static void Ledger(const std::string& code, const std::string& department, const char type[3],
                     const char system[3]) {
    OwnedRecord ledger = NewRecordOnSelection(kLedgerTable);
    ledger->Clear();
    SetTextField(*ledger, LedgerFields::AccountCode, code);
    SetTextField(*ledger, LedgerFields::Department, department);
    SetField16(*ledger, LedgerFields::Type, TwoCharCode(type[0], type[1]));
    SetField16(*ledger, LedgerFields::System, TwoCharCode(system[0], system[1]));
    static_cast<CLedger&>(*ledger).BuildAccountDeptCode();
    ASSERT_EQ(ledger->Write(), noErr);
  }

  static void Name(const std::string& code, bool customer) {
    OwnedRecord name = NewRecordOnSelection(kNameTable);
    name->Clear();
    SetTextField(*name, NameFields::Code, code);
    SetTextField(*name, NameFields::Name, code + " Ltd");
    SetField16(*name, customer ? NameFields::CustomerType : NameFields::SupplierType, 2);
    SetTextField(*name, NameFields::RecAccount, "1100");
    SetTextField(*name, NameFields::PayAccount, "2000");
    ASSERT_EQ(name->Write(), noErr);
  }

  // The currency EUR at rate (for every period), its unrealised and realised gains on the
  // expense accounts 3850 and 3860.
  static void AddEuro(double rate) {
    OwnedRecord currency = NewRecordOnSelection(kOffLedgerTable);
    currency->Clear();
    SetTextField(*currency, OffLedgerFields::Kind, "CUR");
    SetTextField(*currency, OffLedgerFields::Name, "EUR");
    SetTextField(*currency, OffLedgerFields::LinkedAccountU, "3850");
    SetTextField(*currency, OffLedgerFields::LinkedAccountR, "3860");
    static_cast<COffLedger&>(*currency).WBalance(-1, rate);
    ASSERT_EQ(currency->Write(), noErr);
    Account("3850", "EX", "  ", "3900");
    Account("3860", "EX", "  ", "3900");
  }

  // The euro book of the foreign-currency cases: EUR at rate, and the currency delta
  // ledgers of the bank, the receivables and the payables.
  static void EuroBook(double rate) {
    ASSERT_NO_FATAL_FAILURE(AddEuro(rate));
    Ledger("1000", "~~DEL", "BK", "BK");
    Ledger("1100", "~~DEL", "AR", "AR");
    Ledger("2000", "~~DEL", "AP", "AP");
  }
  // A posted invoice (or credit note, gross negative) in euros of type "DII" or "CII", as its
  // entry left it: header only, on the side's control account in period 2503; its
  // SequenceNumber.
  static std::int32_t PostedEuroInvoice(const std::string& type, const std::string& ourRef, double rate, double gross) {
    const bool sale = type == "DII";
    OwnedRecord record = NewRecordOnSelection(kTransactionTable);
    record->Clear();
    SetTextField(*record, TransactionFields::Type, type);
    SetTextField(*record, TransactionFields::OurRef, ourRef);
    SetTextField(*record, TransactionFields::NameCode, sale ? "C1" : "S1");
    SetTextField(*record, TransactionFields::Contra, sale ? "1100" : "2000");
    SetTextField(*record, TransactionFields::Currency, "EUR");
    SetDoubleField(*record, TransactionFields::ExchangeRate, rate);
    SetMoneyField(*record, TransactionFields::Gross, gross);
    SetField16(*record, TransactionFields::Period, 2503);
    const Str255 posted = {1, 'P'};
    record->SetField(TransactionFields::Status, posted);
    EXPECT_EQ(record->Write(), noErr);
    return std::int32_t(record->Selection()->CurrentSequenceNumber());
  }

  static Date1904 DateOf(std::int16_t period) { return MakeDate(10, period % 100, 2000 + period / 100); }

  // Writes an invoice of one income (DI) or expense (CI) line of net and its tax at rate
  // (its code "G", or "*" for none), completed by its system lines, and posts it; its
  // SequenceNumber. A negative net makes a credit note.
  std::int32_t Invoice(const std::string& type, const std::string& ourRef, double net, bool taxed = true,
                       std::int16_t period = 2503, bool post = true) {
    const bool sale = type == "DI";
    const double tax = taxed ? std::round(net * 15) / 100 : 0;
    OwnedRecord record = NewRecordOnSelection(kTransactionTable);
    CTransaction& trans = static_cast<CTransaction&>(*record);
    trans.Clear();
    SetTextField(trans, TransactionFields::Type, type + "I");
    SetTextField(trans, TransactionFields::OurRef, ourRef);
    SetTextField(trans, TransactionFields::NameCode, sale ? "C1" : "S1");
    SetTextField(trans, TransactionFields::Contra, sale ? "1100" : "2000");
    SetTextField(trans, TransactionFields::Description, "Goods " + ourRef);
    SetField16(trans, TransactionFields::Period, std::uint16_t(period));
    SetField32(trans, TransactionFields::TransDate, DateOf(period));
    trans.WGross(net + tax);
    SetMoneyField(trans, TransactionFields::TaxAmount, tax);
    const Str255 unposted = {1, 'U'};
    trans.SetField(TransactionFields::Status, unposted);
    EXPECT_EQ(trans.Write(), noErr);
    const std::int32_t sequence = std::int32_t(trans.Selection()->CurrentSequenceNumber());
    SDetailList details;
    CDetail& line = AppendDetailLine(details.list, trans, sale ? "4000" : "5000", 0);
    SetMoneyField(line, sale ? DetailFields::Credit : DetailFields::Debit, net);
    SetMoneyField(line, DetailFields::Tax, tax);
    SetMoneyField(line, DetailFields::Gross, net + tax);
    SetTextField(line, DetailFields::TaxCode, taxed ? "G" : "*");
    TransAddSystemLines(trans, details.list, nullptr, 0);
    for (std::int32_t i = 1; i <= details.list.Count(); ++i) {
      CDetail& written = DetailAt(details.list, i);
      SetField32(written, DetailFields::ParentSeq, std::uint32_t(sequence));
      SetField16(written, DetailFields::Sort, std::uint16_t(i));
      EXPECT_EQ(written.Write(), noErr);
    }
    if (post) Post(sequence);
    return sequence;
  }

  // An unposted receipt from the customer ("CRX") or payment to the supplier ("CPx") of
  // amount through bank 1000, without lines; its SequenceNumber.
  static std::int32_t Receipt(double amount, bool debtor = true, std::int16_t period = 2503,
                              const std::string& ourRef = "R1") {
    OwnedRecord record = NewRecordOnSelection(kTransactionTable);
    CTransaction& trans = static_cast<CTransaction&>(*record);
    trans.Clear();
    SetTextField(trans, TransactionFields::Type, debtor ? "CRX" : "CPx");
    SetTextField(trans, TransactionFields::OurRef, ourRef);
    SetTextField(trans, TransactionFields::NameCode, debtor ? "C1" : "S1");
    SetTextField(trans, TransactionFields::Contra, "1000");
    SetField16(trans, TransactionFields::Period, std::uint16_t(period));
    SetField32(trans, TransactionFields::TransDate, DateOf(period));
    trans.WGross(amount);
    const Str255 unposted = {1, 'U'};
    trans.SetField(TransactionFields::Status, unposted);
    EXPECT_EQ(trans.Write(), noErr);
    return std::int32_t(trans.Selection()->CurrentSequenceNumber());
  }

  // A pending allocation of the unposted receipt to the invoice.
  static void Pending(std::int32_t receipt, std::int32_t invoice, double amount) {
    OwnedRecord row = NewRecordOnSelection(kPaymentsTable);
    row->Clear();
    SetField32(*row, PaymentsFields::InvoiceID, std::uint32_t(invoice));
    SetField32(*row, PaymentsFields::CashTrans, std::uint32_t(receipt));
    SetMoneyField(*row, PaymentsFields::Amount, amount);
    ASSERT_EQ(row->Write(), noErr);
  }

  // A selection of the two transactions, first before second.
  static Owned<CSelection> Pair(std::int32_t first, std::int32_t second) {
    Owned<CSelection> pair = posting_books::TransactionsOf({first, second});
    pair->SetCursor(0);
    if (pair->Count() == 2 && std::int32_t(pair->CurrentSequenceNumber()) != first) {
      const std::int16_t fields[] = {TransactionFields::SequenceNumber};
      const std::uint32_t directions[] = {kDirectionDescending};
      pair->VSortByField(1, fields, directions);
    }
    return pair;
  }

  static bool Post(std::int32_t sequence) {
    Owned<CSelection> one = posting_books::TransactionsOf({sequence});
    return PostSelectedTransactions(*one, kPostSilently, -1);
  }

  static std::string TypeOf(std::int32_t sequence) {
    return posting_books::TransactionText(sequence, TransactionFields::Type);
  }
  static double Number(std::int32_t sequence, std::int16_t field) {
    Owned<CRecord> trans = posting_books::Find(kTransactionTable, TransactionFields::SequenceNumber, sequence);
    return trans->GetNumber(field);
  }
  static std::uint32_t FlagsOf(std::int32_t sequence) {
    Owned<CRecord> trans = posting_books::Find(kTransactionTable, TransactionFields::SequenceNumber, sequence);
    return RawField32(*trans, TransactionFields::Flags);
  }

  struct SRow {
    std::int32_t invoice = 0, cashTrans = 0;
    double amount = 0;
  };
  static std::vector<SRow> Rows() {
    std::vector<SRow> rows;
    OwnedRecord row = NewRecordOnSelection(kPaymentsTable);
    row->Selection()->SelectAll();
    for (std::int32_t i = 0; i < row->Selection()->Count(); ++i) {
      EXPECT_TRUE(row->LoadAt(i));
      rows.push_back({RawValue<std::int32_t>(*row, PaymentsFields::InvoiceID),
                      RawValue<std::int32_t>(*row, PaymentsFields::CashTrans), row->GetNumber(PaymentsFields::Amount)});
    }
    return rows;
  }

  // The sums of the names' receivable (DBalance) and payable (CCurrent) balances.
  static std::pair<double, double> NameBalances() {
    OwnedRecord name = NewRecordOnSelection(kNameTable);
    name->Selection()->SelectAll();
    double debtors = 0, creditors = 0;
    for (std::int32_t i = 0; i < name->Selection()->Count(); ++i) {
      EXPECT_TRUE(name->LoadAt(i));
      debtors += name->GetNumber(NameFields::DBalance);
      creditors += name->GetNumber(NameFields::CCurrent);
    }
    return {debtors, creditors};
  }

  // The invariants of a settled book.
  // "account Dr|Cr amount" of each line of the transaction, sorted.
  static std::vector<std::string> LinesOf(std::int32_t sequence) {
    std::vector<std::string> out;
    OwnedRecord line = NewRecordOnSelection(kDetailTable);
    line->Selection()->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(sequence));
    for (std::int32_t i = 0; i < line->Selection()->Count(); ++i) {
      EXPECT_TRUE(line->LoadAt(i));
      const double debit = line->GetNumber(DetailFields::Debit), credit = line->GetNumber(DetailFields::Credit);
      char text[80];
      std::snprintf(text, sizeof text, "%s %s %.2f", TextOf(*line, DetailFields::Account).c_str(),
                    debit != 0 ? "Dr" : "Cr", debit != 0 ? debit : credit);
      out.push_back(text);
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  void ExpectInvariants(const std::string& when) {
    SCOPED_TRACE(when);
    for (std::int16_t p : {2501, 2502, 2503}) EXPECT_NEAR(posting_books::TrialBalance(p), 0, 0.005) << p;
    const auto [debtors, creditors] = NameBalances();
    EXPECT_NEAR(posting_books::LedgerBalance("1100-", 2503), debtors, 0.005);
    EXPECT_NEAR(-posting_books::LedgerBalance("2000-", 2503), creditors, 0.005);
    std::map<std::int32_t, double> allocated;
    for (const SRow& row : Rows()) allocated[row.invoice] += row.amount;
    Owned<CSelection> all = posting_books::AllTransactions();
    OwnedRecord trans(NewRecordForTable(kTransactionTable));
    trans->AttachSelection(all.get());
    for (std::int32_t i = 0; i < all->Count(); ++i) {
      ASSERT_TRUE(trans->LoadAt(i));
      const std::string type = TextOf(*trans, TransactionFields::Type);
      if (type.compare(0, 2, "DI") != 0 && type.compare(0, 2, "CI") != 0) continue;
      if (!static_cast<CTransaction&>(*trans).IsPosted()) continue;
      const std::int32_t sequence = std::int32_t(all->CurrentSequenceNumber());
      EXPECT_NEAR(trans->GetNumber(TransactionFields::AmtPaid), allocated[sequence], 0.005)
          << TextOf(*trans, TransactionFields::OurRef);
    }
  }

  CRecordingServices services;
  MReferenceServices references;
  MTaxDocumentSettings settings;
  Owned<CTaxTab> table;
};

}  // namespace settlement_test
