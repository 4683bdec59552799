// Tools > Change Currency Rate... on the headless host over the sample (home currency NZD,
// USD at 0.60): the dialog shows the old rate as a sentence, offers OK only for a positive
// rate other than the old one, questions a date outside the open periods, and OK posts the
// revaluation journal with its gain or loss line and keeps the rate in the document. Without
// foreign currencies the command only says so.
#include "recwin/exchange_rate_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "accounting/currency.h"
#include "app/command_dispatch.h"
#include "foundation/pstring.h"
#include "records/off_ledger.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_list.h"
#include "recwin/chart_list_window.h"
#include "recwin/new_books_test_fixture.h"
#include "dialogs/recwin_test_books.h"
#include "ui/framework/modal_forms.h"

namespace {

// The table takes each bound in turn: the unchanged rate, zero, a negative rate, one value on each
// side of 1e-7, and the two non-finite values, of which infinity would pass the plain comparisons.
TEST(ExchangeRateTextTest, RatesReadBackExactlyAndOnlyANewPositiveRateIsAccepted) {
  EXPECT_EQ(ExchangeRateText(0.7), "0.7000");
  EXPECT_EQ(ExchangeRateText(1.23456789), "1.23456789");
  EXPECT_EQ(ExchangeRateSentence("NZD", "0.7000", "USD"), "1 NZD = 0.7000 USD");
  const struct {
    double newRate, oldRate;
    bool accepted;
  } cases[] = {
      {0.65, 0.6, true},   {0.6, 0.6, false},  {0, 0.6, false},   {-0.5, 0.6, false},
      {1e-8, 0.6, false},  {2e-7, 0.6, true},  {std::numeric_limits<double>::quiet_NaN(), 0.6, false},
      {std::numeric_limits<double>::infinity(), 0.6, false},
  };
  for (const auto& c : cases) EXPECT_EQ(ExchangeRateAcceptable(c.newRate, c.oldRate), c.accepted) << c.newRate;
}

class SetExchangeRateTest : public recwin_test::RecordWindowTest {
 protected:
  using Item = CSetExchangeRate::Item;
  void SetUp() override {
    RecordWindowTest::SetUp();
    Currencies().homeCode = "NZD";  // the sample names none
  }
  // Enters the modal state and builds the form without running a modal loop, so the test itself
  // drives the dialog through Type and Hit and then reads the answer with InnermostModalAnswer.
  CSetExchangeRate* OpenDialog() {
    auto* form = new CSetExchangeRate;
    EXPECT_TRUE(EnterModalState(form));
    EXPECT_TRUE(form->InitForm(kExchangeRateForm, nullptr, nullptr));
    ws.RunUntilIdle();
    return form;
  }
  static double Rate(std::int16_t period) {
    // A Pascal string: the length byte 3, then the three letters, the same form that RefreshRates
    // passes after StringToPStr.
    const unsigned char usd[] = {3, 'U', 'S', 'D'};
    return GetCurrencyRateForPeriod(usd, period);
  }
  // Adds absolute balances so that movements of opposite sign cannot cancel: 50 on one account and
  // -50 on the other give 100, not 0.
  static double GainsAndLosses(std::int16_t period) {
    return std::fabs(posting_books::LedgerBalance("6810-", period)) +
           std::fabs(posting_books::LedgerBalance("6820-", period));
  }
};

// Follows one rate from the opening state through typing and OK to the reopened document, so the
// sentence, the journal, the balances and the stored rate are all checked against the same change
// from 0.6 to 0.5.
TEST_F(SetExchangeRateTest, ANewRatePostsTheRevaluationJournalAndStaysInTheDocument) {
  CSetExchangeRate* form = OpenDialog();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->ChosenCurrency(), "USD");
  const std::int16_t period = form->ChosenPeriod();
  EXPECT_EQ(period, CPeriods::Installed()->Current());
  EXPECT_EQ(form->GetTextString(Item::kOldText), "1 NZD = 0.6000 USD");
  EXPECT_EQ(form->GetTextString(Item::kNewRate), "0.6000");
  // The new rate was filled in from the old one, so the two are equal and OK must not be offered
  // yet.
  form->AdjustControls();
  EXPECT_FALSE(form->valid) << "the old rate again is no change";
  ImageSurface* picture = ws.GetWindowImage(form->window->hwnd);
  ASSERT_NE(picture, nullptr);
  ExpectGolden(*picture, "set_exchange_rate", "recwin");

  // Both figures are taken before OK, since the checks below compare against them.
  const double before = GainsAndLosses(period);
  const std::int32_t transactions = posting_books::AllTransactions()->Count();
  Type(*form, Item::kNewRate, "0.5");
  // The sentence repeats the text as typed, so it reads 0.5 and not 0.5000.
  EXPECT_EQ(form->GetTextString(Item::kNewText), "1 NZD = 0.5 USD");
  EXPECT_TRUE(form->valid);
  Hit(*form, Item::kOK);
  EXPECT_TRUE(InnermostModalAnswer());
  EXPECT_EQ(Rate(period), 0.5);
  EXPECT_EQ(posting_books::AllTransactions()->Count(), transactions + 1) << "one journal, not back-dated";
  EXPECT_NE(GainsAndLosses(period), before) << "the revaluation reached a gain or loss account";
  ExpectHealthy();

