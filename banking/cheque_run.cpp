/*
 * Turns the invoices marked for payment into a run of numbered payments. Before gathers and locks
 * them, has WalkPayees count payees and totals, and draws a first number through mAllocator. The
 * item methods then keep mFirstNumber, mNumberWidth, mLastNumber and mMaxPayments in step, and
 * After stores the choices in mSettings and calls BuildPayments. WalkPayees and BuildPayments both
 * sort mInvoices by code and split it where the head-office code changes; they must group alike,
 * or the counts shown would differ from the payments built. Both dereference mInvoices, which a
 * refused opening leaves null.
 */
#include "banking/cheque_run.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "accounting/account_types.h"
#include "accounting/allocation_records.h"
#include "accounting/currency.h"
#include "accounting/detail_lines.h"
#include "accounting/overpayment_notes.h"
#include "accounting/periods.h"
#include "accounting/record_rewrite.h"
#include "accounting/reference_numbers.h"
#include "books/payment_methods.h"
#include "documents/global.h"
#include "documents/global_preferences.h"
#include "foundation/dialog_utils.h"
#include "foundation/money.h"
#include "foundation/num_formatter.h"
#include "foundation/param_text.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace {

constexpr std::int32_t kMostInvoices = 32767;
constexpr std::size_t kDiscountAccountMax = 14;
// This and kPositiveTotal keep a tenth of a cent away from zero, so the residue of adding doubles
// counts neither as a credit note nor as a total to pay.
constexpr double kCreditNotePay = -0.001;
constexpr double kPositiveTotal = 0.001;

// SearchGeneral predicates take no state of their own: the run's filters while they run.
std::int16_t gMethodFilter = 0;
std::string gRunCurrency;
const ProcessStateReset kResetRunFilters([] {
  gMethodFilter = 0;
  gRunCurrency.clear();
});

bool HasPayAmount(CRecord& invoice) { return !IsZeroAmount(invoice.GetNumber(TransactionFields::PayAmount)); }

// The invoice's supplier pays by the run's method.
bool MatchesMethodFilter(CRecord& invoice) {
  // Looks up the invoice's own NameCode, not its head office, so a branch is filtered by its own
  // payment method. An invoice whose name is not found is left out.
  Owned<CRecord> name = FindRecordByText(kNameTable, NameFields::Code, TextOf(invoice, TransactionFields::NameCode));
  return name && std::int16_t(RawField16(*name, NameFields::PaymentMethod)) == gMethodFilter;
}

bool InRunCurrency(CRecord& invoice) { return SameCurrency(TextOf(invoice, TransactionFields::Currency), gRunCurrency); }

// The invoice is paid at its discounted amount while the offer holds today.
bool PaidAtDiscount(CRecord& invoice, Date1904 today) {
  if (!PromptPaymentHolds(invoice, today)) return false;
  // What was paid before counts towards the discounted price: with PromptPaymentAmt 95.00 and
  // AmtPaid 20.00, a PayAmount of 75.00 is a payment at discount.
  const double discounted =
      invoice.GetNumber(TransactionFields::PromptPaymentAmt) - invoice.GetNumber(TransactionFields::AmtPaid);
  return std::fabs(invoice.GetNumber(TransactionFields::PayAmount) - discounted) < kMoneyTolerance;
}

void SortByNameCode(CSelection& invoices, bool thenDate) {
  const std::int16_t fields[2] = {TransactionFields::NameCode, TransactionFields::TransDate};
  const std::uint32_t directions[2] = {kDirectionAscending, kDirectionAscending};
  invoices.VSortByField(thenDate ? 2 : 1, fields, directions);
}

std::string Plural(std::int32_t count, const char* one, const char* many) { return count == 1 ? one : many; }

}  // namespace

// Cuts after the first dot, so "A.B.C" is looked up as "A.". A code that ends at its first dot,
// such as "WEST.", is already a head office's and is left without a lookup.
bool ResolveHeadOfficeCode(std::string& code, std::int16_t typeField) {
  if (code.size() < 2) return false;
  const std::size_t dot = code.find('.');
  if (dot == std::string::npos || dot + 1 >= code.size()) return false;
  const std::string cut = code.substr(0, dot + 1);
  Owned<CRecord> name = FindRecordByText(kNameTable, NameFields::Code, cut);
  if (!name || RawField16(*name, typeField) != 2) return false;
  code = cut;
  return true;
}

