#include "script/name_table_scope.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "script/name_table.h"
#include "script/parser_test_util.h"

namespace {

// A scope's table is current, and the follower's parent, until the scope ends by a return
// or an exception; nested scopes unwind in order, and a new global table relinks the
// follower too.
class NameTableScopeTest : public ParserStateTest {
 protected:
  void SetUp() override {
    ParserStateTest::SetUp();
    SetNameTableFollower(&follower);
  }
  void TearDown() override {
    SetNameTableFollower(nullptr);
    ParserStateTest::TearDown();
  }

  CNameTable follower{nullptr, "follower"};
  CNameTable outer{nullptr, "outer"};
  CNameTable inner{nullptr, "inner"};
};

TEST_F(NameTableScopeTest, TheFollowerTakesTheCurrentTableAsItsParent) {
  CNameTable* global = gNameTable;
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(follower.mParent, global);
  {
    const StNameTableScope first(&outer);
    EXPECT_EQ(gNameTable, &outer);
    EXPECT_EQ(follower.mParent, &outer);
    {
      const StNameTableScope second(&inner);
      EXPECT_EQ(gNameTable, &inner);
      EXPECT_EQ(follower.mParent, &inner);
    }
    EXPECT_EQ(gNameTable, &outer);
    EXPECT_EQ(follower.mParent, &outer);
  }
  EXPECT_EQ(gNameTable, global);
  EXPECT_EQ(follower.mParent, global);

  DisposeParser();
  EXPECT_EQ(follower.mParent, nullptr);
  MakeParser();
  EXPECT_EQ(follower.mParent, gNameTable);
}

TEST_F(NameTableScopeTest, AnExceptionPutsThePreviousTableBack) {
  CNameTable* global = gNameTable;
  try {
    const StNameTableScope first(&outer);
    const StNameTableScope second(&inner);
    throw std::runtime_error("stop");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(gNameTable, global);
  EXPECT_EQ(follower.mParent, global);
}

}  // namespace
