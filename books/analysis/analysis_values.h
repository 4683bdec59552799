// The values of one analysis row and the display text of its keys. AnalysisValues holds
// the ten numbers of the row's basis record in value-kind order (count, quantity and
// amounts in the home currency, signed for the analysis's direction); FormatAnalysisKey
// gives a level key's text (period names, Income and Expenses, names beside codes).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "books/analysis/analysis_rows.h"
#include "books/analysis/analysis_settings.h"

class CRecord;

// Positions 1..10 of the basis's value kinds, at index kind - 1.
using AnalysisValues = std::array<double, 10>;

// The values of a transaction detail line (its transaction, for foreign-currency lines,
// read when multiCurrency is on) and of a job sheet item, before the sign rules.
AnalysisValues LoadDetailValues(CRecord& line, CRecord* transaction, bool multiCurrency);
AnalysisValues LoadJobSheetValues(CRecord& item);

// Reads the rows' basis records and answers their values after the sign rules. Lives for
// one output run; keeps the record objects it reads with.
class CAnalysisValueReader {
 public:
  CAnalysisValueReader(const AnalysisSettings& settings, const AnalysisRows& rows);
  ~CAnalysisValueReader();
  CAnalysisValueReader(const CAnalysisValueReader&) = delete;
  CAnalysisValueReader& operator=(const CAnalysisValueReader&) = delete;

  // The values of a row; zeros when its record cannot be read.
  AnalysisValues Values(std::int64_t row);

 private:
  struct State;
  std::unique_ptr<State> mState;
};

// Whether the level's field holds a code that has a name (Account.Code, Name.Code, ...); with
// a key, the key replaced by that name (control characters as spaces), or "In" and "Out" of
// Transaction.Type as "Income" and "Expenses". A key whose record is not found stays.
bool DescribeAnalysisKey(std::int16_t table, std::uint16_t field, std::string* key);
// Whether a level takes a second (name) cell when ShowFullNames is set.
bool LevelHasNameColumn(const AnalysisLevel& level);

// The display text of a key: a period by its name, a job sheet type as Income or
// Outgoings, other keys through their descriptor; with ShowFullNames (or on
// Transaction.Type) described; withName and ShowFullNames give the key, a tab and the name.
std::string FormatAnalysisKey(const AnalysisSettings& settings, const AnalysisRows& rows, int level,
                              std::int64_t row, bool withName);
