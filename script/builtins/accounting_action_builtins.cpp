/*
 * Runs the script calls that post exchange rates, record stocktake counts, transfer funds, add
 * statement lines, and split or merge order lines. A call checks its arguments and copies them
 * into locals first, then hands the work to the accounting, record or window code, so a refused
 * call stops before anything is posted. Statement lines and order lines go through two pointers
 * that must be set by their Set functions beforehand; while a pointer is null, its calls do no
 * work. The stocktake call logs its own refusals, where the others mostly report a script error.
 */
#include "script/builtins/accounting_action_builtins.h"

#include <cmath>

#include "accounting/currency.h"
#include "accounting/exchange_rate_journal.h"
#include "accounting/funds_transfer.h"
#include "accounting/periods.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/startup_code.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/privileges.h"
#include "records/product.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/builtins/book_builtin_args.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/date_builtins.h"
#include "script/builtins/script_windows.h"
#include "script/global_value_source.h"
#include "script/parser.h"
#include "script/record_evaluation.h"
#include "script/script_value.h"

namespace {

constexpr ScriptErrorCode kErrObjectNotFound = 42;
// The document globals' boolean "StocktakeModeActive".
constexpr int kStocktakeModeFlag = 159;

// Limits are in bytes of UTF-8, not characters. A code of 31 ASCII letters followed by a two-byte
// letter would need 33 bytes, so it is cut to 31. Both limits fit a Str255, which holds at most
// 255 bytes after its length byte.
constexpr std::size_t kCodeBytes = 32;
constexpr std::size_t kLongTextBytes = 255;
constexpr double kLeastRate = 0.0001;
constexpr double kGreatestRate = 10000;
constexpr double kLeastTransfer = 0.009;

StatementLineReceiver gStatementLineReceiver = nullptr;
// Puts the pointer back to null when process state is reset, so no call reaches a receiver left
// from before; it must then be registered again.
const ProcessStateReset kResetStatementLineReceiver([] { gStatementLineReceiver = nullptr; });
MOrderLineWindows* gOrderLineWindows = nullptr;
const ProcessStateReset kResetOrderLineWindows([] { gOrderLineWindows = nullptr; });

// The open transaction window that argument 0 names, else 42.
CForm* TransactionWindowArgument(CParser* parser, ParameterArray* args) {
  const ScriptValue& reference = *(*args)[0];
  CForm* window =
      reference.kind == kValueHandle ? ScriptWindows().FindWindowForHandle(reference.payload.scriptHandle) : nullptr;
  // The null test on gOrderLineWindows also serves the callers: a non-null result proves the
  // pointer is set, so they use it without testing again.
  if (window && gOrderLineWindows && gOrderLineWindows->IsTransactionWindow(*window)) return window;
  ReportError(parser, kErrObjectNotFound);
  return nullptr;
}

// With no periods installed this is false, so the caller reports an invalid period. The validity
// test stands first, so the later questions are put only for a period that exists.
bool IsUsablePeriod(std::int16_t period) {
  const CPeriods* periods = CPeriods::Installed();
  return periods && periods->IsValidPeriod(period) && periods->IsPeriodInUse(period) &&
         !periods->IsLockedPeriod(period) && periods->IsOpenPeriod(period);
}

// After the end of the last closed period, not after the end of the current one.
bool IsDateInOpenPeriods(Date1904 date) {
  const CPeriods* periods = CPeriods::Installed();
  if (!periods) return false;
  // The period before the first open one is the last closed one. If periods were calendar months,
  // with March the first open and May the current one, dates from 1 March to 31 May would pass,
  // and the last day of February would not.
  const Date1904 lastClosedEnd = periods->EndDate(periods->AddPeriods(periods->FirstOpenPeriod(), -1));
  return date > lastClosedEnd && date <= periods->EndDate(periods->Current());
}

// A text argument cut to max bytes on a character boundary.
bool CutTextArgument(CParser* parser, ParameterArray* args, std::int32_t index, std::size_t max, std::string& out) {
  if (!TextArgument(parser, args, index, out)) return false;
  out = CutUTF8(out, max);
  return true;
}

// The period argument: truncated, taken as a 16-bit period number.
bool PeriodArgument(CParser* parser, ParameterArray* args, std::int32_t index, std::int16_t& out) {
  std::int32_t whole = 0;
  if (!TruncatedArgument(parser, args, index, whole)) return false;
  out = static_cast<std::int16_t>(whole);
  return true;
}

// Error 28 for an unusable period, then 22 for an unusable date.
bool CheckPeriodAndDate(CParser* parser, std::int16_t period, Date1904 date) {
  if (!IsUsablePeriod(period)) {
    ReportError(parser, kErrInvalidPeriod);
    return false;
  }
  if (!IsDateInOpenPeriods(date)) {
    ReportError(parser, kErrDateRange);
    return false;
  }
  return true;
}

bool StocktakeModeActive() { return GlobalValueSource().DocumentFlag(kStocktakeModeFlag) != 0; }

// The one product whose code is code, selected in product's selection.
bool SelectProduct(CRecord& product, const std::string& code) {
  Str255 key;
  StringToPStr(code, key);
  CSelection* selection = product.Selection();
  // The search takes the key as an address, so key must live until Search returns. A count other
  // than one fails, which refuses duplicates as well as an unknown code. Even then the product's
  // selection has been replaced by the search.
  if (selection->Search(kSearchNew, ProductFields::Code, kRelationEqual, std::intptr_t(key)) != noErr ||
      selection->Count() != 1) {
    return false;
  }
  selection->GoToFirst();
  return true;
}

}  // namespace