CProcessPay::CProcessPay(PaymentRunSettings& settings) : mSettings(settings) {}

CProcessPay::~CProcessPay() = default;

// Gives up the run's locks together with the selection, so that a refused opening leaves no
// invoice locked for other users.
void CProcessPay::Discard(Opening reason) {
  (void)reason;
  mSettings.ReleaseLockedInvoices();
  mInvoices.reset();
}

CProcessPay::Opening CProcessPay::Before() {
  mDiscountAccount = CutCharacters(gGlobal->Text("preferredCI_DiscountWO"), kDiscountAccountMax);
  mAnalysis = CutCharacters(mSettings.analysis, TransactionTextMax::Analysis);
  mDate = mSettings.date;
  mPeriod = mSettings.period;
  // 0 stands for "no discount taken"; it must be reset before WalkPayees, which can only lower a
  // date already there.
  mSettings.discountDate = 0;

  mInvoices.reset(NewSelection(kTransactionTable));
  CSelection& invoices = *mInvoices;
  OwnedRecord probe(NewRecordForTable(kTransactionTable));
  probe->AttachSelection(&invoices);
  // If either search finds nothing the selection is cleared, so the later steps see an empty run
  // whatever the search left behind.
  if (SearchText(invoices, kSearchNew, TransactionFields::Type, "CII") == 0 ||
      SearchText(invoices, kSearchNarrow, TransactionFields::Status, "P@") == 0) {
    invoices.Clear();
  }
  if (invoices.Count() > 0) {
    invoices.Search(kSearchNarrow, TransactionFields::Hold, kRelationEqual, std::intptr_t(0));
    invoices.SearchGeneral(probe.get(), &HasPayAmount, nullptr);
  }
  // Counted before the method and currency filters: 33000 marked invoices are refused even if the
  // filters would leave 50.
  if (invoices.Count() > kMostInvoices) {
    TellAlert("Too many invoices to pay", "A payment run can pay at most 32767 invoices. Pay some of them first.");
    Discard(Opening::kTooMany);
    return Opening::kTooMany;
  }
  // A method filter of 0 pays every method.
  if (mSettings.methodFilter != 0) {
    gMethodFilter = mSettings.methodFilter;
    invoices.SearchGeneral(probe.get(), &MatchesMethodFilter, nullptr);
  }
  if (UsesSeveralCurrencies()) {
    gRunCurrency = mSettings.currency;
    invoices.SearchGeneral(probe.get(), &InRunCurrency, nullptr);
  }

  // The lock is taken on a selection of its own, which mSettings then owns, so the invoices stay
  // locked after this object and its mInvoices are gone. The settings' earlier locks are released
  // only once the new ones are held.
  Owned<CSelection> locked(NewSelection(kTransactionTable));
  locked->UnionWith(&invoices);
  if (!locked->LockSelection()) {
    AlertLockedRecord("Records are locked",
                      "Some of the invoices to pay are locked by another user. They can't be paid at this time.", 2);
    mInvoices.reset();
    return Opening::kLocked;
  }
  mSettings.ReleaseLockedInvoices();
  mSettings.lockedInvoices = std::move(locked);

  Walk walk;
  bool mixed = false;
  // Limit 0 walks all invoices, and this is the one walk that sets discountDate.
  WalkPayees(walk, 0, true, mixed);
  if (mixed) {
    TellAlert("Invoices are not the same currency", "Please pay invoices in one currency at a time");
    Discard(Opening::kMixedCurrencies);
    return Opening::kMixedCurrencies;
  }
  mInvoiceCount = invoices.Count();
  // Payees with something to pay; mSupplierCount also counts those whose credits leave nothing,
  // and UpdateSummary reports the difference.
  mPayeeCount = mMaxPayments = walk.payments;
  mSupplierCount = walk.payees;
  mInvoicesDone = walk.invoicesDone;
  mCreditNotes = walk.creditNotes;
  mRunTotal = walk.total;
  UpdateSummary();

  mBanks = BankAccountList(BankFilter::kAll, &mSettings.currency);
  if (mBanks.empty()) {
    TellAlert("No bank accounts available", "");
    Discard(Opening::kNoBank);
    return Opening::kNoBank;
  }
  const CPeriods* periods = CPeriods::Installed();
  if (periods && !periods->IsOpenPeriod(mPeriod)) mPeriod = periods->OpenIndexToPeriod(1);
  // With no match for the settings' bank, the first in the list stays chosen.
  mBankIndex = 0;
  for (std::size_t i = 0; i < mBanks.size(); ++i) {
    if (SameCaseless(mBanks[i].code, mSettings.bankAccount) && mBanks[i].code.size() == mSettings.bankAccount.size())
      mBankIndex = i;
  }
  // Tested before the allocator is bound, so that no refused opening has drawn a number that would
  // need handing back.
  if (mPayeeCount == 0) {
    Discard(Opening::kNothingToPay);
    return Opening::kNothingToPay;
  }
  mAllocator.Bind(SequenceCode());
  mAllocator.BankChanged(mBanks[mBankIndex].code, mFirstNumber);
  mOfferedNumber = mFirstNumber;
  // The width must be known first: ShowLastNumber counts up with it.
  ComputeNumberWidth();
  ShowLastNumber();
  return Opening::kOpen;
}

