// Account popups of banking and sales windows: the bank accounts that pass a filter, with
// their balances when the user may see them, and the receivables or payables control
// accounts of a currency. The filters' "currency to locate" and "one bank" are set by the
// caller before it asks for those lists; each build remembers the popup entry of the last
// account in the currency to locate. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CPopup;
class CRecord;

enum class BankMenuFilter {
  kNone,                // bank accounts in the local currency
  kUnbankedLocal,       // unbanked (flag 0x0002) in the local currency
  kActiveLocal,         // not unbanked, local currency
  kActive,              // not unbanked, any currency
  kAll,                 // every bank account
  kReconcilable,        // flag 0x0001 clear
  kSameCurrency,        // the currency to locate (case ignored; both empty are equal)
  kOneBank,             // the one bank code
  kSameCurrencyReal,    // the currency to locate, not unbanked
};

void SetBankLocateCurrency(const std::string& currency);
void SetSingleBankCode(const std::string& code);
// The 1-based popup entry of the last account listed in the currency to locate; 0 none.
std::int16_t BankLocatedItem();

// Whether the filter takes the account record.
bool BankFilterAccepts(BankMenuFilter filter, CRecord& account);
// The entry of an account: code ": " description, and ": " and the balance this period
// (after the currency code and a space for a foreign account) when balances may be shown.
std::string BankMenuEntry(CRecord& account, bool withBalance);
// Whether the bank popups show balances: no document, no named users, the privilege
// "See Balances In Bank Popup" (69) or all privileges.
bool BankBalancesShown();

// On a server document the server makes the menu: one request for each set of filter,
// balances shown, currency to locate and single bank, kept for the rest of the run.
// The codes and entries of the bank accounts (System "BK", within the user's security
// level, Flags not negative, code not "~..." but for the one-bank filter) that the filter
// takes, in code order; when none do, the search again without the Flags and "~" rules.
struct BankMenu {
  std::vector<std::string> codes, entries;
  std::int16_t located = 0;
};
BankMenu BankMenuFor(BankMenuFilter filter);
// Fills the popup with BankMenuFor's entries and selects the document's bank account
// (the first entry when it is not there); the codes in entry order.
std::vector<std::string> MakeBankMenuList(CPopup& popup, BankMenuFilter filter);

// The codes, ";"-joined in code order, of the accounts with the System code ("AR" or "AP"),
// not "~..." and Flags not negative (when none, all with the System code), in currency.
std::string MakeARAPAccountList(const std::string& currency, const std::string& systemCode);
// Appends the receivables and payables lists of the currency to their popups (on a server
// document, as the server makes them).
void FillARAPPopups(const std::string& currency, CPopup& receivables, CPopup& payables);
