// The accountant's export without its window: the posted transactions of a period range
// (and, with a bank chosen, only those with a line on that bank account), sorted by their
// key 3 and written as the chosen accountant package file. Reached from the shell's and
// scripts' export (format "accountant:<format>;from=..;to=..;bank=..;codes=1"). A custom
// accountant export ("W.ExSys.<format>.crep" in the Reports folders, winning over a built-in
// format of its name) writes the file itself from the same transactions, with the variables
// ExSys_From, ExSys_to (periods), ExSys_Bank (the bank code and "-", or empty) and
// ExSys_Accountant (1 with the accountant's codes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CSelection;
class CTextFile;

struct AccountantExportSettings {
  std::string format;           // a built-in accountant package format
  std::int16_t fromPeriod = 0;  // year * 100 + n; 0: no lower bound
  std::int16_t toPeriod = 0;    // 0: no upper bound
  std::string bank;             // an account code; empty: all banks
  bool useCodes = false;        // "Use Accountant's GL Codes"
};

// The formats offered: the built-in package formats, then the custom exports.
std::vector<std::string> AccountantExportFormatNames();

// Narrows the transactions to those the settings choose.
void SelectAccountantTransactions(CSelection& transactions, const AccountantExportSettings& settings);

// Narrows, sorts and writes the package into file (open for writing): 0, or an error with
// error set, after which nothing is written (a custom export that produced nothing fails).
std::int32_t RunAccountantExport(CSelection& transactions, const AccountantExportSettings& settings, CTextFile& file,
                                 std::string& error);
