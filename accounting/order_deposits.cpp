/*
 * Turns a deposit held on an order into accounting entries and back. LodgeOrderDeposit posts a
 * prepayment invoice and raises the order's OrderDeposit, DeductOrderDeposit uses that amount up
 * on a later invoice, and ClearOrderDeposit credits what is left. The OrderDeposit field is the
 * one state they share, and each changes it only after the steps that can make it give up. Sales
 * and purchases run through the same code, with the side choosing accounts, terms and transaction
 * types.
 */
#include "accounting/order_deposits.h"

#include <algorithm>
#include <cmath>

#include "accounting/allocation_records.h"
#include "accounting/currency.h"
#include "accounting/detail_lines.h"
#include "accounting/due_dates.h"
#include "accounting/order_settings.h"
#include "accounting/order_transactions.h"
#include "accounting/overpayment_notes.h"
#include "accounting/system_lines.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "records/account.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/sub_file.h"
#include "records/tax_rate.h"
#include "records/transaction.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

// The value of a name's CustomerType or SupplierType that lets a credit note be put on its
// account; ClearOrderDeposit refuses any other.
constexpr std::int16_t kDebtorOrCreditor = 2;

// Returns the caller's buffer so that the conversion can stand inside a call's argument list. The
// buffer must live as long as the result is used.
Str255& Pascal(const std::string& text, Str255& out) {
  StringToPStr(text, out);
  return out;
}

// The account part (before "-", at most 7 characters) of the deposit product's account for
// the side.
std::string DepositAccount(CRecord& product, bool purchase) {
  const std::string account = TextOf(product, purchase ? ProductFields::COGAcct : ProductFields::SalesAcct);
  // "1000-EAST" gives "1000". Without a dash, find returns the largest possible value and the
  // minimum falls back to the length limit.
  return account.substr(0, std::min(account.find('-'), AccountTextMax::Code));
}

}  // namespace

CDetail& AddDepositLine(CSubFile& details, CTransaction& trans, const std::string& account, const std::string& product,
                        double gross, double tax, const std::string& taxCode, bool purchase,
                        const std::string& currency, std::int16_t period) {
  CDetail& line = AppendDetailLine(details, trans, account, 0);
  SetTextField(line, DetailFields::StockCode, CutUTF8(product, DetailTextMax::StockCode));
  // The sign of the deposit sits in the quantity, while the prices below are absolute values;
  // quantity times price then gives the signed net again.
  SetDoubleField(line, DetailFields::StockQty, gross < 0 ? -1 : 1);
  SetMoneyField(line, DetailFields::Gross, gross);
  SetMoneyField(line, DetailFields::Tax, tax);
  // With gross 110 and tax 10 the net is 100. It goes to Debit for a purchase and to Credit for a
  // sale, the opposite side to the supplier or customer.
  const double net = gross - tax;
  if (purchase) {
    SetMoneyField(line, DetailFields::Debit, net);
    SetDoubleField(line, DetailFields::CostPrice, std::fabs(net));
    SetDoubleField(line, DetailFields::UnitPrice, std::fabs(net));
  } else {
    SetMoneyField(line, DetailFields::Credit, net);
    SetDoubleField(line, DetailFields::UnitPrice, std::fabs(net));
    Str255 code = {0};
    // The rate comes from the currency's table for the period and not from the transaction. A rate
    // of 0 means no conversion and also keeps the division below from failing: net 100 at rate 2
    // costs 50, at rate 0 it costs 100.
    const double currencyRate = GetCurrencyRateForPeriod(Pascal(currency, code), period);
    SetDoubleField(line, DetailFields::CostPrice, std::fabs(currencyRate == 0 ? net : net / currencyRate));
  }
  SetTextField(line, DetailFields::TaxCode, CutUTF8(taxCode, 5));
  return line;
}

