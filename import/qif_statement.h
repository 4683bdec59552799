// The QIF bank statement reader: the statement transactions of a Quicken Interchange Format
// file as statement lines, each a receipt ("CR") for an amount above 0 or a payment ("CP")
// with the amount's magnitude. Nothing is written to the document: the statement is coded
// and accepted afterwards (statement_accept.h).
//
// Records are read in the sections "!Type:Bank", "!Type:Ccard", "!Type:Cash", "!Type:Invst"
// and "!Type:Oth" (letter case ignored); other "!Type:" sections and what comes before the
// first section are skipped. A record ends at "^" (a last record without it is dropped) and
// gives a line only when it had a "T" amount. Fields: D date, T amount, N reference (its
// last 11 bytes), P payee, M memo (descriptions at most 255 bytes); other letters are
// ignored. A line of 60000 bytes or more stops the reading there, keeping what came before.
#pragma once

#include <string_view>
#include <vector>

#include "script/builtins/accounting_action_builtins.h"

struct QIFStatementOptions {
  bool dayFirst = false;          // dates read as day/month/year; else the general date parser
  bool swapPayeeAndMemo = false;  // P fills the description and M the to/from
};

std::vector<StatementLine> ReadQIFStatement(std::string_view text, const QIFStatementOptions& options);

// The amount text made readable by the number parser of the locale: a "." third from the
// end becomes the decimal separator, and a "," where each group of three digits before it
// ends the grouping character, so "1,234.56" and "-12,345,678.90" read the same in every
// locale.
std::string NormaliseAmountText(std::string text);
