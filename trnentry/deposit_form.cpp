/*
 * Turns money taken against a saved invoice or order into a receipt or payment in the books. Setup
 * works out the amount still owed, the banks to offer and a reference, typed values then replace
 * these, and After picks the route by the source's type. An invoice goes through
 * WriteAllocatedCash, while an order gets a transaction with one detail line built, saved and
 * posted here. The order route leaves its database transaction number and the deposit's sequence
 * in two globals, which FinishOrderDeposit uses once the order itself is stored. Cancel is the way
 * out that returns an unused receipt number.
 */
#include "trnentry/deposit_form.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "accounting/allocation_records.h"
#include "accounting/currency.h"
#include "accounting/detail_lines.h"
#include "accounting/order_deposits.h"
#include "accounting/order_transactions.h"
#include "accounting/overpayment_notes.h"
#include "accounting/periods.h"
#include "accounting/posting_command.h"
#include "accounting/posting_services.h"
#include "accounting/reference_numbers.h"
#include "accounting/system_lines.h"
#include "books/allocated_cash.h"
#include "books/payment_under_construction.h"
#include "books/transaction_save.h"
#include "documents/global.h"
#include "foundation/default_date.h"
#include "foundation/exceptions.h"
#include "foundation/failure.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/sub_file.h"
#include "records/tax_rate.h"
#include "records/transaction.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

constexpr std::uint32_t kTransDeposit = 0x800000;
// Bits tested in a product's Flags: which side may use it, whether it is stocked, and whether its
// account takes a department suffix on that side.
constexpr std::int16_t kProductBought = 0x2;
constexpr std::int16_t kProductSold = 0x4;
constexpr std::int16_t kProductInventoried = 0x8;
constexpr std::int16_t kProductPurchaseDepartment = 0x20;
constexpr std::int16_t kProductSalesDepartment = 0x40;
constexpr std::size_t kBankMax = 7;
constexpr std::size_t kBranchMax = 21;
constexpr std::size_t kAccountMax = 31;
constexpr std::size_t kProductMax = 31;
constexpr int kStarTaxCodeMessage = 134;

// The last bank a deposit used and the deposits products, for the run of the program (the
// document globals give them no slot).
std::string gDepositBank;
std::string gSalesDepositProduct;
std::string gPurchaseDepositProduct;
// Zero is the idle value of both numbers: FinishOrderDeposit does nothing while
// DepositDbTransaction is 0.
const ProcessStateReset kResetDeposits([] {
  gDepositBank.clear();
  gSalesDepositProduct.clear();
  gPurchaseDepositProduct.clear();
  DepositDbTransaction = 0;
  DepositSequenceNumber = 0;
});

// One sequence serves every kind, deposits paid on purchase orders included. Setup draws from it
// and Cancel returns to it, so both must go through this function.
std::uint16_t ReceiptNumbers() { return RefCode("CR"); }

}  // namespace

std::int32_t DepositDbTransaction = 0;
std::int32_t DepositSequenceNumber = 0;

void FinishOrderDeposit(std::int32_t orderSequence) {
  if (DepositDbTransaction == 0) return;
  // The sequence is 0 when the deposit did not post. There is then nothing to link, but the open
  // transaction still has to end below.
  if (DepositSequenceNumber != 0) {
    OwnedRecord deposit = FindBySequence(kTransactionTable, DepositSequenceNumber);
    if (deposit) {
      // The record is read again under a lock before the one field changes, and the lock is
      // released after the write.
      deposit->ReadWithLock();
      SetField32(*deposit, TransactionFields::OriginatingOrderSeq, std::uint32_t(orderSequence));
      if (deposit->Write() != noErr) BV_FAIL("an order deposit could not be linked to its order");
      deposit->Selection()->UnlockCurrentRecord();
    }
  }
  // The global is cleared before the end call, so a second call finds nothing open.
  // DepositSequenceNumber is kept, and a caller can still look the deposit up afterwards.
  const std::int32_t open = DepositDbTransaction;
  DepositDbTransaction = 0;
  CSession::SessionEndTransaction(open);
}

