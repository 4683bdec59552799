#include "foundation/failure.h"

#include <gtest/gtest.h>

TEST(Failure, FunctionNameOfKeepsPlainNamesAndShortensSignatures) {
  EXPECT_EQ(FunctionNameOf("NewPtr"), "NewPtr");
  EXPECT_EQ(FunctionNameOf("CBlockFile::Cache(int, bool)"), "CBlockFile::Cache()");
  EXPECT_EQ(SiteNameOf("void CBlockFile::Cache(int)"), "CBlockFile::Cache");
  EXPECT_EQ(SiteNameOf("char* NewPtr(size_t)"), "NewPtr");
}

TEST(Failure, FailThrowsUnderTheTestHookWithNonZeroStatus) {
  try {
    BV_FAIL("broken invariant");
    FAIL() << "BV_FAIL returned";
  } catch (const FatalExit& e) {
    EXPECT_STREQ(e.what(), "broken invariant");
    EXPECT_NE(e.Status(), 0);
  }
}

TEST(Failure, FailEndsTheProcessWithNonZeroStatus) {
  EXPECT_EXIT(
      {
        SetFatalExitHook(nullptr);
        BV_FAIL("end it");
      },
      testing::ExitedWithCode(1), "\\[FAIL\\]  end it \\(.*, [0-9]+\\)");
}
