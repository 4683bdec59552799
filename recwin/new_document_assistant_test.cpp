// The new-document assistant on the headless host over a document just made: the Accounts
// QuickSetup step previews the minimal chart of the chosen localisation and, with Use,
// makes it the document's chart and country; the Financial Year step sets the periods up
// from the chosen start month as a new document file gets them. The books check clean.
#include "recwin/financial_year_window.h"

#include <gtest/gtest.h>

#include "accounting/periods.h"
#include "accounting/posting_test_util.h"
#include "admin/diagnostic_test_util.h"
#include "admin/ledger_integrity_check.h"
#include "app/composition_root.h"
#include "controls/form_items.h"
#include "documents/document_test_util.h"
#include "documents/global.h"
#include "documents/periods_and_tax.h"
#include "foundation/pstring.h"
#include "records/schema_tables.h"
#include "recwin/accounts_setup_preview.h"
#include "recwin/accounts_setup_window.h"
#include "recwin/new_books_test_fixture.h"
#include "recwin/year_setup_window.h"
#include "ui/framework/ad_hoc_text.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/pane.h"

namespace {

using NewDocumentAssistantTest = recwin_test::NewBooksWindowTest;

TEST(PreviousYearEndTest, TheLastDayBeforeTheStartMonthNotAfterToday) {
  const Date1904 today = MakeDate(15, 6, 2026);
  EXPECT_EQ(PreviousYearEnd(4, today), MakeDate(31, 3, 2026));
  EXPECT_EQ(PreviousYearEnd(7, today), MakeDate(30, 6, 2025));
  EXPECT_EQ(PreviousYearEnd(1, today), MakeDate(31, 12, 2025));
  EXPECT_EQ(PreviousYearEnd(3, MakeDate(1, 3, 2024)), MakeDate(29, 2, 2024));
}

TEST(YearSetupTest, LabelsAndTheYearThatHoldsToday) {
  const Date1904 february = MakeDate(10, 2, 2026);
  EXPECT_EQ(YearLabel(-2, false, february), "2024/25");
  EXPECT_EQ(YearLabel(0, true, february), "2026");
  EXPECT_EQ(YearLabel(0, false, MakeDate(1, 1, 1999)), "1999/00");
  // Items run from this year - 6 (1) to this year + 1 (8).
  EXPECT_EQ(YearItemHoldingToday(1, february), 7);
  EXPECT_EQ(YearItemHoldingToday(4, february), 6) << "April to March: the year began last April";
  EXPECT_EQ(YearItemHoldingToday(2, february), 7) << "a year starting in today's month";
}

// The simple year window: the shape and the year chosen give the period names, the end
// of the first period (201) and of the opening one (112), and the year names.
TEST_F(NewDocumentAssistantTest, TheSimpleYearWindowSetsThePeriodsUpFromTheYearChosen) {
  const int thisYear = DateYear(DateToday());
  const struct {
    std::int16_t shape;
    const char* first;
    const char* last;
    int firstEndMonth, openingEndMonth;  // openingEndMonth of the year before
    bool plain;
  } cases[] = {{4, "Apr", "Mar", 4, 3, false}, {1, "Jan", "Dec", 1, 12, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    CYearSetup* year = Open<CYearSetup>(kYearSetupForm);
    ASSERT_NE(year, nullptr);
    EXPECT_FALSE(year->GetPane(CYearSetup::kMore)->shown) << "More Options outside the assistant";
    year->SetPopupItem(CYearSetup::kShape, c.shape);
    Hit(*year, CYearSetup::kShape);
    year->SetPopupItem(CYearSetup::kYear, 5);  // two years back
    const int y = thisYear - 2;
    Hit(*year, CYearSetup::kOK);
    EXPECT_TRUE(InnermostModalAnswer());
    Str255 name;
    EXPECT_EQ(PStrToString(gPeriods->GetPeriodName(201, name)), c.first);
    EXPECT_EQ(PStrToString(gPeriods->GetPeriodName(212, name)), c.last);
    EXPECT_EQ(gPeriods->EndDate(201), MakeDate(1, c.firstEndMonth + 1 > 12 ? 1 : c.firstEndMonth + 1,
                                               c.firstEndMonth == 12 ? y + 1 : y) - 86400);
    EXPECT_EQ(gPeriods->EndDate(112), MakeDate(1, c.shape, y) - 86400);
    for (int n = 0; n < 4; ++n)
      EXPECT_EQ(PStrToString(gPeriods->GetYearName(n, name)), YearLabel(y - 2 + n - thisYear, c.plain, DateToday()));
    EXPECT_GE(gPeriods->EndDate(gPeriods->Current()), DateToday()) << "periods open up to today";
    EXPECT_EQ(diagnostic_test::CheckLines(&CheckChartStructure).back(), "Ledgers OK");
  }
}

// In the assistant More Options confirms the simple window and asks for the full one, whose
// Fewer Options asks for the simple one again.
TEST_F(NewDocumentAssistantTest, TheYearWindowsAskToSwitch) {
  const auto asks = [&](auto* form, std::int16_t id, std::int16_t button) {
    YearWindowSwitch turn;
    EXPECT_TRUE(EnterModalState(form));
    EXPECT_TRUE(form->InitForm(id, &turn, nullptr));
    ws.RunUntilIdle();
    EXPECT_TRUE(form->GetPane(button)->shown);
    Hit(*form, button);
    return turn.asked && InnermostModalAnswer();
  };
  EXPECT_TRUE(asks(new CYearSetup, kYearSetupForm, CYearSetup::kMore));
  EXPECT_TRUE(asks(new CPeriodsForm, kFinancialYearForm, CPeriodsForm::kFewer));
}

TEST_F(NewDocumentAssistantTest, TheChartAndTheYearOfTheChosenCountryAreSetUp) {
  CAccountsSetup* chart = Open<CAccountsSetup>(kAccountsSetupForm);
  ASSERT_NE(chart, nullptr);
  chart->SetPopupItem(CAccountsSetup::kLocalisation, 3);  // UK [V.A.T.]
  Hit(*chart, CAccountsSetup::kLocalisation);
  EXPECT_EQ(chart->ChosenLetter(), 'G');
  EXPECT_NE(chart->Preview()->RowsText(false).find("VATPAID"), std::string::npos);
  EXPECT_FALSE(chart->GetPane(CAccountsSetup::kProvince)->shown);
  Hit(*chart, CAccountsSetup::kUse);
  EXPECT_TRUE(InnermostModalAnswer());
  EXPECT_EQ(gGlobal->CountryLetter(), 'G');
  for (const char* code : {"PL", "ACCPAY", "ACCREC", "BANK1", "VATPAID", "VATREC", "SETUP"})
    EXPECT_TRUE(HasAccount(code)) << code;
  EXPECT_FALSE(HasAccount("GSTPAID"));

  CPeriodsForm* year = Open<CPeriodsForm>(kFinancialYearForm);
  ASSERT_NE(year, nullptr);
  year->SetPopupItem(CPeriodsForm::kStartMonth, 4);  // April
  Hit(*year, CPeriodsForm::kStartMonth);
  const Date1904 yearEnd = PreviousYearEnd(4, DateToday());
  EXPECT_EQ(year->GetDate(CPeriodsForm::kEndDate), yearEnd);
  Hit(*year, CPeriodsForm::kOK);
  EXPECT_TRUE(InnermostModalAnswer());
  Str255 name;
  EXPECT_EQ(PStrToString(gPeriods->GetPeriodName(201, name)), "Apr");
  EXPECT_EQ(gPeriods->EndDate(112), yearEnd);
  EXPECT_GE(gPeriods->EndDate(gPeriods->Current()), DateToday());

  EXPECT_EQ(diagnostic_test::CheckLines(&CheckChartStructure).back(), "Ledgers OK");
  EXPECT_NEAR(posting_books::TrialBalance(gPeriods->Current()), 0, 0.005);
}

TEST_F(NewDocumentAssistantTest, ThePeriodsOfAYearAreTwelveThirteenWithEndOrNumbered) {
  CPeriodsForm* year = Open<CPeriodsForm>(kFinancialYearForm);
  ASSERT_NE(year, nullptr);
  ASSERT_NE(year->periodGrid, nullptr);
  EXPECT_TRUE(year->GetPane(CPeriodsForm::kPeriods)->shown);
  auto names = [&] {
    std::string joined;
    for (std::int32_t row = 0; row < year->periodGrid->rowCount; ++row)
      joined += (row ? "," : "") + year->periodGrid->GetText(row, 1);
    return joined;
  };
  year->SetPopupItem(CPeriodsForm::kStartMonth, 4);  // April
  year->SetChecked(CPeriodsForm::kThirteen, true);
  Hit(*year, CPeriodsForm::kStartMonth);
  EXPECT_EQ(names(), "Apr,May,Jun,Jul,Aug,Sep,Oct,Nov,Dec,Jan,Feb,Mar,End");
  EXPECT_EQ(year->GetPopupItem(CPeriodsForm::kPeriodCount), 12);

  year->SetChecked(CPeriodsForm::kOther, true);
  year->SetPopupItem(CPeriodsForm::kPeriodCount, 3);  // 4 periods
  Hit(*year, CPeriodsForm::kOther);
  EXPECT_EQ(names(), "P1,P2,P3,P4");
  year->SetPopupItem(CPeriodsForm::kPeriodCount, 14);  // 15 periods
  Hit(*year, CPeriodsForm::kPeriodCount);
  EXPECT_EQ(names(), "P1,P2,P3,P4,P5,P6,P7,P8,P9,P10,P11,P12,????,????,????");

  // Thirteen again, the fourth renamed in the grid: OK keeps the structure and the names.
  year->SetChecked(CPeriodsForm::kThirteen, true);
  Hit(*year, CPeriodsForm::kThirteen);
  ASSERT_TRUE(year->periodGrid->ActivateCell({1, 3}));
  year->periodGrid->editor->SetText("July");
  Hit(*year, CPeriodsForm::kOK);
  EXPECT_TRUE(InnermostModalAnswer());
  EXPECT_EQ(gPeriods->PeriodsPerYear(), 13);
  Str255 name;
  EXPECT_EQ(PStrToString(gPeriods->GetPeriodName(104, name)), "July");
  EXPECT_EQ(PStrToString(gPeriods->GetPeriodName(113, name)), "End");
  EXPECT_EQ(gPeriods->EndDate(113), PreviousYearEnd(4, DateToday())) << "the end period ends with the twelfth";
  EXPECT_EQ(diagnostic_test::CheckLines(&CheckChartStructure).back(), "Ledgers OK");
  EXPECT_NEAR(posting_books::TrialBalance(gPeriods->Current()), 0, 0.005);
}

}  // namespace