CDepositForm::CDepositForm(CTransaction& source) : mSource(source) {}

CDepositForm::~CDepositForm() = default;

// Must run before the other methods, which rely on the kind, banks and amounts set here. The bank
// check comes before a receipt number is drawn, so a false answer leaves no number to give back.
bool CDepositForm::Setup() {
  DepositDbTransaction = 0;
  DepositSequenceNumber = 0;
  // Two letters are enough to choose the route, and longer types fold into them: "CRD" is treated
  // as "CR".
  mKind = TextOf(mSource, TransactionFields::Type).substr(0, 2);
  // Bank accounts of the source's currency only (a deposit in another currency would put
  // home-currency money into a foreign account); a purchase order's not holding accounts.
  const std::string currency = TextOf(mSource, TransactionFields::Currency);
  const std::string kept = UsesSeveralCurrencies() && IsForeignCurrency(currency) ? currency : std::string();
  mBanks = BankAccountList(mKind == "PO" ? BankFilter::kRealBank : BankFilter::kAll, &kept);
  if (mBanks.empty()) {
    TellAlert("No bank accounts available", "");
    return false;
  }
  // Preselects the bank used last time, ignoring case but requiring equal length. Without a match
  // the index stays 0, the first bank in the list.
  for (std::size_t i = 0; i < mBanks.size(); ++i) {
    if (SameCaseless(mBanks[i].code, gDepositBank) && mBanks[i].code.size() == gDepositBank.size()) mBankIndex = i;
  }
  double base = mSource.GetNumber(TransactionFields::Gross);
  // An order can carry its value in either field, so the larger one counts.
  if (IsOrder()) base = std::max(base, mSource.GetNumber(TransactionFields::OrderTotal));
  const double paid = mSource.GetNumber(TransactionFields::PayAmount);
  const double deposited = mSource.GetNumber(TransactionFields::OrderDeposit);
  // An order of 575 with nothing paid and 115 already deposited leaves 460 outstanding, which is
  // also the amount first offered.
  mOutstanding = base - paid - deposited;
  mAmount = mOutstanding;
  // An order accepts a negative amount, down to all that was paid or deposited so far: -115 in
  // that example. An invoice needs at least one cent.
  mMinimum = IsOrder() ? -(paid + deposited) : 0.01;
  // The number is drawn when the form opens, not when the deposit is written, which is why Cancel
  // has to hand it back.
  AllocateReferenceNumber(ReceiptNumbers(), mReference, "");
  mReference = CutCharacters(mReference, kReferenceMax);
  // A document whose receipt sequence was never set proposes no number: the name's code is
  // the reference, as in the receipts window, so no deposit is written without one.
  mReferenceFromName = mReference.empty();
  if (mReferenceFromName) mReference = CutCharacters(TextOf(mSource, TransactionFields::NameCode), kReferenceMax);
  Owned<CRecord> name = FindRecordByText(kNameTable, NameFields::Code, TextOf(mSource, TransactionFields::NameCode));
  // Money coming in uses the name's receipt method, money going out its payment method. A name
  // that is not found gives method 0.
  const bool receiving = mKind == "SO" || mKind == "DI" || mKind == "CR";
  const std::int16_t method =
      name ? std::int16_t(RawField16(*name, receiving ? NameFields::ReceiptMethod : NameFields::PaymentMethod)) : 0;
  // The form holds the method as a popup item, while records hold the enumeration. It is converted
  // back with MenuItemToEnumeration whenever details are looked up or written.
  mMethodItem = EnumerationToMenuItem(method);
  ShowNameBankDetails();
  if (IsOrder()) {
    // Sales and purchase orders remember their products separately, because one must be a product
    // sold and the other a product bought.
    mProduct = mKind == "SO" ? gSalesDepositProduct : gPurchaseDepositProduct;
    mDate = DefaultDate();
    // With no periods installed the period stays 0.
    if (const CPeriods* periods = CPeriods::Installed()) mPeriod = periods->DateToPeriod(mDate, false);
  }
  return true;
}

