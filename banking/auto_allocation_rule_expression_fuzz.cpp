// Reads arbitrary bytes as a rule's stored MatchFunction, as a document hands it to the Auto
// Allocate Rule window: the tests read back, when there are any, are written again into an
// expression that reads back as the same tests, or refused when they no longer fit the field.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "banking/auto_allocation_rule_expression.h"
#include "script/parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 255) return 0;  // the field holds at most 255 bytes
  if (!gNameTable) MakeParser();
  const std::string text(reinterpret_cast<const char*>(data), size);
  SAutoAllocationRule rule;
  rule.mode = kSplitExpression;
  rule.matchFunction = text;
  const SRuleTests tests = RuleTestsOf(rule);
  if (tests.mode == kRuleExpression) return 0;
  // Tests that no longer fit the field once written are refused, never cut.
  const std::optional<std::string> written = RuleTestsExpression(tests);
  if (!written) return 0;
  const std::optional<SRuleTests> again = ReadRuleTests(*written);
  if (written->size() > 255 || !again) std::abort();
  if (again && again->mode != tests.mode) std::abort();
  for (int row = 0; again && row < kRuleRowCount; ++row) {
    if (again->rows[row].on != tests.rows[row].on) std::abort();
    if (tests.rows[row].on && row != kRuleRowAmount && again->rows[row].text != tests.rows[row].text) std::abort();
  }
  return 0;
}