void IntrinsicSetExchangeRate(CParser* parser, ParameterArray* args, ScriptValue*) {
  // The privilege comes first: a user without it learns nothing of the arguments.
  if (!RecordPrivilegeCheck(kEditCurrenciesPrivilege, false)) return ReportError(parser, kErrPrivilege);
  if (!CheckExactCount(parser, args, 4)) return;
  std::string currency;
  Date1904 date = 0;
  std::int16_t period = 0;
  double rate = 0;
  if (!CutTextArgument(parser, args, 0, kCodeBytes, currency) || !DateKindArgument(parser, args, 1, kErrDateRequired, date) ||
      !PeriodArgument(parser, args, 2, period) || !NumberArgument(parser, args, 3, rate)) {
    return;
  }
  if (!CheckPeriodAndDate(parser, period, date)) return;
  Str255 code;
  StringToPStr(currency, code);
  if (!CurrencyExists(code)) return ReportError(parser, kErrUnknownCurrency);
  // Written as a negated range so that a NaN, which fails every comparison, is refused too. Both
  // limits are themselves allowed.
  if (!(rate >= kLeastRate && rate <= kGreatestRate)) return ReportError(parser, kErrNumberRange);
  ExchangeRateJournal(currency, date, period, rate);
}

void IntrinsicSetStocktakeForLocation(CParser* parser, ParameterArray* args, ScriptValue* result) {
  // Set before any check, so each early return below leaves the script a 0 rather than an unset
  // result.
  result->SetNumber(0);
  if (!RequireDocumentAccess(parser)) return;
  if (!StocktakeModeActive()) {
    LogMessage("[ERROR] SetStocktakeForLocation: stocktake not active");
    return;
  }
  if (!CheckArgumentCount(parser, args, 2, 4)) return;
  std::string code, location, batch;
  double count = 0;
  if (!CutTextArgument(parser, args, 0, kCodeBytes, code) || !NumberArgument(parser, args, 1, count)) return;
  // Location and batch are optional. One that is left out stays an empty string and is passed on
  // as an empty Pascal string.
  if (args->Count() > 2 && !CutTextArgument(parser, args, 2, kCodeBytes, location)) return;
  if (args->Count() > 3 && !CutTextArgument(parser, args, 3, kCodeBytes, batch)) return;

  OwnedRecord record = NewRecordOnSelection(kProductTable);
  if (!SelectProduct(*record, code)) {
    LogMessage("[ERROR] SetStocktakeForLocation: product %s not found", code.c_str());
    return;
  }
  // The cast holds because the record was made for kProductTable; change the two together.
  auto& product = static_cast<CProduct&>(*record);
  StLockedRecord lock(product);  // ended without writing should anything throw
  // Read after the lock is taken, so the test and the write below fall under the same lock.
  if ((RawValue<std::uint32_t>(product, ProductFields::Flags) & kProductStocked) == 0) {
    LogMessage("[ERROR] SetStocktakeForLocation: product %s not inventoried", code.c_str());
    product.Unlock();
    return;
  }
  Str255 where, identifier;
  StringToPStr(location, where);
  StringToPStr(batch, identifier);
  const bool recorded = product.SetStocktakeQuantity(count, where, identifier);
  product.Unlock();
  result->SetNumber(recorded ? 1 : 0);
}