// Rebuilds the details from the name's defaults for the current method. It replaces the whole
// structure, so details edited earlier are lost when another method is chosen.
void CDepositForm::ShowNameBankDetails() {
  const std::int16_t method = MenuItemToEnumeration(mMethodItem);
  Owned<CRecord> name = FindRecordByText(kNameTable, NameFields::Code, TextOf(mSource, TransactionFields::NameCode));
  mDetails = name ? NameDefaultDetails(*name, method) : PaymentDetails();
  // Set after the lookup so that the method survives even when the name is missing and the details
  // start out blank.
  mDetails.kind = method;
  mDetails.bank = CutUTF8(mDetails.bank, kBankMax);
  mDetails.branch = CutUTF8(mDetails.branch, kBranchMax);
  mDetails.accountName = CutUTF8(mDetails.accountName, kAccountMax);
}

std::string CDepositForm::BankDetailsText() const {
  return DetailsSummary(mDetails.bank, mDetails.branch, mDetails.accountName);
}

void CDepositForm::MethodChosen(std::int16_t item) {
  mMethodItem = item;
  ShowNameBankDetails();
}

void CDepositForm::ReferenceTyped(const std::string& text) { mReference = CutCharacters(text, kReferenceMax); }

void CDepositForm::AnalysisTyped(const std::string& text) { mAnalysis = CutUTF8(text, TransactionTextMax::Analysis); }

void CDepositForm::ProductTyped(const std::string& code) { mProduct = CutUTF8(code, kProductMax); }

bool CDepositForm::DateLeft(Date1904 typed) { return AcceptEntryDate(typed, mDate, mPeriod); }

bool CDepositForm::OKEnabled() const {
  // The amount is a double, so anything nearer to zero than 0.0001 counts as no deposit. The sign
  // is ignored, and a negative order amount passes.
  if (std::fabs(mAmount) < 0.0001) return false;
  if (!IsOrder()) return true;
  Owned<CRecord> product = mProduct.empty() ? nullptr : FindRecordByText(kProductTable, ProductFields::Code, mProduct);
  if (!product) return false;
  const std::int16_t flags = std::int16_t(RawField16(*product, ProductFields::Flags));
  // The product must be sold for a sales order or bought for a purchase order, and must not be
  // inventoried. Flags of 0x6 suit both kinds of order, while 0xE fails for both because 0x8 is
  // set.
  return (flags & (mKind == "SO" ? kProductSold : kProductBought)) && !(flags & kProductInventoried);
}

// Checks the conditions again before writing, so it does not depend on the OK button's state. A
// type other than DI, SO or PO returns true with nothing written.
bool CDepositForm::After() {
  if (!OKEnabled()) return false;
  if (mKind == "DI") return AfterInvoice();
  if (IsOrder()) return AfterOrder();
  return true;
}

namespace {

// Fills the deposit's fields that every kind shares.
void FillDeposit(CTransaction& trans, CTransaction& source, const char* type, const std::string& bank,
                 const std::string& reference, const std::string& analysis, const PaymentDetails& details,
                 std::int16_t method) {
  // Has to come first, since it would wipe the fields set below. The caller adds the date, period,
  // amounts and description afterwards.
  trans.Clear();
  SetTextField(trans, TransactionFields::Type, type);
  SetTextField(trans, TransactionFields::Contra, CutUTF8(bank, 7));
  SetTextField(trans, TransactionFields::OurRef, CutUTF8(reference, kReferenceMax));
  SetField32(trans, TransactionFields::DueDate, DateToday());
  SetField32(trans, TransactionFields::EnterDate, DateToday(true));
  SetTextField(trans, TransactionFields::NameCode, TextOf(source, TransactionFields::NameCode));
  SetTextField(trans, TransactionFields::Currency, CutUTF8(TextOf(source, TransactionFields::Currency), 3));
  trans.SetTextFromString(TransactionFields::ToFrom, source.GetFieldString(TransactionFields::ToFrom), 255);
  SetTextField(trans, TransactionFields::Analysis, CutUTF8(analysis, TransactionTextMax::Analysis));
  SetField32(trans, TransactionFields::Flags, kTransDeposit);
  Owned<CRecord> name = FindRecordByText(kNameTable, NameFields::Code, TextOf(source, TransactionFields::NameCode));
  // A copy is changed because the caller's details are const. The kind is taken from the chosen
  // method, whatever the details held.
  PaymentDetails written = details;
  written.kind = method;
  WritePayerDetails(trans, written, name.get());
  // A Pascal string: the length byte 1, then the letter. The deposit starts unposted, and posting
  // is a later step.
  const Str255 unposted = {1, 'U'};
  trans.SetField(TransactionFields::Status, unposted);
}

}  // namespace

