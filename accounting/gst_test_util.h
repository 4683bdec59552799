// Test support for the GST return and cycle: a record-file document with a tax table of
// its own, tax codes, accounts with their System roles, transactions with taxed detail
// lines, allocation records and log entries written through the real record classes, and
// the document settings of the return (cycle, end date, bases) set per test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "accounting/reference_numbers.h"
#include "accounting/tax_table.h"
#include "foundation/dates.h"
#include "foundation/object.h"
#include "foundation/pstring.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/log_record.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/tax_rate.h"

namespace gst_test {

class CSettings : public MTaxDocumentSettings {
 public:
  char CountryLetter() override { return country; }
  std::string TaxName() override { return "GST"; }
  int GSTCycleMonths() override { return months; }
  bool GSTIncomeInvoiceBasis() override { return incomeInvoice; }
  bool GSTExpensesInvoiceBasis() override { return expensesInvoice; }
  std::string CompanyName() override { return "Duvi Orchards"; }
  std::string BaseCurrency() override { return "NZD"; }
  char country = 'N';
  int months = 1;
  bool incomeInvoice = true, expensesInvoice = true;
};

// One detail line: account, tax code, the net on the transaction's side, the tax.
struct SLine {
  std::string account, code;
  double net = 0, tax = 0;
  std::uint16_t flags = 0;
};

struct STrans {
  std::string type, ourRef;
  Date1904 date = 0;
  std::vector<SLine> lines;
  std::string description = "";
  std::uint32_t flags = 0;
  std::string currency = "";
};

// Writes a tax code of rate percent (both rates) and type, received on 2200 and paid on 2210.
inline void WriteTaxRate(const std::string& code, double rate, std::int16_t type, const std::string& combination = "") {
  OwnedRecord record = NewRecordOnSelection(kTaxRateTable);
  record->Clear();
  SetTextField(*record, TaxRateFields::TaxCode, code);
  SetTextField(*record, TaxRateFields::Combination, combination);
  SetTextField(*record, TaxRateFields::RecAccount, "2200");
  SetTextField(*record, TaxRateFields::PaidAccount, "2210");
  record->SetField(TaxRateFields::Rate1, &rate);
  record->SetField(TaxRateFields::Rate2, &rate);
  record->SetField(TaxRateFields::Type, &type);
  ASSERT_EQ(record->Write(), noErr);
}

class GSTBooksTest : public record_test::RecordDatabaseTest {
 protected:
  GSTBooksTest() : RecordDatabaseTest(&CurrentSchema()) {}
  void SetUp() override {
    RecordDatabaseTest::SetUp();
    SetTaxDocumentSettings(&settings);
    CombinedTaxInUse = false;
    table.reset(new CTaxTab);
    SetDocumentTaxTable(table.get());
    SetReferenceServices(&references);
    SetCycle(3, MakeDate(31, 1, 2025));
  }
  void TearDown() override {
    SetReferenceServices(nullptr);
    SetDocumentTaxTable(nullptr);
    table.reset();
    SetTaxDocumentSettings(nullptr);
    RecordDatabaseTest::TearDown();
  }

  void SetCycle(std::int16_t cycle, Date1904 end) {
    references.Globals().gstCycleNum = cycle;
    references.Globals().gstCycleEndDate = std::int32_t(end);
  }
  std::int16_t Cycle() { return references.Globals().gstCycleNum; }
  Date1904 EndDate() { return Date1904(std::uint32_t(references.Globals().gstCycleEndDate)); }

  // A code of rate percent (both rates) and type, then the table loaded.
  void AddRate(const std::string& code, double rate, std::int16_t type, const std::string& combination = "") {
    ASSERT_NO_FATAL_FAILURE(WriteTaxRate(code, rate, type, combination));
    table->Load();
  }

  static void AddAccount(const std::string& code, const char system[3] = "  ") {
    OwnedRecord account = NewRecordOnSelection(kAccountTable);
    account->Clear();
    SetTextField(*account, AccountFields::Code, code);
    SetField16(*account, AccountFields::System, TwoCharCode(system[0], system[1]));
    ASSERT_EQ(account->Write(), noErr);
  }

  // Writes a posted transaction and its lines; Gross and TaxAmount are the lines' sums.
  static std::uint32_t Add(const STrans& spec) {
    OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
    trans->Clear();
    double gross = 0, tax = 0;
    for (const SLine& line : spec.lines) {
      gross += line.net + line.tax;
      tax += line.tax;
    }
    SetTextField(*trans, TransactionFields::Type, spec.type);
    SetTextField(*trans, TransactionFields::OurRef, spec.ourRef);
    SetTextField(*trans, TransactionFields::Status, "P");
    SetTextField(*trans, TransactionFields::Description, spec.description);
    SetTextField(*trans, TransactionFields::Currency, spec.currency);
    SetField32(*trans, TransactionFields::TransDate, spec.date);
    SetField32(*trans, TransactionFields::Flags, spec.flags);
    SetMoneyField(*trans, TransactionFields::Gross, gross);
    SetMoneyField(*trans, TransactionFields::TaxAmount, tax);
    EXPECT_EQ(trans->Write(), noErr);
    const std::uint32_t sequence = trans->Selection()->CurrentSequenceNumber();
    const bool purchase = spec.type.starts_with("CI") || spec.type.starts_with("CP");
    std::uint16_t sort = 0;
    for (const SLine& spec_line : spec.lines) {
      OwnedRecord line = NewRecordOnSelection(kDetailTable);
      SetField32(*line, DetailFields::ParentSeq, sequence);
      SetField16(*line, DetailFields::Sort, ++sort);
      Str255 account;
      StringToPStr(spec_line.account, account);
      static_cast<CDetail&>(*line).SetAccountCode(account);
      SetTextField(*line, DetailFields::TaxCode, spec_line.code);
      SetField16(*line, DetailFields::Flags, spec_line.flags);
      SetMoneyField(*line, DetailFields::Tax, spec_line.tax);
      SetMoneyField(*line, DetailFields::Gross, spec_line.net + spec_line.tax);
      if (spec.type.starts_with("JN")) {
        SetMoneyField(*line, spec_line.net >= 0 ? DetailFields::Debit : DetailFields::Credit, std::abs(spec_line.net));
      } else {
        SetMoneyField(*line, purchase ? DetailFields::Debit : DetailFields::Credit, spec_line.net);
      }
      SetField16(*line, DetailFields::TransactionType, TwoCharCode(spec.type[0], spec.type[1]));
      EXPECT_EQ(line->Write(), noErr);
    }
    return sequence;
  }

