// Accounts export: the chart of accounts of an account selection as tab-separated text, one
// line per ledger (account and department), with chosen columns, balance and budget columns
// for a run of periods, and the control lines that Import Accounts reads back.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/types.h"

class CSelection;
class CTextFile;

// Column bits of AccountsExportSettings::columns.
constexpr std::uint32_t kAccountsHeader = 0x1;
constexpr std::uint32_t kAccountsBalances = 0x80;
constexpr std::uint32_t kAccountsBudgets = 0x100;
constexpr std::uint32_t kAccountsControlLines = 0x4000;

struct AccountsExportSettings {
  CTextFile* file = nullptr;        // null: ask for one
  std::uint32_t columns = 0;
  std::int16_t firstBalancePeriod = 0;
  std::int16_t balancePeriodCount = 0;
  std::int16_t firstBudgetPeriod = 0;
  std::int16_t budgetPeriodCount = 0;
  CSelection* selection = nullptr;  // the accounts to export
};

// 0 on success, -128 when the file dialog is cancelled, else the first file error.
OSErr ExportAccounts(const AccountsExportSettings& settings);

// Writes the control line ">letter TAB code" (CR LF) when an account with the code exists;
// the write's result, or 0 when nothing was written.
OSErr WriteControlAccountLine(CTextFile& file, char letter, const std::string& code);
