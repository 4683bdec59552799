// The window factory: only the low 16 bits of the number count (65539 makes type 3), the
// table's classes and print options numbers, types without a class held give null, and
// numbers outside the table fail naming "new_by_enum".
#include "ui/framework/window_factory.h"

#include <gtest/gtest.h>

#include "foundation/failure.h"
#include "ui/framework/bureaucrat.h"

namespace {

int sMade = 0;
CBureaucrat* MakeTransactionWindow() {
  ++sMade;
  return new CBureaucrat;
}

TEST(WindowFactoryTest, NumbersMakeTheirTypes) {
  RegisterWindowType(3, MakeTransactionWindow);
  sMade = 0;
  for (std::int32_t number : {3, 65539}) {
    CBureaucrat* made = new_by_enum(number);
    ASSERT_NE(made, nullptr) << number;
    made->Dispose();
  }
  EXPECT_EQ(sMade, 2);
  EXPECT_EQ(WindowTypeOf(65539), 3);
  EXPECT_EQ(WindowTypeOf(0xFFFF), -1);
  for (std::int16_t type : {42, 45, 46}) EXPECT_EQ(WindowTypeClass(type), "CRForm") << type;
  EXPECT_EQ(WindowTypePrintOptionsID(16), 224);
  EXPECT_EQ(WindowTypePrintOptionsID(14), 199);
  EXPECT_EQ(WindowTypePrintOptionsID(21), 207);
  EXPECT_EQ(WindowTypePrintOptionsID(0), 0);
  // A type of the table whose class is not held gives null (no test of the process makes
  // the previous overpayments list by number).
  RegisterWindowType(26, nullptr);
  EXPECT_EQ(new_by_enum(26), nullptr);
  EXPECT_FALSE(WindowTypeIsHeld(26));
  EXPECT_TRUE(WindowTypeIsHeld(3));
  RegisterWindowType(3, nullptr);
  EXPECT_FALSE(WindowTypeIsHeld(3));  // the maker above counts into this test's own counter
}

TEST(WindowFactoryTest, NumbersOutsideTheTableFail) {
  SetFatalExitHook(ThrowFatalExit);
  for (std::int32_t number : {1, 19, 31, 53, -1}) {
    EXPECT_EQ(WindowTypeClass(WindowTypeOf(number)), "") << number;
    EXPECT_THROW(new_by_enum(number), FatalExit) << number;
  }
  SetFatalExitHook(nullptr);
}

}  // namespace
