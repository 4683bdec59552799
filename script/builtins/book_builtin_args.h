// What the built-ins that read the books share (sums, balances, Find, Lookup): their error
// codes, "Table.Field" texts (the table named before the first "." and the field name or
// expression after it), the document-access rule, and the flags they read from the report
// writer and the record lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "script/error_codes.h"

class CParser;
class CSelection;

constexpr ScriptErrorCode kErrBadSearch = 21;            // "Bad search"
constexpr ScriptErrorCode kErrNotInCashMode = 25;        // "Not available in cash mode"
constexpr ScriptErrorCode kErrUnknownCurrency = 27;      // "unknown currency code"
constexpr ScriptErrorCode kErrInvalidPeriod = 28;
constexpr ScriptErrorCode kErrUnknownFile = 29;          // "unknown file"
constexpr ScriptErrorCode kErrBadEmbeddedExpression = 30;
// Longest search or "Table.Field" argument.
constexpr std::size_t kBookArgumentMax = 255;

// A "Table.Field" text split at its first ".": the table's number (-1 when no table has
// that name, ASCII letter case ignored; 0 without a ".") and the text after it. A Detail
// field name gets the "Detail." prefix its fields carry (cut to 127 bytes).
struct FileDotField {
  std::int16_t table = 0;
  std::string field;
  bool hasDot = false;
};
FileDotField ParseFileDotField(const std::string& text);


// Whether a search text names fields of a companion table ("Detail.", "Build.", "Memo.",
// ASCII letter case ignored), so that it runs as a relational search.
bool NamesSubRecords(const std::string& search);

// RunSearchExpression of a built-in's search text, quiet, against the caller's names. The
// search is one more evaluation of given text (StTextEvaluation, shared with Val and
// InsertVars): a search whose records call a searching built-in again ends at that depth
// with error 55 reported, at every level. False when the search did not run or failed (the
// caller reports error 21; the first error reported stays).
bool RunBuiltinSearch(CParser* parser, const std::string& search, CSelection* selection, bool withSubRecords,
                      bool constrict);


// Set by the report writer while a custom report runs on a cash basis: the ledger
// balance and movement built-ins refuse to run (error 25).
extern bool gReportOnCashBasis;
// Set while a record list computes its rows in bulk: the sums answer 0 at once.
extern bool gListCalculationInProgress;
