// The exchange rate of one US dollar transaction of the sample: the system rate of its period,
// a rate of its own, and OK only for a positive rate.
#include "dialogs/transaction_rate.h"

#include <gtest/gtest.h>

#include "accounting/currency.h"
#include "dialogs/sample_books_test_util.h"

namespace {

using banking_test::SampleBooksTest;

class TransactionRateTest : public SampleBooksTest {};

TEST_F(TransactionRateTest, TheSystemRateOrOneOfItsOwn) {
  TransactionRateRecord record{"USD", 0, period};
  CSetTransRate window(record);
  EXPECT_TRUE(window.UseSystemRate()) << "a rate of 0 is the system rate";
  EXPECT_FALSE(window.RateEnabled());
  EXPECT_GT(window.SystemRate(), 0);
  EXPECT_EQ(window.RateText(), FormatRate(window.SystemRate()));
  EXPECT_EQ(window.SystemRateText(), "1 " + Currencies().homeCode + " = " + FormatRate(window.SystemRate()) + " USD");
  window.After();
  EXPECT_EQ(record.rate, 0);

  window.UseSystemSwitched(false);
  window.RateTyped("0.65");
  EXPECT_EQ(window.NewRateText(), "1 " + Currencies().homeCode + " = 0.65 USD");
  EXPECT_TRUE(window.OKEnabled());
  window.After();
  EXPECT_EQ(record.rate, 0.65);
  window.RateTyped("0");
  EXPECT_FALSE(window.OKEnabled());
  window.RateTyped("-1");
  EXPECT_FALSE(window.OKEnabled());

  TransactionRateRecord own{"USD", 0.58, period};
  CSetTransRate kept(own);
  EXPECT_FALSE(kept.UseSystemRate());
  EXPECT_EQ(kept.RateText(), "0.58");
}

}  // namespace
