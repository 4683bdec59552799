// Terms... of a purchase invoice: the Discount Terms window opens on the invoice's own
// terms, its number fields on only with the box checked and a kind of terms chosen; OK
// stores the flag and, with the box checked, the terms and discount; Cancel stores nothing.
#include "trnentry/discount_terms_window.h"

#include <gtest/gtest.h>

#include <string>

#include "records/raw_fields.h"
#include "records/transaction.h"
#include "trnentry/transaction_window_test_fixture.h"

namespace {

using T = CTermsForm;
constexpr int kReturnKey = 13, kEscapeKey = 27;
constexpr std::uint32_t kOwnTermsFlag = 0x400000;

class DiscountTermsWindowTest : public TransactionWindowTest {};

TEST_F(DiscountTermsWindowTest, TheWindowShowsAndStoresTheInvoicesOwnTerms) {
  CTrnForm* w = OpenNewTransactionWindow(kTransCI);
  ASSERT_NE(w, nullptr);
  ws.RunUntilIdle();
  Type(*w, CTrnForm::kName, "KIWIMET");
  CTransaction& trans = w->Transaction();
  const struct {
    std::int16_t terms;
    std::int16_t line;
    const char* days;
    const char* label;
    bool numbersOn;
  } cases[] = {
      {-20, T::kNextMonth, "20", "th day of month", true},
      {14, T::kWithinDays, "14", "days following", true},
      {0, T::kNoTerms, "10", "", false},  // the days offered should the user choose terms
  };
  for (const auto& c : cases) {
    SetField32(trans, TransactionFields::Flags, RawField32(trans, TransactionFields::Flags) | kOwnTermsFlag);
    SetField16(trans, TransactionFields::PromptPaymentTerms, std::uint16_t(c.terms));
    bool seen = false;
    RunAnswering<CTermsForm>(
        [&](CTermsForm& f) {
          seen = true;
          EXPECT_TRUE(f.IsSet(T::C_PPDHEAD));
          EXPECT_EQ(f.GetPopupItem(T::M_TERMSPPD), c.line);
          EXPECT_EQ(f.GetTextString(T::E_TERMSPPD), c.days);
          EXPECT_EQ(f.GetTextString(T::T_TERMSPPD), c.label);
          EXPECT_EQ(f.GetPane(T::E_PPD)->active, c.numbersOn);
        },
        kEscapeKey, [&] {
          w->ItemHit(CTrnForm::kTerms);
          return true;
        });
    EXPECT_TRUE(seen) << c.terms;
  }
  // Within 7 days at 5%, then the box unchecked: the flag goes, the invoice's terms stay.
  RunAnswering<CTermsForm>(
      [&](CTermsForm& f) {
        f.SetPopupItem(T::M_TERMSPPD, T::kWithinDays);
        f.SetLong(T::E_TERMSPPD, 7);
        f.SetFloat(T::E_PPD, 5);
      },
      kReturnKey, [&] {
        w->ItemHit(CTrnForm::kTerms);
        return true;
      });
  EXPECT_EQ(std::int16_t(RawField16(trans, TransactionFields::PromptPaymentTerms)), 7);
  EXPECT_FLOAT_EQ(float(trans.GetNumber(TransactionFields::PromptPaymentDisc)), 5.0f);
  EXPECT_TRUE(w->modified);
  RunAnswering<CTermsForm>(
      [&](CTermsForm& f) {
        f.SetChecked(T::C_PPDHEAD, false);
        f.ItemHit(T::C_PPDHEAD);
        EXPECT_FALSE(f.GetPane(T::E_TERMSPPD)->active);
      },
      kReturnKey, [&] {
        w->ItemHit(CTrnForm::kTerms);
        return true;
      });
  EXPECT_EQ(RawField32(trans, TransactionFields::Flags) & kOwnTermsFlag, 0u);
  Discard(*w);
}

}  // namespace
