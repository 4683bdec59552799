// CTypelessLedger: a ledger of no account that adds up other ledgers (a selection of
// accounts, a category's ledgers, an account with its currency-difference ledger) so that
// enquiries and checks can treat them as one. Never written to the database.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "foundation/money.h"
#include "records/ledger.h"

// Beside the balances it keeps each period's opening amount, since ledgers of mixed types
// cannot derive a movement from two balances: the movement is balance minus opening.
class CTypelessLedger : public CLedger {
 public:
  CObject* Clone() override { return new CTypelessLedger(*this); }
  // Binds to a Ledger selection, clears the buffer as a new record and zeroes the openings.
  CRecord* AttachSelection(CSelection* bound) override;

  StringPtr GetAccountCode(StringPtr text) override { return Empty(text); }
  StringPtr GetDepartment(StringPtr text) override { return Empty(text); }
  StringPtr GetCategory(StringPtr text) override { return Empty(text); }
  StringPtr GetClassification(StringPtr text) override { return Empty(text); }
  // The period's balance; 0 before the window and (logged) after the current period.
  double RBalance(std::int16_t period) override;
  // Balance minus opening; 0 outside the window.
  double RActual(std::int16_t period) override;
  // The movement since the start of the period's financial year (the first period's own
  // movement included); 0 when that start lies before the window, the current balance for
  // a period after the current one.
  double RYearToDate(std::int16_t period) override;
  StringPtr GetConcat(StringPtr text) override { return Empty(text); }
  StringPtr GetConcatTrimmed(StringPtr text) override { return Empty(text); }
  std::uint16_t GetSystem() override { return TwoCharCode(' ', ' '); }
  double RYearEndTransfer(std::int16_t) override { return 0; }
  void Accumulate(CLedger& other) override { AddLedger(other); }

  // Adds another ledger (a real one or another typeless one): balances, openings, budgets
  // A, and the Type by the mixing rule.
  void AddLedger(CLedger& other);

  // Category2, Category3, Category4 and Currency of the account, for the extra fields 14,
  // 15, 16 and 19; other fields leave out as it was.
  void SetExtraTexts(const std::string& category2, const std::string& category3, const std::string& category4,
                     const std::string& currency);
  void GetExtraText(std::int16_t field, StringPtr out) const;

 private:
  static StringPtr Empty(StringPtr text) {
    text[0] = 0;
    return text;
  }
  double Opening(int slot) const { return MoneyToDouble(mOpening[slot]); }

  std::array<Money48, kBalanceSlots> mOpening{};
  std::array<std::string, 4> mExtra;  // 16 bytes each at most
};