// Describes the deposit as a payment with a single allocation and leaves the writing to
// WriteAllocatedCash. Date and period come from the invoice, as the form offers neither for this
// kind.
bool CDepositForm::AfterInvoice() {
  const std::string currency = TextOf(mSource, TransactionFields::Currency);
  const std::string bank = mBanks[mBankIndex].code;
  // Only a home-currency deposit updates the remembered bank, so a foreign one does not change the
  // default of later home-currency forms.
  if (!IsForeignCurrency(currency)) gDepositBank = bank;
  CTempChqInfo payment;
  payment.Init();
  payment.reference = mReference;
  payment.sourceRecord = kNewMoney;
  // The allocation and the payment total are the same figure, so nothing is left unallocated: 1000
  // received puts 1000 on the invoice.
  payment.AddInvoice(mSource.Selection()->CurrentSequenceNumber(), mAmount);
  payment.SetAmount(mAmount);
  payment.nameCode = TextOf(mSource, TransactionFields::NameCode);
  payment.date = RawField32(mSource, TransactionFields::TransDate);
  payment.currency = currency;
  AllocatedCashOptions options;
  options.bank = bank;
  options.period = std::int16_t(RawField16(mSource, TransactionFields::Period));
  options.date = payment.date;
  options.analysis = mAnalysis;
  options.toFrom = mSource.GetFieldString(TransactionFields::ToFrom);
  options.flags = kTransDeposit;
  options.withDetails = true;
  options.details = mDetails;
  options.details.kind = MenuItemToEnumeration(mMethodItem);
  std::string refusal;
  if (WriteAllocatedCash(payment, options, kTransProcessDebtorReceipts, refusal) == 0) {
    TellAlert("The deposit could not be received", refusal);
    return false;
  }
  // From here on Cancel must not return the number, because a written receipt carries it.
  mReferenceUsed = true;
  AnnounceTableChanged(kTransactionTable);
  return true;
}

