/*
 * Checks masking of spaced, dashed, already masked, four-digit and empty input; the last three
 * must come back unchanged.
 */
#include "foundation/card_number.h"

#include <gtest/gtest.h>

TEST(CardNumberTest, OnlyTheLastFourDigitsAreKept) {
  EXPECT_EQ(MaskedCardNumber("4111 1111 1111 1234"), "****1234");
  EXPECT_EQ(MaskedCardNumber("4111-1111-1111-1234"), "****1234");
  EXPECT_EQ(MaskedCardNumber("****1234"), "****1234") << "already masked";
  EXPECT_EQ(MaskedCardNumber("1234"), "1234");
  EXPECT_EQ(MaskedCardNumber(""), "");
}
