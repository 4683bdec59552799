// Test support for completing transactions: a real document at current period 2503 with a
// chart of accounts and their ledgers (home currency NZD, a USD bank, debtors and creditors),
// the tax rates G (15 %, GST), P (7 %, a secondary tax), C (G+P combined) and *, a USD
// currency at 0.625 with its gain accounts, stocked items (WIDGET 10 valued 50.00, SHORT -2 valued -16.00, NONE without stock) and
// an unstocked one (SERVICE), and a transaction
// with a detail list made through the real record classes.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "accounting/currency.h"
#include "accounting/detail_lines.h"
#include "accounting/periods.h"
#include "accounting/periods_test_util.h"
#include "accounting/tax_table.h"
#include "foundation/dates.h"
#include "foundation/pstring.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/off_ledger.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"
#include "records/sub_file.h"
#include "records/tax_rate.h"
#include "records/transaction.h"

namespace completion_test {

using namespace record_test;

// A YYMM-style number shared by the whole fixture: the period window opens up to it, Enter puts it
// on the transaction, and it is the last of the three periods that carry a currency rate.
constexpr std::int16_t kPeriod = 2503;

// What a user line is entered with.
struct SLine {
  std::string account{};
  // Enter writes these amounts exactly as given and derives none from another, so a test has to
  // state a consistent debit or credit, gross and tax itself.
  double debit = 0, credit = 0, gross = 0, tax = 0;
  std::string taxCode{};
  std::string stockCode{};
  double quantity = 0;
  // Handed to AppendDetailLine when the line is made, while the amounts, codes and quantity are
  // set on the line afterwards.
  std::uint16_t flags = 0;
};

// Each test gets its own stored chart, rates and items, plus one transaction and one list of lines
// that Enter fills. SetUp also installs process-wide pointers to the periods and the tax table,
// which belong to the fixture, so TearDown has to withdraw them before those objects go.
class CompletionTest : public RecordDatabaseTest {
 protected:
  CompletionTest() : RecordDatabaseTest(&CurrentSchema()) {}

  void SetUp() override {
    RecordDatabaseTest::SetUp();
    periods_test::OpenWindowThroughToday(block, kPeriod);
    InstallPeriods(&periods);
    // The reset comes before the home code is set, so a currency context left by an earlier test
    // does not show through here.
    ResetCurrencyContext();
    Currencies().homeCode = "NZD";
    for (const char* code : {"1000", "1100", "1300", "2100", "2200", "2210", "2300", "2310", "4000", "5000", "5100",
                             "4910", "4920"}) {
      StoreAccount(code, SystemOf(code), "");
    }
    // Unlike the accounts above, these name their system themselves, because SystemOf answers ""
    // for their codes. With two USD banks, a contra and a line can both be foreign bank accounts.
    StoreAccount("1010", "BK", "USD");
    StoreAccount("1020", "BK", "USD");
    StoreAccount("1110", "AR", "USD");
    StoreAccount("2110", "AP", "USD");
    StoreRate("G", 15, 1, "", "2200", "2210");
    StoreRate("P", 7, 2, "", "2300", "2310");
    // C is stored with 0 percent because its rate comes from its components: 15 % and 7 % joined
    // by + make 22 %.
    StoreRate("C", 0, 3, "G+P", "", "");
    StoreRate("*", 0, 1, "", "", "");
    StoreCurrency("USD", 0.625);
    // The table is loaded after the rates above are written. A test that stores another rate has
    // to load the table again before it can count on finding it.
    taxTable = std::make_unique<CTaxTab>();
    ASSERT_TRUE(taxTable->Load());
    SetDocumentTaxTable(taxTable.get());
    // The average value matches the cost price for both items that have stock: 50 / 10 = 5 for
    // WIDGET and -16 / -2 = 8 for SHORT. NONE has no average to take (0 / 0), so its cost price of
    // 6 is the one unit value it offers.
    StoreItem("WIDGET", kProductStocked, 10, 50, 5);
    StoreItem("SERVICE", 0, 0, 0, 2.5);
    StoreItem("SHORT", kProductStocked, -2, -16, 8);
    StoreItem("NONE", kProductStocked, 0, 0, 6);
    trans = Attached(NewRecordForTable, kTransactionTable);
    details.Init(NewSelection(kDetailTable), kDetailTable);
  }
  void TearDown() override {
    // An ASSERT that fails in SetUp returns before details.Init, and TearDown still runs then,
    // hence the null test below. The lines are disposed of before their list's selection.
    CSelection* selection = details.selection;
    details.DisposeItems();
    if (selection) selection->Dispose();
    trans.reset();
    // The document's pointer is cleared before the table it points to is destroyed.
    SetDocumentTaxTable(nullptr);
    taxTable.reset();
    ResetCurrencyContext();
    InstallPeriods(nullptr);
    // The base class goes last, after the records, lines and table of this fixture have been let
    // go.
    RecordDatabaseTest::TearDown();
  }

