// The "+=" statement of scripts: CVariable::AddAssign appends texts, moves dates by whole
// days and adds numbers, leaving an error value in the variable when the pair cannot add.
#include <cmath>
#include <cstring>

#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/memory.h"
#include "script/identifier.h"

namespace {

constexpr double kSecondsPerDay = 86400.0;

// The date moved by a number of days rounded to whole days (half a day and more rounds
// up), or false when the result leaves the range of dates (a NaN shift included).
bool ShiftDate(Date1904 date, double days, Date1904* result) {
  double moved = double(date) + std::floor(days + 0.5) * kSecondsPerDay;
  if (!(moved >= 0.0 && moved <= double(UINT32_MAX))) return false;
  *result = Date1904(moved);
  return true;
}

// Appends the operand's text (both values are texts) to the variable's handle. A handle
// without storage counts as empty text; a block of size 0 has lost its terminating zero.
void AppendText(ScriptValue& variable, const ScriptValue& operand) {
  Handle target = variable.payload.handle;
  Handle source = operand.payload.handle;
  // The sizes count the terminating zero; each is read once.
  const std::uint64_t targetSize = target ? GetHandleSize(target) : 1;
  const std::uint64_t sourceSize = source ? GetHandleSize(source) : 1;
  if (targetSize == 0 || sourceSize == 0) {
    LogMessage("[ERROR] bad string Add");
    return;
  }
  const std::string_view tail = source ? std::string_view(*source, sourceSize - 1) : std::string_view();
  if (!target) {
    variable.payload.handle = NewTextHandle(tail);
    return;
  }
  const std::size_t length = targetSize - 1;
  SetHandleSize(target, length + tail.size() + 1);
  if (MemError() != noErr) BV_FAIL("memory error");
  std::memcpy(*target + length, tail.data(), tail.size());
  (*target)[length + tail.size()] = 0;
}

// The first error of the pair, the operand's first.
ScriptErrorCode ErrorOf(const ScriptValue& operand, const ScriptValue& variable) {
  if (operand.IsError()) return operand.payload.code;
  if (variable.IsError()) return variable.payload.code;
  return kScriptNoError;
}

}  // namespace

ScriptErrorCode CVariable::AddAssign(ScriptValue& operand, const ValueTextModes& modes) {
  return AddAssignValue(mValue, operand, modes);
}

ScriptErrorCode AddAssignValue(ScriptValue& value, ScriptValue& operand, const ValueTextModes& modes) {
  ScriptErrorCode code = kScriptNoError;
  Date1904 date = 0;
  if (value.kind == kValueEmpty) {
    operand.MoveTo(value);
    return kScriptNoError;
  }
  if (value.kind == kValueText && operand.kind == kValueText) {
    AppendText(value, operand);  // texts convert to themselves
  } else if (value.IsText() || operand.IsText()) {
    ValueToText(modes, operand, kFormatDefault, 0);
    ValueToText(modes, value, kFormatDefault, 0);
    code = ErrorOf(operand, value);
    if (code == kScriptNoError) AppendText(value, operand);
  } else if (value.kind == kValueDate) {
    if (operand.kind == kValueNumber) {
      if (ShiftDate(value.payload.date, operand.payload.number, &date)) {
        value.payload.date = date;
      } else {
        code = kErrDateRange;
      }
    } else {
      code = operand.kind == kValueDate ? kErrAddTwoDates : kErrTypeConversion;
    }
  } else if (operand.kind == kValueDate) {
    if (value.kind != kValueNumber) {
      code = kErrTypeConversion;
    } else if (ShiftDate(operand.payload.date, value.payload.number, &date)) {
      value.SetDate(date);
    } else {
      code = kErrDateRange;
    }
  } else if (value.kind == kValueNumber || operand.kind == kValueNumber) {
    ValueToNumber(operand);
    ValueToNumber(value);
    code = ErrorOf(operand, value);
    if (code == kScriptNoError) value.payload.number += operand.payload.number;
  } else {
    code = kErrCannotAdd;
  }
  if (code != kScriptNoError) value.SetError(code);
  return code;
}
