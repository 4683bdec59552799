/*
 * Examines a transaction's detail lines and answers one LineFault, whose default value means that
 * the lines pass. The account checks cut each line's account down with LineAccountPart, skip the
 * line when nothing is left, and ask the caller's lookup about the rest. No state is kept between
 * calls, but two functions change the lines they are given: CheckJobCodes fills in inherited job
 * codes and RemoveItemData strips the item. Neither writes the record, so that is left to the
 * caller.
 */
#include "books/save_checks.h"

#include <cmath>
#include <map>
#include <utility>

#include "accounting/detail_lines.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"

namespace {

// Quantities are doubles and get summed, so comparisons with 0, 1 and -1 allow this much rounding.
constexpr double kQuantityTolerance = 0.0001;

std::string Text(CDetail& line, std::int16_t field) { return TextOf(line, field); }
std::uint16_t Flags(CDetail& line) { return RawField16(line, DetailFields::Flags); }
// The tracking bits live in MoreFlags. Flags gives the same low values other meanings, so testing
// kSerialLine against Flags would pick out the wrong lines.
std::uint16_t Tracking(CDetail& line) { return RawField16(line, DetailFields::MoreFlags) & (kSerialLine | kBatchLine); }
double Quantity(CDetail& line) { return line.GetNumber(DetailFields::StockQty); }

LineFault Fault(std::int32_t row, std::int16_t field, int message, std::string param = {}) {
  LineFault fault;
  fault.row = row;
  fault.field = field;
  fault.message = message;
  fault.param = std::move(param);
  fault.found = true;
  return fault;
}

LineFault TextFault(std::int32_t row, std::int16_t field, std::string text, std::string detail = {}) {
  // Message 0 marks a fault told by its text instead of by a built-in number.
  LineFault fault = Fault(row, field, 0);
  fault.text = std::move(text);
  fault.detail = std::move(detail);
  return fault;
}

// Packs two letters with the first in the high byte: "AR" is 0x41 and 0x52, giving 0x4152.
std::uint16_t System(const char* letters) { return std::uint16_t((letters[0] << 8) | letters[1]); }
bool SameCode(const std::string& a, const std::string& b) { return SameCaseless(a, b); }
bool IsControl(const AccountFacts& facts) { return facts.system == System("AR") || facts.system == System("AP"); }

}  // namespace

std::string LineAccountPart(const std::string& account) {
  const std::size_t dash = account.find('-');
  // The dash may stand at index 1 to 7. "1234567-X" has it at 7 and gives "1234567"; "12345678-X"
  // has it at 8 and gives an empty text, as does "4000" with no dash.
  if (dash == std::string::npos || dash == 0 || dash > 7) return {};
  return account.substr(0, dash);
}

LineFault CheckJobCodes(const std::vector<CDetail*>& lines, const AccountLookup& accounts) {
  // Testing the index before the decrement lets the unsigned count reach row 0 and stop, and an
  // empty list runs no step.
  for (std::size_t i = lines.size(); i-- > 0;) {
    CDetail& line = *lines[i];
    const std::string account = LineAccountPart(Text(line, DetailFields::Account));
    if (account.empty() || !Text(line, DetailFields::JobCode).empty()) continue;
    const AccountFacts facts = accounts(account);
    if (!facts.found || !(facts.flags & 0x4)) continue;
    if (Flags(line) & kInheritsJobLine) {
      // The code is copied during the walk from the bottom up, so lines below a refused one keep
      // what they have just inherited.
      SetTextField(line, DetailFields::JobCode, Text(*lines.front(), DetailFields::JobCode).substr(0, 9));
      continue;
    }
    return Fault(std::int32_t(i), DetailFields::JobCode, 127, account);
  }
  return {};
}

LineFault CheckSerialNumbers(const std::vector<CDetail*>& lines) {
  std::map<std::pair<std::string, std::string>, double> serialSums;
  // The sums must be complete before the second pass, because a line is judged by the total of its
  // item and serial number over the whole transaction. Two lines of 1 total 2 and are refused; a
  // sale of 1 and a return of -1 total 0 and pass.
  for (CDetail* line : lines)
    if (Tracking(*line) & kSerialLine)
      serialSums[{Text(*line, DetailFields::StockCode), Text(*line, DetailFields::SerialNumber)}] += Quantity(*line);
  for (std::size_t i = lines.size(); i-- > 0;) {
    CDetail& line = *lines[i];
    const std::uint16_t flags = Flags(line), tracking = Tracking(line);
    const bool moves = std::fabs(Quantity(line)) > kQuantityTolerance;
    const std::string serial = Text(line, DetailFields::SerialNumber);
    if (tracking && serial.empty() && moves)
      return TextFault(std::int32_t(i), DetailFields::SerialNumber, "Item requires a serial/batch number");
    if (tracking & kSerialLine) {
      const double sum = serialSums[{Text(line, DetailFields::StockCode), serial}];
      if (std::fabs(sum - 1) > kQuantityTolerance && std::fabs(sum + 1) > kQuantityTolerance &&
          std::fabs(sum) > kQuantityTolerance)
        return TextFault(std::int32_t(i), DetailFields::SerialNumber,
                         "Items must be listed singly on separate lines with unique serial numbers");
    }
    // Looks at Flags and not at the tracking bits, so it applies with or without them. A raw date
    // of 0 counts as no date.
    if ((flags & kExpiryLine) && RawField32(line, DetailFields::Date) == 0 && moves)
      return TextFault(std::int32_t(i), DetailFields::Date, "Item requires an expiry date");
  }
  return {};
}

