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

std::string RefuseWithAlert(const std::string& message, const std::string& detail) {
  DoAlert(message.c_str(), detail.c_str(), 2, nullptr, kDefaultButtons, nullptr, nullptr, 0);
  return detail.empty() ? message : message + " " + detail;
}

std::string RefuseWithMessage(int kind, int number) {
  ErrorAlert(kind, number);
  std::string text = ErrorAlertText(number);
  if (text.size() > 255) return text;
  Str255 local = {0};
  StringToPStr(text, local);
  LocaliseSpelling(local);
  return PStrToString(local);
}

std::string CorrectionWord(std::int16_t index) {
  Str255 word = {0};
  GetIndString(word, kCorrectionWords, index);
  return PStrToString(word);
}

void SetAlertParam(int index, const std::string& text) {
  Str255 value = {0};
  StringToPStr(text, value);
  ConstStr255Param params[4] = {nullptr, nullptr, nullptr, nullptr};
  if (index < 0 || index > 3) return;
  params[index] = value;
  ParamText(params[0], params[1], params[2], params[3]);
}