  static const char* SystemOf(const std::string& code) {
    if (code == "1000") return "BK";
    if (code == "1100") return "AR";
    if (code == "2100") return "AP";
    return "";
  }

  // An account and (unless withoutLedger) its ledger without a department.
  void StoreAccount(const std::string& code, const char system[3], const std::string& currency,
                    const std::string& group = "", bool withoutLedger = false) {
    Owned<CRecord> account = Attached(NewRecordForTable, kAccountTable);
    SetText(*account, AccountFields::Code, code);
    // An empty system leaves the field unset rather than writing a blank code.
    if (system[0]) SetCode(*account, AccountFields::System, system);
    SetText(*account, AccountFields::Currency, currency);
    SetText(*account, AccountFields::Group, group);
    // A failed ASSERT returns from this helper alone: the test is marked as failed and this
    // account gets no ledger, but SetUp goes on with the next one.
    ASSERT_EQ(account->Write(), noErr);
    if (!withoutLedger) StoreLedger(code, "");
  }
  void StoreLedger(const std::string& account, const std::string& department, double balance = 0) {
    Owned<CRecord> ledger = Attached(NewRecordForTable, kLedgerTable);
    SetText(*ledger, LedgerFields::AccountCode, account);
    SetText(*ledger, LedgerFields::Department, department);
    // This has to follow the two fields it combines and come before Write, or the record would be
    // stored with a key that does not match them.
    dynamic_cast<CLedger&>(*ledger).BuildAccountDeptCode();
    // The balance is set for the current period only; earlier periods are not written.
    if (balance != 0) dynamic_cast<CLedger&>(*ledger).WBalance(kPeriod, balance);
    ASSERT_EQ(ledger->Write(), noErr);
  }
  void StoreRate(const std::string& code, double percent, std::int16_t type, const std::string& combination,
                 const std::string& paid, const std::string& received) {
    Owned<CRecord> record = Attached(NewRecordForTable, kTaxRateTable);
    SetText(*record, TaxRateFields::TaxCode, code);
    SetText(*record, TaxRateFields::Combination, combination);
    SetText(*record, TaxRateFields::PaidAccount, paid);
    SetText(*record, TaxRateFields::RecAccount, received);
    // Both rates get the same percentage, so the rate found does not depend on which side of a
    // changeover date a test falls. The value is a percentage (15), not a fraction (0.15).
    record->SetField(TaxRateFields::Rate1, &percent);
    record->SetField(TaxRateFields::Rate2, &percent);
    record->SetField(TaxRateFields::Type, &type);
    ASSERT_EQ(record->Write(), noErr);
  }
  void StoreCurrency(const std::string& code, double rate) {
    Owned<CRecord> record = Attached(NewRecordForTable, kOffLedgerTable);
    SetText(*record, OffLedgerFields::Kind, "CUR");
    SetText(*record, OffLedgerFields::Name, code);
    SetText(*record, OffLedgerFields::LinkedAccountU, "4910");
    SetText(*record, OffLedgerFields::LinkedAccountR, "4920");
    // The rate is kept as the record's balance for each period, so lookups in the current period
    // or the two before it find the same value.
    for (std::int16_t p : {2501, 2502, 2503}) dynamic_cast<COffLedger&>(*record).WBalance(p, rate);
    ASSERT_EQ(record->Write(), noErr);
  }
  void StoreItem(const std::string& code, std::uint32_t flags, double onHand, double value, double cost) {
    Owned<CRecord> item = Attached(NewRecordForTable, kProductTable);
    item->Clear();
    SetText(*item, ProductFields::Code, code);
    SetField32(*item, ProductFields::Flags, flags);
    SetDoubleField(*item, ProductFields::StockOnHand, onHand);
    SetDoubleField(*item, ProductFields::StockValue, value);
    SetDoubleField(*item, ProductFields::CostPrice, cost);
    // One cost serves as both cost and buying price, so a test on these items cannot tell which of
    // the two was used.
    SetDoubleField(*item, ProductFields::BuyPrice, cost);
    SetText(*item, ProductFields::StockAcct, "1300");
    SetText(*item, ProductFields::COGAcct, "5100");
    ASSERT_EQ(item->Write(), noErr);
  }