// Relies on the sort to bring the invoices of one payee together, and adds up a payee in local
// variables until its code changes. False means a second currency was met; walk then holds just
// the payees completed before it.
bool CProcessPay::WalkPayees(Walk& walk, std::int32_t limit, bool lowerDiscountDate, bool& mixedCurrencies) {
  mixedCurrencies = false;
  CSelection& invoices = *mInvoices;
  SortByNameCode(invoices, false);
  OwnedRecord invoice(NewRecordForTable(kTransactionTable));
  invoice->AttachSelection(&invoices);
  const Date1904 today = DateToday();
  std::string firstCurrency, payee;
  double supplierTotal = 0;
  std::int32_t pendingCredits = 0, pendingInvoices = 0;
  bool open = false;
  // Moves the pending figures of a finished payee into walk. The open flag makes the call harmless
  // when no payee has been started, as with an empty selection.
  const auto closeSupplier = [&] {
    if (!open) return;
    if (supplierTotal > kPositiveTotal) {
      ++walk.payments;
      walk.total += supplierTotal;
    }
    ++walk.payees;
    walk.creditNotes += pendingCredits;
    walk.invoicesDone += pendingInvoices;
    pendingCredits = pendingInvoices = 0;
    supplierTotal = 0;
    open = false;
  };
  for (std::int32_t i = 0; i < invoices.Count(); ++i) {
    if (!invoice->LoadAt(i)) continue;
    std::string code = TextOf(*invoice, TransactionFields::NameCode);
    ResolveHeadOfficeCode(code, kResolveSupplier);
    const std::string currency = TextOf(*invoice, TransactionFields::Currency);
    if (i == 0) firstCurrency = currency;
    if (!SameCurrency(currency, firstCurrency)) {
      mixedCurrencies = true;
      return false;
    }
    if (open && !(code.size() == payee.size() && SameCaseless(code, payee))) {
      closeSupplier();
      // Tested only between payees, so a payee is never counted in part. With limit 2 and totals
      // 50, -10, 30 and 20, the walk stops on reaching the fourth payee, with 2 payments and 80 in
      // total.
      if (limit > 0 && walk.payments >= limit) return true;
    }
    payee = code;
    open = true;
    if (lowerDiscountDate && PaidAtDiscount(*invoice, today)) {
      const Date1904 until = RawField32(*invoice, TransactionFields::PromptPaymentDate);
      // The earliest end date wins, since one payment date must satisfy every discount taken:
      // offers until the 10th and the 20th give the 10th.
      if (mSettings.discountDate == 0 || until < mSettings.discountDate) mSettings.discountDate = until;
    }
    const double pay = invoice->GetNumber(TransactionFields::PayAmount);
    if (pay < kCreditNotePay) {
      ++pendingCredits;
    } else {
      ++pendingInvoices;
    }
    supplierTotal += pay;
  }
  // The last payee has no successor whose code would close it.
  closeSupplier();
  return true;
}

