#include "reports/builtin_statement.h"

#include <gtest/gtest.h>

// The address block takes six lines, each up to a carriage return within its first 59 bytes,
// else 59 bytes with the rest going on on the next line; what is left after six is dropped.
TEST(StatementAddressLines, SplitsAtReturnsOr59BytesIntoSixLines) {
  const std::string seventy(59, 'a');
  const std::string longLine = seventy + std::string(11, 'b');
  struct Case {
    std::string address;
    std::vector<std::string> lines;
  } const cases[] = {
      {"", {"", "", "", "", "", ""}},
      {"Alpine Ltd\r1 Main St\rTown", {"Alpine Ltd", "1 Main St", "Town", "", "", ""}},
      {longLine + "\rNext", {seventy, std::string(11, 'b'), "Next", "", "", ""}},
      {"1\r2\r3\r4\r5\r6\r7", {"1", "2", "3", "4", "5", "6"}},
      {std::string(59, 'c') + "\rd", {std::string(59, 'c'), "", "d", "", "", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(StatementAddressLines(c.address), c.lines) << c.address;
}
