// The checks a transaction's detail lines must pass before the transaction window writes
// them, as plain functions over the lines so that each rule is testable without a window:
// job codes required by an account, serial and batch numbers and expiry dates of tracked
// items, foreign-currency and bank accounts on lines, product codes on item lines, and the
// accounts that cash transactions and general journals may not use. Each answers the
// first fault it finds (the lines are examined from the last to the first, as the user
// reads the refusal on the line nearest the bottom first), or no fault.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CDetail;

// What the checks need to know of an account, looked up by its code (without department).
struct AccountFacts {
  bool found = false;
  std::uint16_t system = 0;  // two-letter system type: "BK", "AR", "AP" ...
  std::uint16_t flags = 0;   // 0x4 a job code is required; 0x2 a receipts-for-banking account
  std::string currency;      // empty: the base currency
};
using AccountLookup = std::function<AccountFacts(const std::string& code)>;

// The first fault found: the line (from 0, -1 for the transaction as a whole), the detail
// field whose cell the window activates, and either a built-in message number (with ^0 in
// param) or an alert text with its detail.
struct LineFault {
  std::int32_t row = -1;
  std::int16_t field = 0;
  int message = 0;
  std::string param, text, detail;
  bool found = false;
  explicit operator bool() const { return found; }
};

// How a line's item is tracked (bits of its MoreFlags, set as its item is entered), and
// bits of its Flags: its batches need an expiry date, it may inherit the first line's job.
constexpr std::uint16_t kSerialLine = 0x1, kBatchLine = 0x2;
constexpr std::uint16_t kExpiryLine = 0x4, kInheritsJobLine = 0x10;

// The account part of a line's account: the text before the first "-" found within its
// first eight characters; empty when there is none.
std::string LineAccountPart(const std::string& account);

// Job codes: a line on an account that requires one and has none takes the first line's job
// code when its flags allow it (0x10), else it is the fault (message 127, ^0 the account).
LineFault CheckJobCodes(const std::vector<CDetail*>& lines, const AccountLookup& accounts);

// Serial and batch numbers of tracked items: a number missing on a line that moves stock,
// a serial number not listed singly (its quantities over the lines must sum to 1, -1 or 0),
// an expiry date missing on a batch that needs one.
LineFault CheckSerialNumbers(const std::vector<CDetail*>& lines);

// Foreign-currency accounts on lines (refused unless overridden), and for a transaction in
// another currency, bank accounts on lines.
LineFault CheckLineCurrencies(const std::vector<CDetail*>& lines, const AccountLookup& accounts,
                              bool foreignTransaction, bool overridden);

// Whether any line names an item.
bool HasItemLines(const std::vector<CDetail*>& lines);
// Item lines must all name an item: the first line without one that names an account
// (message 123).
LineFault CheckItemLines(const std::vector<CDetail*>& lines);
// Turns item lines into account lines: the item, its prices and unit, and flags 0x22 go.
void RemoveItemData(const std::vector<CDetail*>& lines);

// Cash transactions (receipts and payments): no line on the transaction's own bank account
// (187), on a debtor or creditor control account (68), nor on a bank account when the money
// goes into a receipts-for-banking account. specialUses counts the lines on the document's
// special accounts.
LineFault CheckCashLines(const std::vector<CDetail*>& lines, const AccountLookup& accounts,
                         const std::string& bankCode, bool bankIsHolding, const std::vector<std::string>& specialCodes,
                         int* specialUses);

// General journals: no line on a debtor or creditor control account (60) unless overridden.
LineFault CheckGeneralJournalLines(const std::vector<CDetail*>& lines, const AccountLookup& accounts,
                                   bool overridden);