LineFault CheckLineCurrencies(const std::vector<CDetail*>& lines, const AccountLookup& accounts,
                              bool foreignTransaction, bool overridden) {
  for (std::size_t i = lines.size(); i-- > 0;) {
    const std::string account = LineAccountPart(Text(*lines[i], DetailFields::Account));
    if (account.empty()) continue;
    const AccountFacts facts = accounts(account);
    if (!facts.found) continue;
    // The override lifts this refusal but not the next: a bank account in a foreign transaction is
    // refused either way.
    if (!facts.currency.empty() && !overridden)
      return TextFault(std::int32_t(i), DetailFields::Account, "Only base currency accounts are allowed");
    if (foreignTransaction && facts.system == System("BK"))
      return TextFault(std::int32_t(i), DetailFields::Account, "Manual bank transfers between currencies not allowed",
                       "Use Funds Transfer command to transfer between bank accounts");
  }
  return {};
}

bool HasItemLines(const std::vector<CDetail*>& lines) {
  for (CDetail* line : lines)
    if (!Text(*line, DetailFields::StockCode).empty()) return true;
  return false;
}

LineFault CheckItemLines(const std::vector<CDetail*>& lines) {
  // Runs from the top, unlike the checks that walk upwards, so the topmost fault is reported.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    CDetail& line = *lines[i];
    if (!Text(line, DetailFields::StockCode).empty()) continue;
    std::string account = Text(line, DetailFields::Account);
    // A field holding just "-" names no account once the dash is dropped, so such a line passes.
    if (!account.empty() && account.back() == '-') account.pop_back();
    if (!account.empty()) return Fault(std::int32_t(i), DetailFields::StockCode, 123);
  }
  return {};
}

void RemoveItemData(const std::vector<CDetail*>& lines) {
  for (CDetail* line : lines) {
    // Clears bits 0x2 and 0x20 and keeps the rest: 0x23 becomes 0x1.
    SetField16(*line, DetailFields::Flags, Flags(*line) & ~0x22);
    SetTextField(*line, DetailFields::StockCode, "");
    SetDoubleField(*line, DetailFields::CostPrice, 0);
    SetDoubleField(*line, DetailFields::UnitPrice, 0);
    SetTextField(*line, DetailFields::SaleUnit, "");
  }
}

LineFault CheckCashLines(const std::vector<CDetail*>& lines, const AccountLookup& accounts,
                         const std::string& bankCode, bool bankIsHolding, const std::vector<std::string>& specialCodes,
                         int* specialUses) {
  for (std::size_t i = lines.size(); i-- > 0;) {
    const std::string account = LineAccountPart(Text(*lines[i], DetailFields::Account));
    if (account.empty()) continue;
    // The count adds to the value passed in, so the caller sets its start. It comes before the
    // refusals, so a refused line is counted while the lines above it are not.
    for (const std::string& special : specialCodes)
      if (!special.empty() && SameCode(account, special) && specialUses) ++*specialUses;
    if (!bankCode.empty() && SameCode(account, bankCode))
      return Fault(std::int32_t(i), DetailFields::Account, 187);
    const AccountFacts facts = accounts(account);
    if (!facts.found) continue;
    if (IsControl(facts)) return Fault(std::int32_t(i), DetailFields::Account, 68);
    if (bankIsHolding && facts.system == System("BK"))
      return TextFault(std::int32_t(i), DetailFields::Account,
                       "You can't receipt funds into a Receipts-for-Banking holding account that come from another "
                       "bank account",
                       "Use the Funds Transfer command to transfer funds between bank accounts");
  }
  return {};
}

LineFault CheckGeneralJournalLines(const std::vector<CDetail*>& lines, const AccountLookup& accounts,
                                   bool overridden) {
  if (overridden) return {};
  for (std::size_t i = lines.size(); i-- > 0;) {
    const std::string account = LineAccountPart(Text(*lines[i], DetailFields::Account));
    if (account.empty()) continue;
    // Found is not tested. Default facts for an unknown code have system 0, which is neither
    // control type, so the line passes.
    if (IsControl(accounts(account))) return Fault(std::int32_t(i), DetailFields::Account, 60);
  }
  return {};
}
