// Loading an analysis: AnalysisLoad turns the settings and a selection of source records
// into AnalysisRows, one row per basis record (a detail line, a job sheet item, or a ledger
// at a period) that belongs to a source record and passes the analysis's rules, holding one
// key per breakdown level and the basis record's slot. SortAnalysisRows orders them by their
// keys; the output (analysis_output.h) walks them and closes groups where
// FirstChangedLevel reports a break.
//
// A key is the stored form of its level's descriptor (PrepareAnalysisLevels): the field's
// own descriptor, or a 32-byte text (a Str31) for calculated levels, colour labels and long
// texts. Keys compare with schm_cmp in exact mode.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "books/analysis/analysis_settings.h"
#include "storage/schema.h"

class CSelection;

// How one level's keys are compared, printed and sized.
struct AnalysisLevelForm {
  FieldDescriptor descriptor;  // offset 0
  std::int16_t size = 0;       // bytes of one key
  bool calculated = false;     // the expression's text
  bool colour = false;         // the colour's label text
  bool longText = false;       // a text longer than a Str255, cut to 31 bytes
};

// The rows of one run. Owned by the run; main thread.
struct AnalysisRows {
  std::int64_t count = 0;
  std::array<AnalysisLevelForm, kAnalysisMaxLevels> forms{};
  std::array<std::vector<unsigned char>, kAnalysisMaxLevels> keys;  // count x size each
  std::vector<std::int32_t> slots;    // the basis record of each row
  std::vector<std::int16_t> periods;  // the ledger basis: each row's period

  const unsigned char* Key(int level, std::int64_t row) const {
    return keys[level].data() + row * forms[level].size;
  }
};

// Fills the level forms of the rows from the settings (before AnalysisLoad).
void PrepareAnalysisLevels(const AnalysisSettings& settings, AnalysisRows& rows);

// Loads the rows from the source selection (which it leaves as it found it, but for its
// cursor). False when the source table is not accepted ("[ERROR] bad source file for
// analysis"), a level names a table the basis cannot reach ("[ERROR] AnalysisLoad: file
// n/k") or the user stopped it; rows loaded so far stay for the caller to free. quiet: no
// progress window (the built-in Analyse and headless runs).
bool AnalysisLoad(const AnalysisSettings& settings, CSelection* source, AnalysisRows& rows, bool quiet);

// Orders the rows by level 1, then 2, then 3 (equal keys keep their loading order).
void SortAnalysisRows(const AnalysisSettings& settings, AnalysisRows& rows);
// Negative, 0 or positive as row a sorts before, with or after row b.
int CompareAnalysisRows(const AnalysisSettings& settings, const AnalysisRows& rows, std::int64_t a,
                        std::int64_t b);

// 1 when row is the last one; otherwise the 1-based number of the first level whose keys of
// row and row + 1 differ, 0 when all are equal.
int FirstChangedLevel(const AnalysisSettings& settings, const AnalysisRows& rows, std::int64_t row);

// A level's key as text through its descriptor (codes, numbers, dates as the user sees them).
std::string AnalysisKeyText(const AnalysisRows& rows, int level, std::int64_t row);