void CProcessPay::UpdateSummary() {
  char line[256];
  std::string text;
  std::snprintf(line, sizeof line, "%d invoice%s marked for processing\r", int(mInvoiceCount),
                Plural(mInvoiceCount, " is", "s are").c_str());
  text += line;
  std::string total;
  if (IsForeignCurrency(mSettings.currency)) {
    total = mSettings.currency + " " + MoneyText(mRunTotal);
  } else {
    Str255 shown = {0};
    StartNumFormatter().FormatNumber(1 | kNumberFormatCurrencyFlag, mRunTotal, shown);
    total = PStrToString(shown);
  }
  std::snprintf(line, sizeof line, "%d invoice%s will be processed: %d %s%s for a total value of %s\r",
                int(mInvoicesDone), Plural(mInvoicesDone, "", "s").c_str(), int(mMaxPayments), "cheque",
                Plural(mMaxPayments, "", "s").c_str(), total.c_str());
  text += line;
  if (mCreditNotes > 0) {
    std::snprintf(line, sizeof line, "%d credit note%s included in invoices to be processed.\r", int(mCreditNotes),
                  Plural(mCreditNotes, " is", "s are").c_str());
    text += line;
  }
  if (mPayeeCount < mSupplierCount) {
    std::snprintf(line, sizeof line, "%d creditor(s) will remain unprocessed because of credit notes.",
                  int(mSupplierCount - mPayeeCount));
    text += line;
  }
  mSummary = text;
  // mAutoAnalysis is the text last filled in here, empty at first. A blank analysis therefore
  // becomes the total in cents (1234.56 gives "123456") and follows later recounts, while an
  // analysis the user typed no longer matches and is kept.
  if (mAnalysis == mAutoAnalysis) {
    mAnalysis = std::to_string(std::llround(mRunTotal * 100));
    mAutoAnalysis = mAnalysis;
  }
}

void CProcessPay::ComputeNumberWidth() {
  if (mSettings.electronic) {
    // Two less than the number's trailing digits, but not below 0: "000123" gives 4 and "7" gives
    // 0. FirstNumberLeft adds the two again when it rewrites the number.
    mNumberWidth = std::max<std::int32_t>(TrailingDigitCount(mFirstNumber) - 2, 0);
    return;
  }
  mNumberWidth = mBanks.empty() ? 0 : std::max<std::int32_t>(mBanks[mBankIndex].printedChequeDigits, 0);
}

std::string CProcessPay::NumberAt(const std::string& first, std::int32_t offset) const {
  std::string number = first;
  // Offset 0 skips the increment, so the first number is shown exactly as it stands and not
  // reformatted to the width.
  if (offset != 0) IncrementCodeSuffix(number, mNumberWidth, true, offset);
  return number;
}

void CProcessPay::ShowLastNumber() {
  // The range includes its first number: 5 payments from 100 end at 104. With no payments the
  // offset is held at 0 and the first number is shown.
  mLastNumber = NumberAt(mFirstNumber, std::max<std::int32_t>(mMaxPayments - 1, 0));
}

std::string CProcessPay::ChosenBank() const { return mBanks.empty() ? std::string() : mBanks[mBankIndex].code; }

void CProcessPay::BankChosen(std::size_t index) {
  if (index >= mBanks.size()) return;
  mBankIndex = index;
  // mFirstNumber is both the field's text and the answer; BankSwitched compares it with the held
  // number before BankChanged overwrites it.
  mAllocator.BankSwitched(mFirstNumber, ChosenBank(), mFirstNumber);
  mOfferedNumber = mFirstNumber;
  ComputeNumberWidth();
  ShowLastNumber();
}

bool CProcessPay::DateLeft(Date1904 typed) { return AcceptEntryDate(typed, mDate, mPeriod); }

void CProcessPay::AnalysisTyped(const std::string& text) { mAnalysis = CutCharacters(text, TransactionTextMax::Analysis); }

void CProcessPay::DiscountAccountTyped(const std::string& code) {
  std::string typed = CutCharacters(code, kDiscountAccountMax);
  // A pattern offers the choice list in the window; what stays is cut back before its "@".
  const std::size_t at = typed.find('@');
  // "52@" is kept as "52"; "@" alone leaves the account empty.
  if (at != std::string::npos) typed.erase(at);
  mDiscountAccount = typed;
}

std::string CProcessPay::DiscountAccountName() const {
  Str255 code = {0}, name = {0};
  StringToPStr(mDiscountAccount, code);
  LookupAccountDeptName(code, name, false);
  return PStrToString(name);
}

void CProcessPay::FirstNumberLeft(const std::string& typed) {
  // mOfferedNumber is deliberately left alone here: BuildPayments compares it with mFirstNumber to
  // see whether the number is still the one drawn.
  mAllocator.FieldLeft(typed);
  mFirstNumber = CutCharacters(typed, kReferenceMax);
  if (mSettings.electronic) {
    ComputeNumberWidth();
    if (mNumberWidth > 0) SetReferenceNumberDigits(mFirstNumber, mNumberWidth + 2);
  }
  ShowLastNumber();
}