// Every check that can refuse the deposit runs before the database transaction opens. A false
// answer with DepositDbTransaction still 0 therefore means nothing was written, and the window
// relies on that to stay open.
bool CDepositForm::AfterOrder() {
  const std::string currency = TextOf(mSource, TransactionFields::Currency);
  const std::string bank = mBanks[mBankIndex].code;
  if (!IsForeignCurrency(currency)) gDepositBank = bank;
  const bool sales = mKind == "SO";
  (sales ? gSalesDepositProduct : gPurchaseDepositProduct) = mProduct;
  Owned<CRecord> product = FindRecordByText(kProductTable, ProductFields::Code, mProduct);
  if (!product) return false;
  std::string account = TextOf(*product, sales ? ProductFields::SalesAcct : ProductFields::COGAcct);
  const std::int16_t flags = std::int16_t(RawField16(*product, ProductFields::Flags));
  // A product split by department posts to an account with the order's salesperson appended, all
  // in upper case: account "2300" and salesperson "ab" give "2300-AB".
  if (flags & (sales ? kProductSalesDepartment : kProductPurchaseDepartment)) {
    account += "-" + TextOf(mSource, TransactionFields::Salesperson);
    for (char& c : account) c = char(std::toupper(static_cast<unsigned char>(c)));
  }
  const bool taxCodes = !gGlobal->Boolean(kBooleanGSTProcessingSuppressed);
  // With tax processing suppressed "*" is simply the code used on the line. Otherwise an account
  // whose own code is "*" is refused.
  const std::string taxCode = taxCodes ? AccountTaxCode(account) : "*";
  if (taxCodes && taxCode == "*") {
    SetAlertParams({AccountPart(account)});
    ErrorAlert(2, kStarTaxCodeMessage);
    return false;
  }
  Str255 code = {0};
  StringToPStr(taxCode, code);
  const double rate = DocumentTaxTable().RateForCode(code, mDate);
  // The amount includes tax. The net part is rounded and the tax is the remainder, so the two add
  // up to the amount: 115 at a rate of 0.15 gives 100 net and 15 tax.
  const double tax = mAmount - RoundMoney(mAmount / (1 + rate));
  // From here on the global is nonzero, and returning does not end the transaction. The opener
  // must call FinishOrderDeposit whether this method answers true or false.
  DepositDbTransaction = CSession::SessionBeginTransaction(kTransAddTransaction);
  OwnedRecord record = NewRecordOnSelection(kTransactionTable);
  CTransaction& trans = static_cast<CTransaction&>(*record);
  FillDeposit(trans, mSource, sales ? "CR" : "CP", bank, mReference, mAnalysis, mDetails,
              MenuItemToEnumeration(mMethodItem));
  SetField32(trans, TransactionFields::TransDate, mDate);
  SetField16(trans, TransactionFields::Period, std::uint16_t(mPeriod));
  trans.WGross(mAmount);
  SetMoneyField(trans, TransactionFields::AmtPaid, mAmount);
  SetMoneyField(trans, TransactionFields::PayAmount, mAmount);
  SetMoneyField(trans, TransactionFields::TaxAmount, tax);
  trans.SetTextFromString(TransactionFields::Description, sales ? "Deposit received" : "Deposit paid", 255);
  SDetailList details;
  AddDepositLine(details.list, trans, account, mProduct, mAmount, tax, taxCode, !sales, currency, mPeriod);
  // Saved within the deposit's database transaction, which the order's save ends.
  TransactionSave save;
  save.header = &trans;
  save.lines = &details.list;
  save.type = sales ? kTransCR : kTransCP;
  save.sessionKind = 0;
  const TransactionSaveAnswer saved = SaveTransactionRecord(save);
  // A failure in the system lines is thrown with its own error and detail; any other unsaved
  // result raises the general failure.
  if (saved.stage == SaveStage::kSystemLines) throw Exception(saved.error, saved.detail.c_str());
  if (!saved.Saved()) BV_FAIL("a deposit could not be written");
  const std::int32_t sequence = std::int32_t(saved.sequence);
  mReferenceUsed = true;
  // Posting works from the saved sequence, so it follows the save. Only a posted deposit sets
  // DepositSequenceNumber and raises the order's OrderDeposit, and that only in the loaded record,
  // which the opener still has to write.
  if (PostTransactionAlone(sequence)) {
    DepositSequenceNumber = sequence;
    SetMoneyField(mSource, TransactionFields::OrderDeposit, mSource.GetNumber(TransactionFields::OrderDeposit) + mAmount);
    return true;
  }
  PostingServices().PostAlertChore("Deposit could not be lodged",
                                   "There was a problem with the control accounts and the deposit could not be posted");
  // The saved but unposted deposit is removed. DepositDbTransaction stays set while
  // DepositSequenceNumber stays 0, which tells the opener to end the transaction without storing
  // the order.
  DeleteTransactionAndLines(sequence);
  return false;
}

void CDepositForm::Cancel() {
  // A name code used as the reference never came from the sequence, so it must not be released
  // into it.
  if (mReferenceUsed || mReferenceFromName || mReference.empty()) return;
  ReleaseReferenceNumber(ReceiptNumbers(), mReference, "");
  // Clearing the reference makes a second Cancel do nothing.
  mReference.clear();
}
