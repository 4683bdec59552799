/*
 * Moves texts between length-prefixed records and strings, and builds the lines of a payment file
 * in the context's buffer. Clean reads a text, normalises it and stores it back, and Emit appends
 * at the context's lineLength, which it then advances. Overlong text is cut, not reported.
 */
#include "export/bank_file_text.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "export/bank_account_number.h"
#include "foundation/dates.h"
#include "foundation/pstring.h"

namespace bankfile {

std::string Text(const unsigned char* text) {
  return text ? std::string(reinterpret_cast<const char*>(text + 1), text[0]) : std::string();
}

// Writes no terminator, so readers must use the length byte; the target needs room for up to 256
// bytes.
void SetText(unsigned char* text, const std::string& value) {
  if (!text) return;
  const std::size_t length = std::min<std::size_t>(value.size(), 255);
  text[0] = static_cast<unsigned char>(length);
  std::memcpy(text + 1, value.data(), length);
}

std::string Clean(unsigned char* text, int n, int kind, double* hash) {
  std::string value = Text(text);
  NormaliseBankAccountNumber(value, n, kind, hash);
  SetText(text, value);
  return value;
}

std::string Format(const char* format, ...) {
  char buffer[kPaymentLineBufferSize];
  va_list arguments;
  va_start(arguments, format);
  // vsnprintf returns the length the full text would have had, or a negative number on failure,
  // hence the clamp before it is used as a size.
  const int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  return std::string(buffer, std::size_t(std::clamp(length, 0, int(sizeof buffer) - 1)));
}

void Emit(PaymentFileContext* context, const std::string& line) {
  const std::size_t at = std::size_t(std::max<std::int16_t>(context->lineLength, 0));
  const std::size_t length = std::min(line.size(), kPaymentLineBufferSize - std::min(at, kPaymentLineBufferSize));
  std::memcpy(context->line + at, line.data(), length);
  context->lineLength = std::int16_t(at + length);
}

void SetFileName(PaymentFileContext* context, const std::string& name) {
  SetText(context->fileName, CutUTF8(name, 255));
}

// Halves round upward, also below zero: 0.125 gives 13 and -0.125 gives -12.
std::int64_t Cents(double amount) { return std::int64_t(std::floor(amount * 100.0 + 0.5)); }

DayMonthYear SplitDate(std::uint32_t date) { return {DateDay(date), DateMonth(date), DateYear(date)}; }

}  // namespace bankfile