  static void Allocate(std::uint32_t invoice, std::uint32_t cash, Date1904 date, double amount, std::int16_t cycle = 0) {
    OwnedRecord payment = NewRecordOnSelection(kPaymentsTable);
    payment->Clear();
    SetField32(*payment, PaymentsFields::InvoiceID, invoice);
    SetField32(*payment, PaymentsFields::CashTrans, cash);
    SetField32(*payment, PaymentsFields::Date, date);
    SetField16(*payment, PaymentsFields::GSTCycle, std::uint16_t(cycle));
    SetMoneyField(*payment, PaymentsFields::Amount, amount);
    ASSERT_EQ(payment->Write(), noErr);
  }

  // A field of the record of the table with that SequenceNumber.
  template <class T>
  static T Field(std::int16_t tableNumber, std::uint32_t sequence, std::int16_t field) {
    OwnedRecord record = NewRecordOnSelection(tableNumber);
    EXPECT_EQ(record->Selection()->Search(kSearchNew, 1, kRelationEqual, std::intptr_t(sequence)), noErr);
    EXPECT_TRUE(record->LoadAt(0));
    return RawValue<T>(*record, field);
  }
  static std::int16_t TaxCycle(std::uint32_t trans) {
    return Field<std::int16_t>(kTransactionTable, trans, TransactionFields::TaxCycle);
  }
  // The GSTCycle of the allocation of invoice settled by cash.
  static std::int16_t AllocationCycle(std::uint32_t invoice, std::uint32_t cash) {
    OwnedRecord record = NewRecordOnSelection(kPaymentsTable);
    record->Selection()->Search(kSearchNew, PaymentsFields::InvoiceID, kRelationEqual, std::intptr_t(invoice));
    for (std::int32_t i = 0; i < record->Selection()->Count(); ++i) {
      EXPECT_TRUE(record->LoadAt(i));
      if (RawValue<std::uint32_t>(*record, PaymentsFields::CashTrans) == cash)
        return RawValue<std::int16_t>(*record, PaymentsFields::GSTCycle);
    }
    ADD_FAILURE() << "no allocation of " << invoice << " by " << cash;
    return -99;
  }

  // The fixture book of the return: NZ GST at 15 %, control accounts, a sales invoice of
  // 100.00 half paid by a receipt, a cash sale, a purchase invoice paid in full, a cash
  // purchase whose tax was typed 0.03 away from its rate, and a journal to the GST account.
  void MakeBook() {
    AddRate("*", 0, kTaxGST);
    AddRate("G", 15, kTaxGST);
    AddRate("E", 0, kTaxGST);
    AddAccount("1000", "BK");
    AddAccount("2200", "GR");
    AddAccount("2210", "GP");
    AddAccount("4000");
    AddAccount("5000");
    const Date1904 d = MakeDate(10, 1, 2025);
    invoice = Add({"DII", "INV1", d, {{"4000", "G", 86.96, 13.04}}, "Apples"});
    receipt = Add({"CRD", "RC1", d + 10 * 86400, {{"1100", "*", 50, 0}}, "Part payment"});
    Allocate(invoice, receipt, d + 10 * 86400, 50);
    cashSale = Add({"CR", "RC2", d + 5 * 86400, {{"4000", "G", 20, 3}, {"4000", "E", 7, 0}}, "Cash sale"});
    bill = Add({"CII", "BILL1", d + 2 * 86400, {{"5000", "G", 100, 15}}, "Fertiliser"});
    payment = Add({"CPC", "PAY1", d + 15 * 86400, {{"2100", "*", 115, 0}}, "Pay supplier"});
    Allocate(bill, payment, d + 15 * 86400, 115);
    cashPurchase = Add({"CP", "PAY2", d + 16 * 86400, {{"5000", "G", 10, 1.53}}, "Twine"});
    journal = Add({"JN", "JN1", d + 20 * 86400, {{"2200", "", 5, 0}, {"1000", "", -5, 0}}, "Adjust GST"});
    later = Add({"DII", "INV2", MakeDate(3, 2, 2025), {{"4000", "G", 200, 30}}, "After the cycle"});
  }

  CSettings settings;
  MReferenceServices references;
  Owned<CTaxTab> table;
  std::uint32_t invoice = 0, receipt = 0, cashSale = 0, bill = 0, payment = 0, cashPurchase = 0, journal = 0,
                later = 0;
};

}  // namespace gst_test
