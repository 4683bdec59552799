// Helpers of the bank payment-file steps: the length-prefixed texts of the step records as
// strings, cleaning a text in place by a kind, formatting into the context's line buffer,
// whole cents, and the parts of a payment date.
#pragma once

#include <cstdint>
#include <string>

#include "export/payment_file_protocol.h"

namespace bankfile {

std::string Text(const unsigned char* text);
// Stores value (cut to 255 bytes) into the length-prefixed text.
void SetText(unsigned char* text, const std::string& value);
// NormaliseBankAccountNumber on the text in place; the cleaned value.
std::string Clean(unsigned char* text, int n, int kind, double* hash = nullptr);
// printf into a string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Appends to the context's line buffer (never past its size).
void Emit(PaymentFileContext* context, const std::string& line);
// Copies the file name into the context's file-name buffer (cut to 255 bytes, whole UTF-8).
void SetFileName(PaymentFileContext* context, const std::string& name);
// floor(amount * 100 + 0.5), as the running totals count.
std::int64_t Cents(double amount);

struct DayMonthYear {
  int day, month, year;
};
DayMonthYear SplitDate(std::uint32_t date);

}  // namespace bankfile
