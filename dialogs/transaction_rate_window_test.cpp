// The Currrency Rate window on a US dollar transaction of the sample: with no rate of its own
// the box is checked and the rate field off, OK leaving 0 (the system rate); unchecked, a
// rate typed is shown against the home currency and returned; OK is off for a rate of 0 or
// less.
#include "dialogs/transaction_rate_window.h"

#include <gtest/gtest.h>

#include "accounting/currency.h"
#include "accounting/periods.h"
#include "dialogs/recwin_test_books.h"

namespace {

constexpr int kReturnKey = 13;

class TransactionRateWindowTest : public recwin_test::RecordWindowTest {
 protected:
  bool Run(TransactionRateRecord& record, const std::function<void(CTransRateForm&)>& act) {
    return RunAnswering<CTransRateForm>(act, kReturnKey, [&] { return RunTransactionRate(record); });
  }
};

TEST_F(TransactionRateWindowTest, TheSystemRateOrATypedOne) {
  using F = CTransRateForm;
  const std::int16_t period = CPeriods::Installed()->Current();
  TransactionRateRecord record{"USD", 0, period};
  EXPECT_TRUE(Run(record, [](F& f) {
    EXPECT_TRUE(f.IsSet(F::C_SYS));
    EXPECT_FALSE(f.GetPane(F::E_NEWRATE)->active);
    EXPECT_EQ(f.GetTextString(F::E_NEWRATE), f.GetTextString(F::T_OLDRATE));
  }));
  EXPECT_EQ(record.rate, 0);

  record.rate = 0.58;
  EXPECT_TRUE(Run(record, [](F& f) {
    EXPECT_FALSE(f.IsSet(F::C_SYS));
    EXPECT_TRUE(f.GetPane(F::E_NEWRATE)->active);
    for (const char* refused : {"0", "-1"}) {
      f.SetTextString(F::E_NEWRATE, refused);
      f.ItemHit(F::E_NEWRATE);
      EXPECT_FALSE(f.GetPane(F::B_OK)->active) << refused;
    }
    f.SetTextString(F::E_NEWRATE, "0.65");
    f.ItemHit(F::E_NEWRATE);
    EXPECT_EQ(f.GetTextString(F::T_NEW), "1 " + Currencies().homeCode + " = 0.65 USD");
    EXPECT_TRUE(f.GetPane(F::B_OK)->active);
  }));
  EXPECT_DOUBLE_EQ(record.rate, 0.65);
}

}  // namespace
