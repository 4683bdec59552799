// The Accumulator Op part (accumulate cells, on, off, clear, show, reverse, add, subtract,
// calculate) and the Remark part, whose cells are evaluated and accumulated unprinted.
#include <cstdio>

#include "foundation/log.h"
#include "reports/interp/report_interpreter.h"
#include "reports/report_device.h"
#include "script/value_conversions.h"

// Looks up the target before choosing the operation, and each named operation relies on having got
// one. Operations work on the target whether or not it is active, and an unknown code changes no
// values here and still returns true.
bool CRGTerp::DoAccumulatorOp(CRGPart& part) {
  const char operation = part.AccumulatorOperation();
  const std::string name = part.AccumulatorName();
  const std::string operand = part.AccumulatorOperand();
  CAccumulator* x = FindOrMakeAccumulator(name, operation == ' ');
  const std::int32_t columns = std::int32_t(mDocument.columns.size());
  switch (operation) {
    case ' ': {
      SetupColumnRuler();
      for (columnNumber = 1; columnNumber <= columns; ++columnNumber) {
        std::string text;
        EvaluateCell(text, nullptr, -1, nullptr);
        // Adding the negated value brings the slot to 0 before the new number goes in: 40 - 40 +
        // 25 leaves 25. Both calls raise mLine's count, which x then takes over through Add.
        mLine->AddToColumn(columnNumber, -mLine->ValueAt(columnNumber));
        mLine->AddToColumn(columnNumber, ReadNumber(text));
      }
      x->Add(*mLine);
      if (traceLines) {
        std::string values;
        for (const CAccumulator::Slot& slot : x->mSlots) {
          char number[64];
          std::snprintf(number, sizeof number, "%0.2f", slot.value);
          values += (values.empty() ? "" : ", ") + std::string(number);
        }
        Trace("Part %d Accumulator %s(%s)", partNumber, name.c_str(), values.c_str());
      }
      return true;
    }
    case 'A': x->mActive = true; return true;
    // Clears and also switches on, whereas 'Z' leaves the active state as it was.
    case 'C': x->mActive = true; x->Clear(); return true;
    case 'Z': x->Clear(); return true;
    case 'D': x->mActive = false; return true;
    case 'P':
    case 'p':
      SetupColumnRuler();
      mReport->SetRuler(&mColumnRuler);
      if (operation == 'p') x->Negate();
      PrintTotalsLine(*x, "", "");
      // Undoes the flip made for printing; without it the stored totals would stay reversed.
      if (operation == 'p') x->Negate();
      return true;
    case '!': x->Negate(); return true;
    case '+': FindOrMakeAccumulator(operand, false)->Add(*x); return true;
    case '-': {
      CAccumulator* y = FindOrMakeAccumulator(operand, false);
      // Subtracts by adding the flipped x: with x at 30 and y at 100, y becomes 70 and x returns
      // to 30. The count of y still grows by that of x.
      x->Negate();
      y->Add(*x);
      x->Negate();
      return true;
    }
    case '=': {
      for (std::int32_t c = 1; c <= columns; ++c) {
        // Makes accumulator names in the operand read column c during this pass. The result is
        // stored only after evaluation, so a formula naming x itself sees its old value.
        AccumulatorColumnScope column{std::int16_t(c)};
        double number = 0;
        if (!operand.empty()) {
          ScriptValue value;
          if (Evaluate(operand, mAccumulatorNames, value)) {
            // A result that is not a number after conversion leaves 0 for the column, as does an
            // empty operand.
            ValueToNumber(value);
            if (value.kind == kValueNumber) number = value.payload.number;
          } else {
            // The run goes on with 0 in the column, but the failure is logged, not lost.
            errorText = ParserErrorText(value);
            LogMessage("[ERROR] accumulator calculation %s = %s: %s", name.c_str(), operand.c_str(), errorText.c_str());
          }
          value.Clear();
        }
        x->StashColumn(c, number);
      }
      return true;
    }
    default:
      return true;
  }
}

void CRGTerp::DoRemark() {
  mSys->Clear();
  // Starts the line at zero values and count, so a cell that fails or is not numeric stays 0 and
  // uncounted.
  mLine->Clear();
  mAdj->Clear();
  mInRemark = true;
  for (columnNumber = 1; columnNumber <= std::int16_t(mDocument.columns.size()); ++columnNumber) {
    std::string text;
    ScriptValue value;
    EvaluateCell(text, &value, -1, nullptr);
    if (errorCode == 0) {
      ValueToNumber(value);
      if (value.kind == kValueNumber) mLine->AddToColumn(columnNumber, value.payload.number);
    }
    value.Clear();
  }
  // Cleared after the last cell, so AccumulateLine runs with the flag off.
  mInRemark = false;
  AccumulateLine();
}
