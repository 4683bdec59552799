// The search field of a list window: a plain text looked for, a phase at a time, first in
// the table's identifying fields (data/quick_search_fields.tsv: references, codes, types,
// dates and periods, by key searches), then in the same kind of fields of its companion
// records (a transaction's lines, a product's build rows and stock, a name's memos), whose
// parents are added, then by the engine's two full-text passes over the records and their
// sub-records, in slices of 250 ms. Every phase adds to the target and stays within the
// source, a copy of the records the list showed when the search began. The list window
// calls QuickSearchStep once per idle turn until it answers false. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/object.h"

class CSelection;

// The longest text searched; a longer typed text is cut on a UTF-8 boundary.
constexpr std::size_t kQuickSearchTextMax = 31;
// The time one full-text slice may take.
constexpr std::int32_t kQuickSearchSliceMs = 250;

enum EQuickSearchPhase : std::int16_t {
  kQuickStart = 0,
  kQuickOwnFields = 1,
  kQuickCompanions = 2,
  kQuickFullText = 3,
  kQuickSubRecordText = 4,
  kQuickFinished = 5,
};

// One running search; it owns its source copy.
struct QuickSearchState {
  // text is cut to kQuickSearchTextMax; source is owned from here on. period: the period
  // the text names (CPeriods::PeriodNumberFromName), 0 none, looked for in the
  // Transaction table's Period field.
  QuickSearchState(const std::string& typed, CSelection* copy, std::int16_t namedPeriod);
  ~QuickSearchState();
  QuickSearchState(const QuickSearchState&) = delete;
  QuickSearchState& operator=(const QuickSearchState&) = delete;

  std::int16_t phase = kQuickStart;
  std::int32_t position = 0;
  std::string text;
  bool relatedFound = false;
  CSelection* source = nullptr;
  float percent = 0;
  std::int32_t total = 0;  // the source's count, doubled for Transaction, Name and Product
  std::int32_t done = 0;   // records the full-text passes have covered
  std::int16_t period = 0;
};

// Runs the next phase (or full-text slice) into target; false once the search is finished
// (percent 100). A full-text pass that fails to evaluate ends the search.
bool QuickSearchStep(CSelection& target, QuickSearchState& state);

// Whether text reads as a date to the search: 6 to 10 bytes of digits and the separators
// "-", "." and "/", exactly two separators and more than four digits.
bool QuickSearchLooksLikeDate(const std::string& text);