bool LodgeOrderDeposit(CTransaction& order, const SOrderProcessSettings& settings) {
  const bool purchase = settings.IsPurchase();
  const std::string productCode = settings.DepositProduct();
  OwnedRecord product = FindRecordByText(kProductTable, ProductFields::Code, productCode);
  const std::string nameCode = TextOf(order, TransactionFields::NameCode);
  OwnedRecord name = FindRecordByText(kNameTable, NameFields::Code, nameCode);
  // Checked before the session transaction is opened and before the order is touched, so this
  // return leaves nothing to undo.
  if (!product || !name) {
    DoAlert("The deposit could not be lodged", "The deposit product or the order's name does not exist", 2, nullptr,
            kDefaultButtons, nullptr, nullptr, 0);
    return false;
  }
  const std::string account = DepositAccount(*product, purchase);
  // For untaxed deposits "*" takes the place of the account's default tax code as the fallback
  // handed to ProductTaxCode.
  const std::string taxCode = ProductTaxCode(*product, purchase, settings.untaxedDeposits ? "*" : AccountTaxCode(account));
  const double rate = TaxCodeRate(taxCode, settings.date);
  const double gross = settings.depositAmount;
  // The deposit amount includes tax. Only the net is rounded and the tax is the remainder, so the
  // two always add up to the gross: 100 at a rate of 0.15 splits into 86.96 and 13.04.
  const double net = RoundMoney(gross / (rate + 1));
  const double tax = gross - net;

  StSessionTransaction transaction(kTransAddTransaction);
  Owned<CRecord> record = NewTransactionRecord();
  CTransaction& invoice = static_cast<CTransaction&>(*record);
  const std::int32_t orderSequence = std::int32_t(RawField32(order, TransactionFields::SequenceNumber));
  // The link back to the order that the deposit belongs to.
  SetField32(invoice, TransactionFields::OriginatingOrderSeq, std::uint32_t(orderSequence));
  // The name's own side: a sales deposit is owed by a debtor on the receivables account.
  SetTextField(
      invoice, TransactionFields::Contra,
      CutUTF8(TextOf(*name, purchase ? NameFields::PayAccount : NameFields::RecAccount), TransactionTextMax::Contra));
  SetTextField(invoice, TransactionFields::Type, purchase ? "CII" : "DII");
  SetField32(invoice, TransactionFields::TransDate, settings.date);
  invoice.WGross(gross);
  const std::int16_t terms =
      std::int16_t(RawField16(*name, purchase ? NameFields::CreditorTerms : NameFields::DebtorTerms));
  SetField32(invoice, TransactionFields::DueDate, DueDateForTerms(settings.date, terms));
  SetField16(invoice, TransactionFields::Period, std::uint16_t(settings.period));
  SetTextField(invoice, TransactionFields::NameCode, nameCode);
  SetTextField(invoice, TransactionFields::OurRef, TextOf(order, TransactionFields::OurRef));
  Str255 toFrom = {0};
  invoice.SetToFrom(order.GetToFrom(toFrom));
  SetTextField(invoice, TransactionFields::Description, "Invoice for order");
  const std::string currency = TextOf(order, TransactionFields::Currency);
  SetTextField(invoice, TransactionFields::Currency, currency);
  // The order's own rate is the fallback, so it has to be read here, before the order's
  // ExchangeRate is set to 0 at the end.
  SetDoubleField(invoice, TransactionFields::ExchangeRate,
                 settings.exchangeRateChosen ? settings.exchangeRate : order.GetNumber(TransactionFields::ExchangeRate));
  SetTextField(invoice, TransactionFields::TheirRef, settings.reference);
  SetMoneyField(invoice, TransactionFields::TaxAmount, tax);
  SetTextField(invoice, TransactionFields::Status, "U");

  SDetailList lines;
  AddDepositLine(lines.list, invoice, account, productCode, gross, tax, taxCode, purchase, currency, settings.period);
  // Stays 0 when adding the system lines or writing throws, which tells the check below that there
  // is no stored invoice to delete.
  std::int32_t sequence = 0;
  try {
    TransAddSystemLines(invoice, lines.list, nullptr, 0);
    sequence = WriteTransactionWithLines(invoice, lines.list);
  } catch (const Exception& failure) {
    LogMessage("[ERROR] deposit invoice not made: %s", failure.what());
  }
  // Evaluated left to right: posting is tried only for an invoice that was written. One that was
  // written but refused is deleted, so no unposted deposit stays behind while the order shows
  // nothing received.
  if (sequence == 0 || !PostTransactionAlone(sequence)) {
    LogMessage("[ERROR] deposit didn't post: 'can not happen'");
    if (sequence != 0) DeleteTransactionAndLines(sequence);
    DoAlert("The deposit could not be lodged",
            "The deposit transaction failed to post. Please check that the deposit product is configured correctly", 2,
            nullptr, kDefaultButtons, nullptr, nullptr, 0);
    return false;
  }
  SetDoubleField(order, TransactionFields::ExchangeRate, 0);
  // Adds to what is there, since an order can take several deposits: 50 held and 30 lodged make
  // 80.
  SetMoneyField(order, TransactionFields::OrderDeposit, order.GetNumber(TransactionFields::OrderDeposit) + gross);
  if (const auto failed = order.Write(); failed != noErr) throw Exception(failed, "an order could not be written");
  return true;
}