void CProcessPay::CutOffSwitched(bool on) {
  mCutOff = on;
  if (on) return;
  // The full count must be back before the last number is worked out, so that the recount below is
  // given a range wide enough for every payee.
  mMaxPayments = mPayeeCount;
  ShowLastNumber();
  LastNumberTyped(mLastNumber);
}

void CProcessPay::LastNumberTyped(const std::string& typed) {
  const std::int64_t first = TrailingNumber(mFirstNumber);
  std::string last = CutCharacters(typed, kReferenceMax);
  const std::int64_t lastValue = TrailingNumber(last);
  // A last number below the first changes nothing; the previous one and its totals stay.
  if (lastValue < first) return;
  const std::int64_t allowed = lastValue - first + 1;
  Walk walk;
  bool mixed = false;
  // With 5 payees and first number 100, typing 102 allows 3 payments. Typing 120 allows 21, which
  // is capped at 5; the walk pays 5, and as 21 is more than that, the last number is pulled back
  // to 104. The cap also keeps the cast to 32 bits in range. discountDate stays as Before found
  // it.
  WalkPayees(walk, std::int32_t(std::min<std::int64_t>(allowed, mPayeeCount)), false, mixed);
  mMaxPayments = walk.payments;
  mRunTotal = walk.total;
  mInvoicesDone = walk.invoicesDone;
  mLastNumber = last;
  if (allowed > walk.payments) {
    SysBeep();
    ShowLastNumber();
  }
  UpdateSummary();
}

std::string CProcessPay::RateButtonText() const {
  return CurrencyRateButtonText(mSettings.currency, mSettings.exchangeRate, mPeriod);
}

bool CProcessPay::NextEnabled() const {
  // Without a first number the first payment would have none and the next would be "1".
  if (mFirstNumber.empty()) return false;
  if (TrailingNumber(mLastNumber) < TrailingNumber(mFirstNumber) || mDate == 0) return false;
  // The discount account matters only when a discount is taken.
  return mSettings.discountDate == 0 || IsPostableLedger(mDiscountAccount);
}

bool CProcessPay::After() {
  // Stored before the questions, so the account is remembered even when one of them is answered
  // Cancel.
  gGlobal->SetText("preferredCI_DiscountWO", mDiscountAccount);
  if (mSettings.discountDate != 0 && AccountTaxCode(mDiscountAccount) == "*" &&
      AskAlert("Are you sure you want to use a '*'-rated account for discount?", "There will be no GST on the discount",
               "Use Acct", "Cancel") != 1) {
    return false;
  }
  mSettings.bankAccount = ChosenBank();
  const BankAccountEntry& bank = mBanks[mBankIndex];
  // Asked only when there was a choice of banks and the preference wants it confirmed.
  if (mBanks.size() > 1 && ConfirmBankSelection()) {
    SetAlertParams({bank.code, bank.description, "from which to write these cheques"});
    if (AskAlert("You have selected bank account:\r\r^0 (^1)\r\r^2. Is this correct?", "", "Use this bank account",
                 "Cancel") != 1)
      return false;
  }
  mSettings.date = mDate;
  mSettings.analysis = mAnalysis;
  mSettings.period = mPeriod;
  if (BuildPayments()) {
    SetAlertParams({bank.code, bank.description, ShortDateText(mDate)});
    return true;
  }
  // A fresh first number: the sequence's next (a handed-back one first).
  mAllocator.BankChanged(ChosenBank(), mFirstNumber);
  mOfferedNumber = mFirstNumber;
  // Treated like a typed number so that width and last number follow it. The allocator finds it
  // equal to the number it holds and does not release it.
  FirstNumberLeft(mFirstNumber);
  return false;
}

void CProcessPay::Cancel() { mAllocator.HandBackIfUnchanged(mFirstNumber); }

