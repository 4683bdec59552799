// Report variables from name and value pairs: what an automated caller (the shell's
// "doreport" and "doform", a link, a script) passes to a report or a form becomes fixed
// variables of a name table, typed by the look of each value.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "script/name_table_scope.h"

class AssociativeList;
class CNameTable;

// The most bytes a report variable's value keeps.
constexpr std::size_t kMaxReportValueBytes = 255;

// Adds one fixed constant per pair, in list order: the name cut to 32 bytes and the value
// to 255 (neither splitting a UTF-8 sequence). Eight digits that form a date (YYYYMMDD)
// which the user's date format writes and reads back unchanged give a date; a text of
// digits, "," and "." with at least one digit gives a number; anything else a text. A
// name the table already holds as a constant keeps its first value; a plain variable of
// that name (a default) is replaced. The table holds the identifiers: the caller disposes
// them (DisposeReportSettings).
void SetReportSettingsFromPairs(CNameTable& names, const AssociativeList& pairs);
// Disposes every identifier of the table and empties it.
void DisposeReportSettings(CNameTable& names);
// Disposes the table's report variables (DisposeReportSettings) when the scope ends, however
// it ends: damage a report run meets unwinds past its caller to the command's answer.
class StReportSettings {
 public:
  explicit StReportSettings(CNameTable& names) : mNames(names) {}
  ~StReportSettings() { DisposeReportSettings(mNames); }
  StReportSettings(const StReportSettings&) = delete;
  StReportSettings& operator=(const StReportSettings&) = delete;

 private:
  CNameTable& mNames;
};

// Puts a caller's variables in front of the current name-table chain, and makes them current,
// for the scope's life: what a run defines in the current names then lands in them, never in
// the tables behind. Null, or the current table itself, changes nothing. The caller keeps
// the table (and disposes its variables, StReportSettings).
class StCallerVariables {
 public:
  explicit StCallerVariables(CNameTable* variables);
  ~StCallerVariables();
  StCallerVariables(const StCallerVariables&) = delete;
  StCallerVariables& operator=(const StCallerVariables&) = delete;

 private:
  CNameTable* mVariables;
  CNameTable* mSavedParent = nullptr;
  std::optional<StNameTableScope> mScope;
};

// The text cut to at most limit bytes without splitting a UTF-8 sequence.
std::string CutReportText(const std::string& text, std::size_t limit = kMaxReportValueBytes);