void IntrinsicTransferFunds(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!RequireDocumentAccess(parser)) return;
  if (!RecordPrivilegeCheck(kBankingPrivilege, false)) return ReportError(parser, kErrPrivilege);
  if (!CheckArgumentCount(parser, args, 8, 9)) return;
  FundsTransfer transfer;
  // Arguments are read left to right and the chain stops at the first failure, so a script gets
  // the error of the first bad argument. The ninth is left until the currencies are known.
  if (!CutTextArgument(parser, args, 0, kCodeBytes, transfer.from) ||
      !CutTextArgument(parser, args, 1, kCodeBytes, transfer.to) ||
      !DateKindArgument(parser, args, 2, kErrDateRequired, transfer.date) ||
      !PeriodArgument(parser, args, 3, transfer.period) ||
      !CutTextArgument(parser, args, 4, kCodeBytes, transfer.reference) ||
      !CutTextArgument(parser, args, 5, kCodeBytes, transfer.analysis) ||
      !CutTextArgument(parser, args, 6, kLongTextBytes, transfer.description) ||
      !NumberArgument(parser, args, 7, transfer.amount)) {
    return;
  }
  if (!CheckPeriodAndDate(parser, transfer.period, transfer.date)) return;
  const TransferAccount from = ReadTransferAccount(transfer.from);
  const TransferAccount to = ReadTransferAccount(transfer.to);
  // One error covers both an account that was not found and one that is not a bank account, on
  // either side.
  if (!from.found || !to.found || !from.bank || !to.bank) return ReportError(parser, kErrBadSearch);
  // Between different currencies the amount received can't be derived from the amount sent, so the
  // ninth argument becomes compulsory. With equal currencies 100 sent is 100 received, and a ninth
  // argument is not read.
  if (from.currency != to.currency) {
    if (!CheckExactCount(parser, args, 9) || !NumberArgument(parser, args, 8, transfer.received)) return;
  } else {
    transfer.received = transfer.amount;
  }
  // The limit lies just under 0.01, so 0.01 passes while 0.008, zero and negative amounts fail.
  // The negated form refuses a NaN as well.
  if (!(transfer.amount >= kLeastTransfer) || !(transfer.received >= kLeastTransfer)) {
    return ReportError(parser, kErrNumberRange);
  }
  result->SetNumber(FundsTransferPayment(transfer));
}

BV_STARTUP_CODE void SetStatementLineReceiver(StatementLineReceiver receiver) { gStatementLineReceiver = receiver; }

void IntrinsicAddStatementTransaction(CParser* parser, ParameterArray* args, ScriptValue* result) {
  // Tested before the arguments are looked at, so an evaluation that must not change anything ends
  // here.
  if (gNoSideEffects) return ReportError(parser, kErrNotNow);
  if (!CheckArgumentCount(parser, args, 5)) return;
  std::string reference, toFrom, description;
  if (!CutTextArgument(parser, args, 0, kCodeBytes, reference) ||
      !CutTextArgument(parser, args, 2, kLongTextBytes, toFrom) ||
      !CutTextArgument(parser, args, 3, kLongTextBytes, description)) {
    return;
  }
  // Date and amount are read without conversion or error: a value that is not a date becomes
  // today, and one that is not a number becomes 0. The text arguments, by contrast, end the call
  // when they fail.
  const ScriptValue& date = *(*args)[1];
  const ScriptValue& amount = *(*args)[4];
  // The optional sixth argument counts as true only when it is a nonzero number; another kind of
  // value gives false.
  const bool first = args->Count() > 5 && (*args)[5]->kind == kValueNumber && (*args)[5]->payload.number != 0;
  // Without a receiver the result is 0, the same as when the receiver declines the line.
  const bool taken =
      gStatementLineReceiver &&
      gStatementLineReceiver(reference, date.kind == kValueDate ? date.payload.date : DateToday(), toFrom, description,
                             amount.kind == kValueNumber ? amount.payload.number : 0, first);
  result->SetNumber(taken ? 1 : 0);
}

BV_STARTUP_CODE void SetOrderLineWindows(MOrderLineWindows* windows) { gOrderLineWindows = windows; }

void IntrinsicSplitOrderLine(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 3)) return;
  CForm* window = TransactionWindowArgument(parser, args);
  std::int32_t line = 0;
  double quantity = 0;
  // The window is tested first, so a bad handle is reported once and the remaining arguments are
  // not converted.
  if (!window || !TruncatedArgument(parser, args, 1, line) || !NumberArgument(parser, args, 2, quantity)) return;
  result->SetNumber(gOrderLineWindows->SplitOrderLine(*window, line, quantity));
}

void IntrinsicMergeOrderLines(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 2)) return;
  CForm* window = TransactionWindowArgument(parser, args);
  std::int32_t line = 0;
  if (!window || !TruncatedArgument(parser, args, 1, line)) return;
  // The script gets whatever the window code returns, converted to a number; the line number is
  // not range-checked here.
  result->SetNumber(gOrderLineWindows->MergeOrderLines(*window, line));
}
