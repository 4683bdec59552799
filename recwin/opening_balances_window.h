// COpeningBalForm: the Bank Balances window (FORM 26934 "F_BKOPENING"), the last step of
// making a new document. It lists up to five local bank accounts of the chart; the user
// renames them, drops those not needed and types their opening balances (O/D: overdrawn).
// OK renames and deletes the accounts, records each balance as the first reconciliation of
// its account, and writes and posts one journal "Opening Bank Balances" in the first open
// period that sets the balances against the chart's SETUP account. Skip changes nothing.
// Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/framework/form.h"

constexpr std::int16_t kOpeningBalancesForm = 26934;
constexpr int kOpeningBalanceRows = 5;

// One row as the user left it.
struct OpeningBalanceRow {
  std::string code, name;
  bool use = true, overdrawn = false;
  double balance = 0;
};

// A journal line: a debit when the amount is positive, else a credit.
struct OpeningBalanceLine {
  std::string account, description;
  double amount = 0;
};

// The journal's lines for the rows (the used ones with a balance), then the balancing line
// to the setup account; empty when no row has a balance.
std::vector<OpeningBalanceLine> OpeningBalanceLines(const std::vector<OpeningBalanceRow>& rows,
                                                    const std::string& setupAccount);

// The local bank accounts the window offers, by code (not the receipts-for-banking holding
// account), at most five.
std::vector<std::string> OpeningBankAccounts();
// The first account whose code begins with "SETUP" ("" when none).
std::string SetupAccountCode();

class COpeningBalForm : public CForm {
 public:
  void Setup(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void After() override;

  // The rows as the items show them.
  std::vector<OpeningBalanceRow> Rows();
  // The journal written (its SequenceNumber; 0 none).
  std::int32_t journal = 0;

 private:
  void EnableRow(int row);
  int mFilled = 0;
};

// Runs the window modally on the open document when its chart has a SETUP account, with ^0
// the end date of the opening-balance period; false when it did not run or was skipped.
bool RunOpeningBankBalances();
