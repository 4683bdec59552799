// Fuzz target of the recurrence text an import reads from its Recurring column: any bytes;
// a text that reads gives a rule of one mode with its numbers in range, whose next
// occurrences step forward; one that does not leaves the rule as it was.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "accounting/recurrence_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  RecurrenceRule rule;
  rule.Day = 77;
  if (!ReadRecurrenceText(text, rule)) {
    if (rule.Day != 77 || rule.StartDate != 0) std::abort();
    return 0;
  }
  if (rule.StartDate == 0 || rule.NextDate != rule.StartDate || rule.DayOfWeek > 7 || rule.N > 99) std::abort();
  if (rule.NMonthly && rule.Day > 31) std::abort();
  if (rule.Forever == rule.XTimes) std::abort();
  Date1904 date = rule.StartDate;
  for (int step = 0; step < 24; ++step) {
    const Date1904 next = NextRecurrenceDate(rule, date);
    if (next == 0) break;
    if (next <= date) std::abort();
    date = next;
  }
  return 0;
}
