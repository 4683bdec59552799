/*
 * Checks the version gate against the real table of minimum versions, so a changed row there can
 * fail a case here. The row choice is tested only through the yes-or-no answer.
 */
#include "server/server_op_code.h"

#include <gtest/gtest.h>

TEST(ServerAcceptsRequest, MinimumVersionsByOpAndVariant) {
  struct Case {
    std::int32_t op;
    const char* variant;
    const char* server;
    bool accepted;
  };
  // For evaluations 9.1.8b1 passes and 9.1.8a9 does not, so the comparison has to rank the letter
  // before the number.
  const Case cases[] = {
      {kServerOpSelectAll, "", "1.0", true},           // no minimum
      {kServerOpStartJob, "evaluate", "9.1.8b1", true},
      {kServerOpStartJob, "evaluate", "9.1.8a9", false},
      {kServerOpStartJob, "report", "7.0", true},       // only evaluations need a version
      {kServerOpChangeCode, "", "7.4d43", true},
      {kServerOpChangeCode, "selector_14", "7.4d43", false},
      {kServerOpChangeCode, "selector_14", "8.0d23", true},
      {kServerOpSQL, "open", "9.2b2", false},
      {kServerOpSQL, "exec", "9.2b2", true},
      {kServerOpStockFigures, "history", "8.9", false},  // both rows of op 109 apply
      {kServerOpStockFigures, "", "8.0.4b10", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ServerAcceptsRequest(c.op, c.variant, c.server), c.accepted) << c.op << " " << c.variant << " " << c.server;
  }
}
