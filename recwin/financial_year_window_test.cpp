// Show > Period Names... on the headless host over the sample: the Financial Year window in
// names mode shows only the two name grids (and OK and Cancel) in a 600 x 338 window; OK
// stores period names cut to 4 bytes (a broken UTF-8 character repaired) and year names,
// which survive reopening the document; Cancel stores nothing. The books stay sound.
#include "recwin/financial_year_window.h"

#include <gtest/gtest.h>

#include "documents/periods_and_tax.h"
#include "foundation/pstring.h"
#include "ui/framework/ad_hoc_text.h"
#include "dialogs/recwin_test_books.h"
#include "ui/framework/modal_forms.h"

namespace {

TEST(PeriodNameTextTest, StoredNamesAreFourBytesAndYearRowsNameTheirPlace) {
  const std::pair<const char*, const char*> names[] = {
      {"Jul", "Jul"}, {"July", "July"}, {"Julyish", "July"}, {"", ""},
      {"ab\xC3\xA9", "ab\xC3\xA9"},   // a whole two-byte character in four bytes
      {"abc\xC3\xA9", "abc?"},        // cut through its middle
  };
  for (const auto& [typed, stored] : names) EXPECT_EQ(StoredPeriodName(typed), stored) << typed;

  const std::pair<std::int32_t, const char*> rows[] = {
      {0, "Year 0 (previous)"}, {1, "Year 1 (current)"}, {2, "Year 2 (next)"}, {3, "Year 3 "}};
  for (const auto& [year, label] : rows) EXPECT_EQ(YearRowLabel(year, 101), label);
}

class PeriodNamesTest : public recwin_test::RecordWindowTest {
 protected:
  CPeriodsForm* OpenNames() {
    auto* form = new CPeriodsForm(true);
    EXPECT_TRUE(EnterModalState(form));
    EXPECT_TRUE(form->InitForm(kFinancialYearForm, nullptr, nullptr));
    ws.RunUntilIdle();
    return form;
  }
  // Types a name into the row's name cell, as the grid's editor takes it.
  static void TypeName(CPeriodsList& grid, std::int32_t row, const std::string& text) {
    ASSERT_TRUE(grid.ActivateCell({1, row}));
    ASSERT_NE(grid.editor, nullptr);
    grid.editor->SetText(text);
    ASSERT_TRUE(grid.CommitCell());
  }
  static std::string PeriodName(std::int16_t period) {
    Str255 name;
    return PStrToString(gPeriods->GetPeriodName(period, name));
  }
  static std::string YearName(int year) {
    Str255 name;
    return PStrToString(gPeriods->GetYearName(year, name));
  }
};

TEST_F(PeriodNamesTest, OnlyTheNameGridsShowAndOKKeepsTheNamesInTheDocument) {
  CPeriodsForm* form = OpenNames();
  ASSERT_NE(form, nullptr);
  ASSERT_NE(form->periodGrid, nullptr);
  ASSERT_NE(form->yearGrid, nullptr);
  for (std::int16_t item = 1; item <= form->ItemCount(); ++item) {
    const bool kept = item == CPeriodsForm::kYears || item == CPeriodsForm::kPeriods || item == CPeriodsForm::kOK ||
                      item == CPeriodsForm::kCancel || item == 4 || item == 5;  // 4, 5: blank labels
    if (!kept) EXPECT_FALSE(form->GetPane(item)->shown) << item;
  }
  EXPECT_EQ(form->periodGrid->rowCount, gPeriods->PeriodsPerYear());
  EXPECT_EQ(form->yearGrid->rowCount, gPeriods->YearNameCount());
  EXPECT_EQ(form->periodGrid->GetText(0, 1), PeriodName(101));
  EXPECT_EQ(form->periodGrid->Length_({1, 0}), 4);
  EXPECT_EQ(form->yearGrid->Length_({1, 0}), 9);
  ImageSurface* picture = ws.GetWindowImage(form->window->hwnd);
  ASSERT_NE(picture, nullptr);
  Rect client;
  form->window->GetInterior(client);
  EXPECT_LT(client.Width(), 610) << "the window shrinks to the grids";
  ExpectGolden(*picture, "period_names", "recwin");

  const int currentYear = gPeriods->Current() / 100;
  const std::string fourth = PeriodName(104);
  TypeName(*form->periodGrid, 0, "Julyish");
  TypeName(*form->periodGrid, 1, "abc\xC3\xA9");
  TypeName(*form->yearGrid, currentYear, "FY Now");
  Hit(*form, CPeriodsForm::kOK);
  EXPECT_TRUE(InnermostModalAnswer());
  EXPECT_EQ(PeriodName(101), "July");
  EXPECT_EQ(PeriodName(102), "abc?");
  EXPECT_EQ(YearName(currentYear), "FY Now");
  ExpectHealthy();

  books.Reopen();
  EXPECT_EQ(PeriodName(101), "July");
  EXPECT_EQ(PeriodName(102), "abc?");
  EXPECT_EQ(PeriodName(104), fourth) << "names not typed are kept";
  EXPECT_EQ(YearName(currentYear), "FY Now");
  ExpectHealthy();
}

TEST_F(PeriodNamesTest, CancelKeepsTheNamesAsTheyWere) {
  const std::string first = PeriodName(101), year = YearName(0);
  CPeriodsForm* form = OpenNames();
  ASSERT_NE(form, nullptr);
  TypeName(*form->periodGrid, 0, "Zzz");
  TypeName(*form->yearGrid, 0, "Gone");
  Hit(*form, CPeriodsForm::kCancel);
  EXPECT_FALSE(InnermostModalAnswer());
  EXPECT_EQ(PeriodName(101), first);
  EXPECT_EQ(YearName(0), year);
}

}  // namespace
