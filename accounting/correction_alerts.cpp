/*
 * Shows a refusal to the user and hands its wording back as a string, so that a caller can report
 * the same reason. Text crosses into Str255 buffers wherever the alert parameters, the string list
 * or the spelling routine need one.
 */
#include "accounting/correction_alerts.h"

#include "foundation/builtin_strings.h"
#include "foundation/message_texts.h"
#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "foundation/spelling.h"
#include "platform/ui_port.h"

namespace {

constexpr std::int16_t kCorrectionWords = 142;

}  // namespace

std::string AlertRefusal(const std::string& message, const std::string& detail) {
  DoAlert(message.c_str(), detail.c_str(), 2, nullptr, kDefaultButtons, nullptr, nullptr, 0);
  return detail.empty() ? message : message + " " + detail;
}

std::string MessageRefusal(int kind, int number) {
  ErrorAlert(kind, number);
  const std::string text = ErrorAlertText(number);
  // A Str255 holds at most 255 characters, so longer text is returned before the respelling step,
  // just as ErrorAlertText gave it.
  if (text.size() > 255) return text;
  Str255 local = {0};
  StringToPStr(text, local);
  LocaliseSpelling(local);
  return PStrToString(local);
}

std::string LockedRecordsRefusal(const std::string& operation) {
  const std::string message = "Records are locked";
  const std::string detail =
      "Another user has the records locked for writing. The " + operation + " can not proceed at this time.";
  AlertLockedRecord(message.c_str(), detail.c_str(), 2);
  return message + " " + LockedRecordDetail(detail);
}

std::string CorrectionWord(std::int16_t index) {
  Str255 word = {0};
  GetIndString(word, kCorrectionWords, index);
  return PStrToString(word);
}

void SetAlertParam0(const std::string& text) { SetAlertParam(0, text); }

void SetAlertParam(int index, const std::string& text) {
  if (index < 0 || index > 3) return;
  Str255 value = {0};
  StringToPStr(text, value);
  // Just the slot at index gets a pointer and the null ones stand for no change: index 2 calls
  // ParamText(null, null, value, null).
  ConstStr255Param params[4] = {nullptr, nullptr, nullptr, nullptr};
  params[index] = value;
  ParamText(params[0], params[1], params[2], params[3]);
}
