/*
 * Supports banking windows with account lists, entry dates, display texts, alerts and ledger
 * checks. BankAccountList takes codes and popup texts from BankMenuFor, then loads each account
 * through FindBankAccount and filters again on its own flags and currency. Dates pass through
 * ValidateEntryDate, which both corrects the date and finds its period.
 */
#include "dialogs/banking_support.h"

#include <cstdlib>

#include "accounting/account_types.h"
#include "accounting/currency.h"
#include "accounting/detail_lines.h"
#include "accounting/periods.h"
#include "accounting/posting_services.h"
#include "accounting/record_rewrite.h"
#include "accounting/reference_numbers.h"
#include "dialogs/bank_menus.h"
#include "documents/global.h"
#include "documents/global_preferences.h"
#include "foundation/default_date.h"
#include "foundation/num_formatter.h"
#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/field_codec.h"

namespace {

constexpr std::int16_t kChangeNotice = 0;

// BankAccountList applies this to the loaded account because the menu may be wider than the
// filter: kHolding starts from the menu of all accounts and is narrowed only here.
bool Passes(BankFilter filter, std::int16_t flags) {
  switch (filter) {
    case BankFilter::kAll:
      return true;
    case BankFilter::kRealBank:
      return (flags & kAccountReceiptsHolding) == 0;
    case BankFilter::kHolding:
      return (flags & kAccountReceiptsHolding) != 0;
    case BankFilter::kReconcile:
      return (flags & kAccountNoReconcile) == 0;
  }
  return false;
}

BankAccountEntry EntryOf(CRecord& account) {
  BankAccountEntry entry;
  entry.code = TextOf(account, AccountFields::Code);
  entry.description = TextOf(account, AccountFields::Description);
  entry.currency = TextOf(account, AccountFields::Currency);
  entry.bankAccountNumber = TextOf(account, AccountFields::BankAccountNumber);
  entry.flags = std::int16_t(RawField16(account, AccountFields::Flags));
  entry.printedChequeDigits = RawField8(account, AccountFields::PrintedChequeNumDigits);
  return entry;
}

}  // namespace

std::vector<BankAccountEntry> BankAccountList(BankFilter filter, const std::string* currency) {
  // The builder's nearest filter; the holding accounts of any currency are picked from all.
  BankMenuFilter menuFilter = BankMenuFilter::kAll;
  if (filter == BankFilter::kRealBank) menuFilter = BankMenuFilter::kActive;
  if (filter == BankFilter::kReconcile) menuFilter = BankMenuFilter::kReconcilable;
  const BankMenu menu = BankMenuFor(menuFilter);
  std::vector<BankAccountEntry> list;
  for (std::size_t i = 0; i < menu.codes.size(); ++i) {
    BankAccountEntry entry;
    if (!FindBankAccount(menu.codes[i], entry) || !Passes(filter, entry.flags)) continue;
    // A null pointer means any currency, while a pointer to an empty text means the home currency.
    if (currency && !SameCurrency(entry.currency, *currency)) continue;
    entry.popupText = i < menu.entries.size() ? menu.entries[i] : entry.code;  // a server may send fewer
    list.push_back(std::move(entry));
  }
  return list;
}

// On false, entry is left as it was. An empty code is refused without a search, and so is an
// account whose System is not "BK".
bool FindBankAccount(const std::string& code, BankAccountEntry& entry) {
  Owned<CRecord> account = code.empty() ? nullptr : FindRecordByText(kAccountTable, AccountFields::Code, code);
  if (!account || RawField16(*account, AccountFields::System) != TwoCharCode('B', 'K')) return false;
  entry = EntryOf(*account);
  return true;
}

std::string CurrencyRateButtonText(const std::string& currency, double rate, std::int16_t period) {
  if (!IsForeignCurrency(currency)) return {};
  // A rate of 0 stands for "not given" and is replaced by the rate of the period. The home
  // currency has already returned an empty text.
  if (RatesEqual(rate, 0)) {
    Str255 code = {0};
    StringToPStr(currency, code);
    rate = GetCurrencyRateForPeriod(code, period);
  }
  Str255 shown = {0};
  StartNumFormatter().FormatNumber(9, rate, shown);
  return currency + " @ " + PStrToString(shown);
}

// An empty code stands for the home currency on either side: with home "GBP", "" and "gbp" are the
// same.
bool SameCurrency(const std::string& a, const std::string& b) {
  const std::string& home = Currencies().homeCode;
  const std::string left = a.empty() ? home : a;
  const std::string right = b.empty() ? home : b;
  return left.size() == right.size() && SameCaseless(left, right);
}