double DeductOrderDeposit(CTransaction& order, CTransaction& invoice, CSubFile& records,
                          const SOrderProcessSettings& settings) {
  const double outstanding = order.GetNumber(TransactionFields::OrderDeposit);
  // A negative amount counts as no deposit, as does one within the zero tolerance.
  if (outstanding <= 0 || IsOrderZero(outstanding)) return 0;
  // A deposit of 150 against an invoice of 100 uses 100 and leaves 50 for the next invoice. The
  // invoice's Gross must therefore be totalled before this call.
  const double used = std::min(outstanding, invoice.GetNumber(TransactionFields::Gross));
  if (used <= 0) return 0;
  const bool purchase = settings.IsPurchase();
  OwnedRecord product = FindRecordByText(kProductTable, ProductFields::Code, settings.DepositProduct());
  // Gives up before the order's OrderDeposit is lowered, so the deposit stays available and the
  // invoice goes out at its full amount.
  if (!product) {
    LogMessage("[ERROR] the deposit product %s does not exist: deposit not deducted", settings.DepositProduct().c_str());
    return 0;
  }
  SetMoneyField(order, TransactionFields::OrderDeposit, outstanding - used);

  const std::uint16_t type = invoice.TypeCode();
  const std::string account = TextOf(*product, purchase ? ProductFields::COGAcct : ProductFields::SalesAcct);
  Str255 code = {0}, defaultCode = {0};
  DefaultTaxCodeForAccount(Pascal(account, code), defaultCode);
  const std::string taxCode = ProductTaxCode(*product, purchase, PStrToString(defaultCode));
  const Date1904 date = RawField32(invoice, TransactionFields::TransDate);
  // The line is a negative sale or purchase: 110 used at a rate of 0.1 gives gross -110, net -100
  // and tax -10.
  const double gross = -used;
  const double net = gross / (TaxCodeRate(taxCode, date) + 1);
  const double tax = gross - net;
  CDetail& line = AppendDetailLine(records, invoice, account, 0);
  SetTextField(line, DetailFields::StockCode, CutUTF8(settings.DepositProduct(), DetailTextMax::StockCode));
  line.WNet(net, type);
  SetMoneyField(line, DetailFields::Tax, tax);
  SetMoneyField(line, DetailFields::Gross, gross);
  SetTextField(line, DetailFields::TaxCode, taxCode);
  // Quantity -1 goes with a positive price (-net is 100 in the example above), so quantity times
  // price matches the line's net of -100.
  SetDoubleField(line, DetailFields::StockQty, -1);
  if (!purchase) SetDoubleField(line, DetailFields::UnitPrice, -net);
  SetDoubleField(line, DetailFields::CostPrice, -net);
  SetTextField(line, DetailFields::SaleUnit, TextOf(*product, ProductFields::SellUnit));
  SetTextField(line, DetailFields::Description, "less deposit paid");

  // The invoice was totalled before this line was added, so its totals are adjusted by hand. The
  // tax of the line is negative and is added: a gross of 330 with tax 30 becomes 220 with tax 20.
  invoice.WGross(invoice.GetNumber(TransactionFields::Gross) - used);
  SetMoneyField(invoice, TransactionFields::TaxAmount, invoice.GetNumber(TransactionFields::TaxAmount) + tax);
  SetMoneyField(invoice, TransactionFields::OrderDeposit, used);
  return used;
}

bool ClearOrderDeposit(CTransaction& order, const SOrderProcessSettings& settings, std::string& issues,
                       bool fixedCustomerText) {
  const double deposit = order.GetNumber(TransactionFields::OrderDeposit);
  // Nothing outstanding counts as cleared, so an order without a deposit can complete whatever
  // kind of name it has.
  if (IsOrderZero(deposit)) return true;
  const bool purchase = settings.IsPurchase();
  const std::string ourRef = TextOf(order, TransactionFields::OurRef);
  const std::string nameCode = TextOf(order, TransactionFields::NameCode);
  OwnedRecord name = FindRecordByText(kNameTable, NameFields::Code, nameCode);
  // An order whose name cannot be found is treated like one whose name has no account: no credit
  // note can be made.
  const bool onAccount =
      name && RawField16(*name, purchase ? NameFields::SupplierType : NameFields::CustomerType) == kDebtorOrCreditor;
  if (!onAccount) {
    if (fixedCustomerText || !purchase) {
      issues += "Order '" + ourRef +
                "': Could not clear deposit. The customer is not a debtor, so a credit note could not be created to "
                "clear the outstanding deposit on the order. Please convert the customer to a debtor and reprocess the "
                "order to clear the deposit.\r";
    } else {
      issues += "Order '" + ourRef +
                "': Could not clear deposit. The supplier is not a creditor, so a credit note could not be created to "
                "clear the outstanding deposit on the order. Please convert the supplier to a creditor and reprocess "
                "the order to clear the deposit.\r";
    }
    return false;
  }
  try {
    // The amount is passed as a negative one, on the invoice type of the order's side. A failure
    // arrives as an exception and returns before the field is zeroed, so the deposit remains on
    // the order for another attempt.
    CreateDepositCredit(purchase ? "CI" : "DI", nameCode, settings.DepositProduct(), -deposit,
                        "Credit from order deposit", settings.period, settings.date,
                        TextOf(order, TransactionFields::Currency),
                        std::int32_t(RawField32(order, TransactionFields::SequenceNumber)));
  } catch (const Exception& failure) {
    issues += "Order '" + ourRef + "': the credit note clearing its deposit did not post (" + failure.what() + ").\r";
    return false;
  }
  SetMoneyField(order, TransactionFields::OrderDeposit, 0);
  return true;
}