  // Reopening makes the next check read the rate from the saved document and not from memory.
  books.Reopen();
  EXPECT_EQ(Rate(CPeriods::Installed()->Current()), 0.5);
  ExpectHealthy();
}

TEST_F(SetExchangeRateTest, BadRatesAndDatesAreRefusedAndCancelChangesNothing) {
  CSetExchangeRate* form = OpenDialog();
  ASSERT_NE(form, nullptr);
  const std::int16_t period = form->ChosenPeriod();
  // "0" and "-1" lie below the smallest rate, as does "0.00000001", which is 1e-8; "0.6" equals
  // the old rate; "abc" and the empty text both parse to 0.
  for (const char* typed : {"0", "-1", "0.6", "0.00000001", "abc", ""}) {
    Type(*form, Item::kNewRate, typed);
    EXPECT_FALSE(form->valid) << typed;
    EXPECT_FALSE(form->GetPane(Item::kOK)->active) << typed;
  }
  // An acceptable rate is typed before the date checks, so that the later check can show that
  // moving the period does not replace it.
  Type(*form, Item::kNewRate, "0.7");
  EXPECT_TRUE(form->valid);

  // Before the open periods: questioned, and "No" keeps the focus there.
  form->SetDate(Item::kDate, MakeDate(1, 1, 1990));
  EXPECT_FALSE(form->ValidateField(Item::kDate));
  EXPECT_TRUE(AlertShown("Date is out of range"));
  // An empty date is refused at once, before any period is worked out for it.
  form->SetTextString(Item::kDate, "");
  EXPECT_FALSE(form->ValidateField(Item::kDate));
  // A date in the first open period moves the period there; the typed rate stays.
  const CPeriods& periods = *CPeriods::Installed();
  form->SetDate(Item::kDate, periods.EndDate(periods.FirstOpenPeriod()));
  EXPECT_TRUE(form->ValidateField(Item::kDate));
  EXPECT_EQ(form->ChosenPeriod(), periods.FirstOpenPeriod());
  EXPECT_EQ(form->GetTextString(Item::kNewRate), "0.7");

  Hit(*form, Item::kCancel);
  EXPECT_FALSE(InnermostModalAnswer());
  // Reads the period noted at the start, because the date check has since moved the popup to the
  // first open period.
  EXPECT_EQ(Rate(period), 0.6);
}

// EUR is added because it sorts before USD: a dialog without a preset starts on EUR, so a start on
// USD can only come from the highlighted row.
TEST_F(SetExchangeRateTest, TheCurrenciesListStartsTheNextDialogOnItsHighlightedCurrency) {
  // A second currency, which comes first by code.
  OwnedRecord euro = NewRecordOnSelection(kOffLedgerTable);
  euro->Clear();
  euro->SetTextFromString(OffLedgerFields::Kind, "CUR", 4);
  euro->SetTextFromString(OffLedgerFields::Name, "EUR", 16);
  // 0.55 is the rate that the second dialog must show as "0.5500".
  static_cast<COffLedger&>(*euro).WBalance(-1, 0.55);
  ASSERT_EQ(euro->Write(), noErr);

  DispatchAppCommand(12513);
  ws.RunUntilIdle();
  CChartList* list = OpenedChartListWindow(12513);
  ASSERT_NE(list, nullptr);
  // -1 means not found. The row is searched for by name, and the loop stops at the first match;
  // the assertion after it keeps a missing row from being selected.
  std::int32_t usd = -1;
  for (std::int32_t row = 0; row < list->Selection()->Count() && usd < 0; ++row)
    if (list->Record()->LoadAt(row) && posting_records::ShortText(*list->Record(), OffLedgerFields::Name) == "USD")
      usd = row;
  ASSERT_GE(usd, 0);
  list->frameOwner->list->selection.SelectRow(usd, false, true);
  list->PresetHighlightedCurrency();
  CSetExchangeRate* form = OpenDialog();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->ChosenCurrency(), "USD");
  Hit(*form, Item::kCancel);
  // The first dialog's Setup cleared the preset, and cancelling does not bring it back.
  form = OpenDialog();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->ChosenCurrency(), "EUR") << "the preset serves once";
  EXPECT_EQ(form->GetTextString(Item::kOldRate), "0.5500");
  Hit(*form, Item::kCancel);
}

using NoCurrencyTest = recwin_test::NewBooksWindowTest;

TEST_F(NoCurrencyTest, WithoutForeignCurrenciesTheCommandOnlySaysSo) {
  // Clears alerts left from opening the books, so that the count of one below belongs to this
  // command alone.
  TheHeadlessUIPort().Reset();
  const AppCommandOutcome outcome = DispatchAppCommand(kChangeCurrencyRateCommand);
  // The command counts neither as run nor as refused; the message is its only effect.
  EXPECT_FALSE(outcome.ran || outcome.refused);
  ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), 1u);
  EXPECT_EQ(TheHeadlessUIPort().Alerts()[0].message, "There are no foreign currencies");
}

}  // namespace
