// Accumulators of a custom report: named rows of numbers, one per report column, that
// Accumulator Op parts create, clear, switch on and off, combine and print, and that every
// printed line adds into while they are active. They are identifiers of the expression
// language, so a formula naming one reads its value in the column being evaluated (the
// process-wide current accumulator column). Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script/identifier.h"

class CRGTerp;

// The column (1-based) whose value accumulator names read; 0 outside column-by-column
// evaluation.
extern std::int16_t gCurrentAccumulatorColumn;

// Sets the current accumulator column for a scope and puts the previous one back.
class AccumulatorColumnScope {
 public:
  explicit AccumulatorColumnScope(std::int16_t column) : mSaved(gCurrentAccumulatorColumn) {
    gCurrentAccumulatorColumn = column;
  }
  ~AccumulatorColumnScope() { gCurrentAccumulatorColumn = mSaved; }
  AccumulatorColumnScope(const AccumulatorColumnScope&) = delete;
  AccumulatorColumnScope& operator=(const AccumulatorColumnScope&) = delete;

 private:
  std::int16_t mSaved;
};

class CAccumulator : public CVariable {
 public:
  struct Slot {
    std::int32_t columnType = 0;
    double value = 0;
  };

  // Names it and gives it one zeroed slot per column type; active, count 0.
  void Init(const std::string& name, const std::vector<std::int32_t>& columnTypes);
  CObject* Clone() override;
  // The value in the current accumulator column; 0 outside the slots.
  void GetValue(ScriptValue& value) override;

  void Clear();
  // Column is 1-based. A column outside the slots is a broken invariant: "[FAIL]" logged
  // and false (the operation ends, the process goes on).
  bool AddToColumn(std::int32_t column, double x);
  bool StashColumn(std::int32_t column, double x);
  // Adds other's values slot by slot (where both have one) and its count.
  void Add(const CAccumulator& other);
  // Flips every value's sign bit (0 becomes -0).
  void Negate();
  // Grows to the column types (new slots 0) and takes each column's type.
  void Resize(const std::vector<std::int32_t>& columnTypes);
  // The value in a 1-based column, 0 outside the slots.
  double ValueAt(std::int32_t column) const;
  std::int32_t ColumnCount() const { return std::int32_t(mSlots.size()); }

  bool mActive = true;
  std::uint32_t mCount = 0;
  std::vector<Slot> mSlots;
};

// "Name.count" (index -1) and "Name.COLID" (the column's number) of a user accumulator.
class CAccumColVar : public CVariable {
 public:
  CAccumColVar(CAccumulator* accumulator, std::int16_t index) : mAccumulator(accumulator), mIndex(index) {}
  void GetValue(ScriptValue& value) override;
  bool IsAssignable() const override { return false; }

  CAccumulator* mAccumulator;  // not owned; lives in the same table
  std::int16_t mIndex;
};

// A column identifier: the value of the current line's column (the " adj" accumulator).
class CColumnVar : public CVariable {
 public:
  explicit CColumnVar(CRGTerp* terp) : mTerp(terp) {}
  void GetValue(ScriptValue& value) override;
  bool IsAssignable() const override { return false; }

  CRGTerp* mTerp;
};

// One of the 24 report variables (ColPer, Period, Scope, ...), by its 1-based index.
class CReportVar : public CVariable {
 public:
  CReportVar(CRGTerp* terp, std::int16_t index) : mTerp(terp), mIndex(index) {}
  void GetValue(ScriptValue& value) override;
  bool IsAssignable() const override { return false; }

  CRGTerp* mTerp;
  std::int16_t mIndex;
};

// The report variable SubSummaryScope, outside the list of report variables.
constexpr std::int16_t kSubSummaryScopeVariable = 25;

// The number of report variables and the name of the 1-based one.
std::int16_t ReportVariableCount();
const char* ReportVariableName(std::int16_t index);