std::int16_t CurrentPeriod() {
  const CPeriods* periods = CPeriods::Installed();
  return periods ? periods->Current() : 0;
}

// Date and period are both in and out. They may have changed even when the result is false, so a
// caller that must keep its old values passes copies.
bool ValidateEntryDate(Date1904& date, std::int16_t& period, bool quiet) {
  const CPeriods* periods = CPeriods::Installed();
  if (date == 0 || !periods) return false;
  const Date1904 end = periods->EndDate(periods->Current());
  // A date after the current period is pulled back to that period's last day. This has to come
  // before DateToPeriod, so that the period belongs to the corrected date.
  if (date > end) date = end;
  period = periods->DateToPeriod(date, false);
  return periods->CheckDateInOpenPeriods(date, period, quiet);
}

// Works on copies, so a refused date leaves the caller's date and period untouched.
bool AcceptEntryDate(Date1904 typed, Date1904& date, std::int16_t& period) {
  Date1904 checked = typed;
  std::int16_t checkedPeriod = period;
  if (!ValidateEntryDate(checked, checkedPeriod, false)) return false;
  date = checked;
  period = checkedPeriod;
  return true;
}

void AnnounceTableChanged(std::int16_t table) { PostingServices().NotifyTablesChanged(table, kChangeNotice); }

std::string MoneyText(double amount) {
  Str255 text = {0};
  StartNumFormatter().FormatNumber(1, amount, text);
  return PStrToString(text);
}

std::string ShortDateText(Date1904 date) {
  Str255 text = {0};
  StartNumFormatter().FormatDate(0, date, text);
  return PStrToString(text);
}

int AskAlert(const std::string& message, const std::string& detail, const char* button1, const char* button2,
             const char* button3) {
  const int answer = DoAlert(message.c_str(), detail.c_str(), 0, nullptr, button1, button2, button3, 0);
  // An answer of 0 is reported as button 1, so callers need no case for it.
  return answer == 0 ? 1 : answer;
}

void TellAlert(const std::string& message, const std::string& detail) {
  DoAlert(message.c_str(), detail.c_str(), 2, nullptr, kDefaultButtons, nullptr, nullptr, 0);
}

void SetAlertParams(const std::vector<std::string>& texts) {
  // All four parameters are set on each call: missing texts become empty, which clears those of an
  // earlier alert, and texts past the fourth are ignored.
  Str255 params[4] = {{0}, {0}, {0}, {0}};
  for (std::size_t i = 0; i < texts.size() && i < 4; ++i) StringToPStr(texts[i], params[i]);
  ParamText(params[0], params[1], params[2], params[3]);
}

bool ConfirmBankSelection() {
  const PrefKeyInfo* key = FindPrefKey(MakeFourCharCode("cbsl"));
  // The key is tested first because its offset locates the value; without the key the answer is
  // no.
  return key && gGlobal->Preferences()[key->offset] != 0;
}

bool IsControlSystem(std::uint16_t system) { return system != 0 && ControlTypeForAccountType(system) != 0; }

// "CHQ0042" gives 42. A text without trailing digits gives 0, and so does one that ends in zeros
// only, so 0 does not tell the two apart.
std::int64_t TrailingNumber(const std::string& text) {
  const std::int32_t digits = TrailingDigitCount(text);
  if (digits == 0) return 0;
  return std::atoll(text.substr(text.size() - std::size_t(digits)).c_str());
}

bool IsPostableLedger(const std::string& code) {
  std::string ledger = code;
  const std::size_t dash = ledger.find('-');
  // A ledger code always holds a dash: "BANK1" is searched as "BANK1-", while a code that already
  // has one is left alone.
  if (dash == std::string::npos) ledger += "-";
  if (ledger.empty() || ledger.find('@') != std::string::npos) return false;
  OwnedRecord record = NewRecordOnSelection(kLedgerTable);
  // Exactly one match is required; none or several count as not postable.
  if (SearchText(*record->Selection(), kSearchNew, LedgerFields::Concat, ledger) != 1 || !record->LoadAt(0))
    return false;
  // Ledgers of control accounts are refused even though they exist.
  return !IsControlSystem(RawField16(*record, LedgerFields::System));
}

std::string AccountFieldName(const std::string& code) {
  // The name starts empty, so the result is "" if the lookup writes nothing.
  Str255 key, name = {0};
  StringToPStr(code, key);
  LookupAccountDeptName(key, name, true);
  return PStrToString(name);
}