bool CProcessPay::BuildPayments() {
  const std::uint16_t sequence = RefCode(mSettings.electronic ? "AP" : "CQ");
  // Electronic payments use their sequence with an empty bank; cheque numbers belong to the chosen
  // bank.
  const std::string bank = mSettings.electronic ? std::string() : ChosenBank();
  // The offered number is now the run's: the sequence continues from the first number.
  SetReferenceSequence(sequence, mFirstNumber, bank);
  mSettings.firstReference = mFirstNumber;
  mSettings.DisposePayments();
  CSelection& invoices = *mInvoices;
  // The date as second key lists the invoices of each name code from oldest to newest.
  SortByNameCode(invoices, true);
  OwnedRecord invoice(NewRecordForTable(kTransactionTable));
  invoice->AttachSelection(&invoices);
  const Date1904 today = DateToday();
  // A typed first number was not drawn from the server's sequence, so the numbers are checked
  // against the server only while the offered one stands.
  const bool checkServer = ReferenceServices().IsServerClient() && mFirstNumber == mOfferedNumber;
  std::string next = mFirstNumber, payee;
  CTempChqInfo* current = nullptr;
  // Takes back the last payment if nothing is due. If A has 100 and B, at 101, totals -20, B is
  // removed and C gets 101. The reference is copied before pop_back, which destroys the payment
  // current points to.
  const auto dropIfNotPositive = [&] {
    if (!current || current->Amount() > 0) return;
    // A payee whose credits outweigh its invoices gets no payment; its number goes on.
    next = current->reference;
    // Handed back so that the next allocation answers the same number; otherwise the comparison
    // with next would fail for the following payee.
    if (checkServer) ReleaseReferenceNumber(sequence, next, bank);
    mSettings.payments.pop_back();
    current = nullptr;
  };
  for (std::int32_t i = 0; i < invoices.Count(); ++i) {
    if (!invoice->LoadAt(i)) continue;
    std::string code = TextOf(*invoice, TransactionFields::NameCode);
    ResolveHeadOfficeCode(code, kResolveSupplier);
    if (UsesSeveralCurrencies()) {
      Owned<CRecord> name = FindRecordByText(kNameTable, NameFields::Code, code);
      // The payment carries one currency, so the head office that receives it must share the
      // currency of the branch's invoice. The run is refused as a whole, not just this payee.
      if (!name || !SameCurrency(TextOf(*name, NameFields::Currency), TextOf(*invoice, TransactionFields::Currency))) {
        TellAlert("Wrong currency", "Head office must be same currency as branch");
        mSettings.DisposePayments();
        return false;
      }
    }
    if (!current || !(code.size() == payee.size() && SameCaseless(code, payee))) {
      // Must come before the size test. With room for 2 payments, a dropped second payee still in
      // the list would end the run before the third was paid.
      dropIfNotPositive();
      if (std::int32_t(mSettings.payments.size()) >= mMaxPayments) break;
      if (checkServer) {
        std::string fromServer;
        AllocateReferenceNumber(sequence, fromServer, bank);
        // Each number is drawn as it is needed. If another user has taken 102, the server answers
        // a different number, and that one is released before the run is given up.
        if (fromServer != next) {
          ReleaseReferenceNumber(sequence, fromServer, bank);
          TellAlert("Cheque number used by another user",
                    "Another user has made a payment using a cheque number in this range since you started. Please "
                    "try again.");
          mSettings.DisposePayments();
          return false;
        }
      }
      Owned<CTempChqInfo> payment(new CTempChqInfo);
      payment->Init();
      payment->sourceRecord = kNewMoney;
      payment->currency = mSettings.currency;
      payment->nameCode = code;
      payment->reference = next;
      IncrementCodeSuffix(next, mNumberWidth, true, 1);
      // push_back moves the owner and not the payment itself, so current stays valid while the
      // list grows.
      current = payment.get();
      mSettings.payments.push_back(std::move(payment));
      payee = code;
    }
    // Rounded before adding, so that the payment's amount is the sum of the amounts listed for its
    // invoices.
    const double pay = RoundMoney(invoice->GetNumber(TransactionFields::PayAmount));
    // The number comes from the selection's current position, so LoadAt(i) must have run first.
    current->AddInvoice(std::uint32_t(invoices.CurrentSequenceNumber()), pay, false, PaidAtDiscount(*invoice, today));
    current->SetAmount(current->Amount() + pay);
  }
  // Tests the last payee, which no later code change has closed. After the break it finds nothing
  // to drop.
  dropIfNotPositive();
  // The numbers used are the sequence's: it continues after the last one.
  if (!checkServer) SetReferenceSequence(sequence, next, bank);
  return true;
}
