#include "foundation/process_state.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> sRuns;
int sTouched = 0;  // 0 at start-up; every test below leaves it changed

const ProcessStateReset kFirst([] { sRuns.push_back(1); });
const ProcessStateReset kSecond([] {
  sRuns.push_back(2);
  sTouched = 0;
});

TEST(ProcessState, ResetsRunInTheOrderTheyWereRegistered) {
  sRuns.clear();
  ResetProcessState();
  EXPECT_EQ(sRuns, (std::vector<int>{1, 2}));
}

// Both tests find the state as at start-up and leave it changed: in either order, the
// second one passes only because the test main reset it in between.
TEST(ProcessState, EveryTestStartsFromStartUpState) {
  EXPECT_EQ(sTouched, 0);
  sTouched = 7;
}

TEST(ProcessState, EveryTestStartsFromStartUpStateAgain) {
  EXPECT_EQ(sTouched, 0);
  sTouched = 8;
}

}  // namespace