  // The transaction's type, contra, gross and currency; its lines replaced by lines.
  void Enter(const char* type, const std::string& contra, double gross, const std::vector<SLine>& lines,
             const std::string& currency = "", double rate = 0) {
    // Clearing first lets a test call Enter several times without fields of the previous entry
    // staying behind. The transaction is filled in memory and not written here.
    trans->Clear();
    SetText(*trans, TransactionFields::Type, type);
    SetText(*trans, TransactionFields::Contra, contra);
    SetText(*trans, TransactionFields::Currency, currency);
    SetDoubleField(*trans, TransactionFields::ExchangeRate, rate);
    const std::int16_t period = kPeriod;
    trans->SetField(TransactionFields::Period, &period);
    SetMoney(*trans, TransactionFields::Gross, gross);
    double tax = 0;
    // The header's tax is the plain signed sum of the lines' tax: 15 and 7 give 22, 15 and -15
    // give 0. The gross, in contrast, is taken from the caller and not checked against the lines.
    for (const SLine& line : lines) tax += line.tax;
    SetMoney(*trans, TransactionFields::TaxAmount, tax);
    // The old lines go before new ones are appended; otherwise Listing and Imbalance would count
    // both sets.
    details.DisposeItems();
    for (const SLine& entered : lines) {
      CDetail& line = AppendDetailLine(details, Transaction(), entered.account, entered.flags);
      SetMoney(line, DetailFields::Debit, entered.debit);
      SetMoney(line, DetailFields::Credit, entered.credit);
      SetMoney(line, DetailFields::Gross, entered.gross);
      SetMoney(line, DetailFields::Tax, entered.tax);
      SetText(line, DetailFields::TaxCode, entered.taxCode);
      SetText(line, DetailFields::StockCode, entered.stockCode);
      SetDoubleField(line, DetailFields::StockQty, entered.quantity);
    }
  }
  // Casting to a reference throws std::bad_cast if the record factory made another class, so a
  // wrong registration fails at once.
  CTransaction& Transaction() { return dynamic_cast<CTransaction&>(*trans); }
  // Positions start at 1, as in the loops of Listing and Imbalance.
  CDetail& Line(std::int32_t position) { return DetailAt(details, position); }
  static double Money(CRecord& record, std::int16_t field) { return record.GetNumber(field); }
  static std::string Text(CRecord& record, std::int16_t field) { return TextOf(record, field); }
  // Rounding matters because 0.29 * 100 comes out just under 29 in binary, and a plain cast would
  // give 28. Halves round away from zero, alike for debits and negative amounts.
  static long Cents(double amount) { return std::lround(amount * 100); }

  // Every line as "account D debit C credit flags" (amounts in cents), in list order.
  std::vector<std::string> Listing() {
    std::vector<std::string> out;
    for (std::int32_t i = 1; i <= details.Count(); ++i) {
      CDetail& line = Line(i);
      // Room for the four hex digits of a 16-bit value and the terminator. A credit of 15.00 on
      // 2200 without flags lists as "2200 D0 C1500 0000".
      char flags[8];
      std::snprintf(flags, sizeof flags, "%04x", unsigned(Flags16(line, DetailFields::Flags)));
      out.push_back(Text(line, DetailFields::Account) + " D" + std::to_string(Cents(Money(line, DetailFields::Debit))) +
                    " C" + std::to_string(Cents(Money(line, DetailFields::Credit))) + " " + flags);
    }
    return out;
  }
  // Debits less credits over every line, in cents.
  long Imbalance() {
    long total = 0;
    for (std::int32_t i = 1; i <= details.Count(); ++i) {
      // Each amount is rounded before it is added, so the total is exact: a debit of 115.00
      // against credits of 100.00 and 15.00 gives 11500 - 10000 - 1500 = 0.
      total += Cents(Money(Line(i), DetailFields::Debit)) - Cents(Money(Line(i), DetailFields::Credit));
    }
    return total;
  }

  // This must stay declared before periods, which is constructed from it, since members are
  // initialised in declaration order.
  PeriodBlock block;
  CPeriods periods{block};
  std::unique_ptr<CTaxTab> taxTable;
  Owned<CRecord> trans;
  CSubFile details;
};

}  // namespace completion_test
