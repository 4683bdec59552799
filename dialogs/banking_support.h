// What the banking windows share: the bank accounts a bank popup offers, the document's
// currencies as these windows ask about them, the rule of their date fields, and the notice
// that tables changed. Main thread, a document open.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/dates.h"

// Account Flags: bit 0 the account need not be reconciled, bit 1 a receipts holding account.
constexpr std::int16_t kAccountNoReconcile = 0x1;
constexpr std::int16_t kAccountReceiptsHolding = 0x2;

// One bank account (an account whose System is "BK") as a popup lists it.
struct BankAccountEntry {
  std::string code;
  std::string description;
  std::string currency;  // as stored: empty for the home currency
  std::string bankAccountNumber;
  std::int16_t flags = 0;
  std::int16_t printedChequeDigits = 0;
  // The popup's line: "code: description", and ": " and the balance this period when the
  // user may see balances in bank popups.
  std::string popupText;
};

// Which bank accounts a popup offers.
enum class BankFilter {
  kAll,        // every bank account
  kRealBank,   // not a receipts holding account
  kHolding,    // receipts holding accounts only
  kReconcile,  // accounts that must be reconciled
};
// The bank accounts of the filter as every bank popup offers them (dialogs/bank_menus.h):
// within the user's security level, without "~" codes and accounts whose Flags are
// negative (unless that leaves none), in code order; with currency given, only those kept
// in that currency (empty and the home code both mean the home currency).
std::vector<BankAccountEntry> BankAccountList(BankFilter filter, const std::string* currency = nullptr);
// The bank account with that code, when there is one.
bool FindBankAccount(const std::string& code, BankAccountEntry& entry);

// The title of a currency-rate button: "%#s @ %#s", the foreign currency and the rate
// (number format 9); a rate of 0 stands for the currency's rate of the period. Empty for the
// home currency.
std::string CurrencyRateButtonText(const std::string& currency, double rate, std::int16_t period);
// Two currency codes name the same currency (empty standing for the home currency).
bool SameCurrency(const std::string& a, const std::string& b);

// The date rule of the entry windows: a date after the end of the current period becomes
// that end date; a zero date, or one outside the open periods, is refused (quiet: without
// asking; otherwise the user may accept a date of a later open period as the periods' check
// asks). period receives the date's period. False when refused.
bool ValidateEntryDate(Date1904& date, std::int16_t& period, bool quiet);
// ValidateEntryDate of a typed date; when accepted, date and period take its answer.
bool AcceptEntryDate(Date1904 typed, Date1904& date, std::int16_t& period);
// The current period.
std::int16_t CurrentPeriod();

// Announces that the table changed (the lists showing it refresh).
void AnnounceTableChanged(std::int16_t table);

// The text of a money amount in the money format.
std::string MoneyText(double amount);
// A date in the short date form.
std::string ShortDateText(Date1904 date);

// Asks an alert with two or three buttons; the 1-based button chosen. A run nobody can ask
// (the headless port answers 0) takes the first, the default button.
int AskAlert(const std::string& message, const std::string& detail, const char* button1, const char* button2,
             const char* button3 = nullptr);
// Shows an alert with the standard buttons (kind 2: a warning).
void TellAlert(const std::string& message, const std::string& detail);

// Sets the alert parameters ^0, ^1 ... to the texts (the others become empty).
void SetAlertParams(const std::vector<std::string>& texts);
// The global preference "confirmBankSelection": ask before paying from a bank account.
bool ConfirmBankSelection();
// A control account's ledger (System AP, GR, AR, BK, GP or PL): not for discounts, write-offs
// or suspense postings.
bool IsControlSystem(std::uint16_t system);
// The number at the end of a reference ("CHQ000123" 123); 0 without one.
std::int64_t TrailingNumber(const std::string& text);
// The ledger of an account or account-department code ("1000" names "1000-") exists exactly
// once and is not a control account's.
bool IsPostableLedger(const std::string& code);
// The name of the account (and department) an account field names, shown beside the field
// ("" when none).
std::string AccountFieldName(const std::string& code);
