// The built-in ("Plain") debtor statement: written line by line through the report device
// rather than from a layout file. For every debtor of a selection of names (customer type 2,
// kind not 0): a heading with the company and "Statement", the address block with the
// debtor code and the statement date, the message, the opening balance of the current aging
// cycle, the cycle's posted transactions (invoices, credits, receipts and adjustments, each
// with its receivables amount), the aging summary and closing balance, a tax note and,
// optionally, a remittance advice. Each statement starts a new page. A head office ("X.")
// totals and lists its branches; a branch whose head office is a debtor is left to it unless
// the names were highlighted in the names list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/dates.h"
#include "reports/report_device.h"

class CSelection;

struct PlainStatementRun {
  bool omitZero = false;         // leave out names whose four aging buckets are all zero
  bool omitCredit = false;       // leave out names whose balance is below -0.001
  bool includeAdvice = false;    // a remittance advice at the foot of each statement
  bool highlightedNames = false;  // the names were highlighted in the names list: branches print on their own
  Date1904 date = 0;
  std::string message;
  std::string logo;         // the company logo picture heading each statement; empty: the company name
  std::string contactLine;  // printed under the heading; empty: none
  std::int32_t destination = kReportPDF;
  std::string outputFile;  // PDF, text or spool file
  std::string* text = nullptr;  // kReportTextInMemory: receives the text
  std::string spoolPath;        // out, kReportPreview: the spool document left for the preview
  // kReportPreview: each statement's pages are marked for an e-mail of their own, to the
  // name's address ("mailto:") with its code ("namecode:").
  bool perRecipient = false;
};

// The six address lines of a statement: each taken from the front of the remaining text, up
// to a carriage return within its first 59 bytes, else its first 59 bytes (a longer line
// goes on on the next). Text beyond the sixth line is dropped.
std::vector<std::string> StatementAddressLines(const std::string& address);

// Prints the statements of the names. False with error saying why (no privilege to use
// unsigned forms and reports, the output could not be opened, or it was cancelled); true
// also when no name qualified (nothing is written then). count: the statements printed.
bool PrintPlainStatements(CSelection& names, PlainStatementRun& run, std::string& error,
                          std::int32_t* count = nullptr);
