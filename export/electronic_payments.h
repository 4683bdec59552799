// The electronic payments driver: turns a selection of payment transactions into a bank
// payment file of a built-in format or of a custom report format ("<country letter>.Bank.
// <format>.crep" in the Reports folders, which wins over a built-in of its name), then marks the payments as sent. The payees' bank
// account numbers are checked first (one that fails refuses the whole export with the
// supplier's code and the expected form, and no file is written); the file is written whole
// and closed before any payment is marked. Reached from the shell's and scripts' export
// (format "bank:<format name>") and from the creditor payment run. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/dates.h"

class CSelection;

struct ElectronicPaymentRequest {
  CSelection* payments = nullptr;  // of the Transaction table, in the order written
  std::string format;              // a name of BankFormatNames()
  std::string bankCode;            // the payments' bank account (empty: the first payment's Contra)
  std::string batch;               // written into each payment's Analysis (at most 9 bytes)
  Date1904 date = 0;               // payment date (0: today)
  std::string ourName;             // empty: the saved name for bank files, or the company name
  std::string ourAccount;          // empty: the bank account's BankAccountNumber
  std::string userId;              // empty: the saved user identification number
  bool fromPaymentRun = false;     // the run wrote the payments: no Analysis, no log of changes
  // With no path given: asks for the file once its bytes are made, offering the name the
  // format suggests; an empty answer cancels (nothing written or marked, error empty).
  std::function<std::string(const std::string& suggested)> askPath;
};

struct ElectronicPaymentResult {
  std::string fileName;  // the name the format suggests ("FASTNET.CSV" ...)
  std::string text;      // the file's bytes
  std::int32_t unmarked = 0;  // payments another user held (their batch not set)
};

// The formats offered for the document's country: the custom report formats, then the
// built-in ones in table order.
std::vector<std::string> BankFormatNames();

// Checks, writes the file (path empty: nothing written, the bytes are in result.text) and
// marks the payments. False with error set when refused: no format for the country or of
// that name, a custom report that failed or produced nothing, an invalid payee account number (message 198), a total too large for the
// format's fields, the format's own refusal, or a file that could not be written whole.
bool ExportElectronicPayments(const ElectronicPaymentRequest& request, const std::string& path,
                              ElectronicPaymentResult& result, std::string& error);
