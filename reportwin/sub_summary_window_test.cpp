// The Subsummary Setup window over a part's sub-summary read from a report file: OK
// re-reads each level from the table of groupable fields and keeps its length within the
// field's maximum, Colour and Type levels store the codes' widths, levels are inserted and
// removed between one and five, and Cancel leaves the sub-summary byte for byte as it was.
#include "reportwin/sub_summary_window.h"

#include <gtest/gtest.h>

#include "reportwin/part_settings_window_test_fixture.h"
#include "ui/framework/pane.h"

namespace {

// Lines of the level popups, counted from 1; they must follow the scope table if its rows change
// order.
constexpr std::int16_t kDepartmentRow = 6, kColourRow = 10, kTypeRow = 11, kCategory2Row = 3;

// The helpers count levels from 1, as the window shows them, while the form's arrays count from 0.
// Level 2's popup is item 3 + 2 - 1 = 4.
class SubSummaryWindowTest : public ReportWindowTest {
 protected:
  // Runs the window on the heading part's sub-summary; act then the key answer it.
  bool Run(const std::function<void(CSummaryForm&)>& act, int key) {
    // The sub-summary is an optional that is dereferenced here, so part 0 must hold one before Run
    // or Spec is used.
    return RunAnswering<CSummaryForm>(act, key, [&] { return RunSubSummarySettings(*report.parts[0].subSummary); });
  }
  SubSummarySpec& Spec() { return *report.parts[0].subSummary; }
  static void Choose(CSummaryForm& form, int level, std::int16_t row) {
    // The popup is set before the hit because ItemHit takes the chosen row from GetPopupItem.
    form.SetPopupItem(std::int16_t(CSummaryForm::M_LEVEL1 + level - 1), row);
    form.ItemHit(std::int16_t(CSummaryForm::M_LEVEL1 + level - 1));
  }
  static void Slide(CSummaryForm& form, int level, std::int16_t value) {
    form.SetControlValue(std::int16_t(CSummaryForm::S_1 + level - 1), value);
    form.ItemHit(std::int16_t(CSummaryForm::S_1 + level - 1));
  }
  static bool RowShown(CSummaryForm& form, int level) {
    // The popup stands for the whole row, since ShowLevelRow shows or hides a row's four items
    // together.
    return form.GetPane(std::int16_t(CSummaryForm::M_LEVEL1 + level - 1))->IsVisible();
  }
};

TEST_F(SubSummaryWindowTest, OkRereadsTheLevelsFromTheTableOfFields) {
  ASSERT_TRUE(report.parts[0].subSummary.has_value());
  ASSERT_EQ(Spec(), InitDefaultSubSummary()) << "the fixture's part holds the default";
  ASSERT_TRUE(Run(
      [&](CSummaryForm& form) {
        EXPECT_TRUE(RowShown(form, 2));
        EXPECT_FALSE(RowShown(form, 3)) << "only the levels in use show";
        EXPECT_EQ(form.GetPopupItem(CSummaryForm::M_LEVEL1), 1);      // Category
        EXPECT_EQ(form.GetPopupItem(CSummaryForm::M_LEVEL1 + 1), 2);  // Account
        ws.RunUntilIdle();
        ImageSurface* picture = ws.GetWindowImage(form.window->hwnd);
        // A fatal assertion here leaves only the lambda, not the test body.
        ASSERT_NE(picture, nullptr);
        ExpectGolden(*picture, "sub_summary_default", "reportwin");
      },
      VK_RETURN));
  const CReportDocument again = Reread();
  const SubSummarySpec& spec = *again.parts[0].subSummary;
  ASSERT_EQ(spec.levelCount, 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(spec.levels[i].headingExpression, "=SubSummaryScopeDesc") << i;
    EXPECT_EQ(spec.levels[i].subtotalExpression, "=`Subtotal for ` + SubSummaryScopeDesc") << i;
    EXPECT_EQ(spec.levels[i].length, 7) << i;
  }
  // Both levels carry the same expressions, so the field numbers are what show that their order
  // was kept.
  EXPECT_EQ(spec.levels[0].field, 7);
  EXPECT_EQ(spec.levels[1].field, 4);
}

TEST_F(SubSummaryWindowTest, LengthsFollowTheSlidersWithinEachFieldsMaximum) {
  // The slider value and the stored length differ only for Colour and Type, whose lengths After
  // replaces with 7 and 2; the other two rows must store the slider's value.
  struct Case {
    std::int16_t row, slider, stored;
    const char* what;
  } cases[] = {
      {kColourRow, 1, 7, "Colour stores the width 7 whatever its slider shows"},
      {kTypeRow, 1, 2, "Type stores the width 2"},
      {kCategory2Row, 12, 12, "Category 2 keeps its slider"},
      {kDepartmentRow, 5, 5, "Department at its maximum"},
  };
  for (const Case& c : cases) {
    // OK wrote the last case into the part, so each case starts again from the default.
    Spec() = InitDefaultSubSummary();
    ASSERT_TRUE(Run(
        [&](CSummaryForm& form) {
          Choose(form, 2, c.row);
          Slide(form, 2, c.slider);
        },
        VK_RETURN));
    EXPECT_EQ(Spec().levels[1].length, c.stored) << c.what;
    EXPECT_EQ(Spec().levels[1].table, SubSummaryScopeRow(c.row).table) << c.what;
    EXPECT_EQ(Spec().levels[1].field, SubSummaryScopeRow(c.row).field) << c.what;
  }
  // The spec still holds the last case, Department, whose subtotal text came from its table row.
  EXPECT_EQ(Spec().levels[1].subtotalExpression, "=`Subtotal for ` + SubSummaryScopeDesc");

  // From Category 2 at 12 to Department: the slider is held to Department's 5.
  Spec() = InitDefaultSubSummary();
  ASSERT_TRUE(Run(
      [&](CSummaryForm& form) {
        Choose(form, 2, kCategory2Row);
        Slide(form, 2, 12);
        // ItemHit reads 12 from the slider into the level, then RefreshLevels cuts it to
        // Department's 5 and sets the slider to match.
        Choose(form, 2, kDepartmentRow);
        EXPECT_EQ(form.GetControlValue(CSummaryForm::S_1 + 1), 5);
      },
      VK_RETURN));
  EXPECT_EQ(Spec().levels[1].length, 5);
  EXPECT_EQ(Spec().levels[1].table, 1);
}

TEST_F(SubSummaryWindowTest, LevelsAreInsertedAndRemovedBetweenOneAndFive) {
  ASSERT_TRUE(Run(
      [&](CSummaryForm& form) {
        Choose(form, 2, kDepartmentRow);
        Slide(form, 2, 3);
        // Two levels become three: Department is copied from slot 1 to slot 2 and also stays in
        // slot 1.
        form.ItemHit(CSummaryForm::B_INS1);  // after Category: a copy of Department
        EXPECT_EQ(form.WorkingCopy().levelCount, 3);
        EXPECT_TRUE(RowShown(form, 3));
        EXPECT_EQ(form.GetPopupItem(CSummaryForm::M_LEVEL1 + 2), kDepartmentRow);
        EXPECT_EQ(form.GetControlValue(CSummaryForm::S_1 + 2), 3) << "the moved level keeps its length";
        // These two hits insert after the last level, where nothing has to move, and take the
        // count from three to four and then five.
        form.ItemHit(CSummaryForm::B_INS1 + 2);
        form.ItemHit(CSummaryForm::B_INS1 + 3);
        EXPECT_EQ(form.WorkingCopy().levelCount, 5);
        // WorkingCopy returns a reference to the live data, so the comparison needs a copy taken
        // before the refused insert.
        const SubSummarySpec five = form.WorkingCopy();
        form.ItemHit(CSummaryForm::B_INS1);
        EXPECT_EQ(form.WorkingCopy(), five) << "a sixth level is refused";
        ws.RunUntilIdle();
        ImageSurface* picture = ws.GetWindowImage(form.window->hwnd);
        ASSERT_NE(picture, nullptr);
        ExpectGolden(*picture, "sub_summary_five", "reportwin");
        // Removing level 1 moves the others up and puts Department first. The loop then removes
        // the last row each time, 4, 3 and 2, so Department stays in place.
        form.ItemHit(CSummaryForm::B_DEL1);
        for (int last = 4; last > 1; --last) form.ItemHit(std::int16_t(CSummaryForm::B_DEL1 + last - 1));
        EXPECT_EQ(form.WorkingCopy().levelCount, 1);
        EXPECT_FALSE(RowShown(form, 2));
        form.ItemHit(CSummaryForm::B_DEL1);
        EXPECT_EQ(form.WorkingCopy().levelCount, 1) << "the last level stays";
      },
      VK_RETURN));
  ASSERT_EQ(Spec().levelCount, 1);
  // Table 1 is Department's, which began as level 2.
  EXPECT_EQ(Spec().levels[0].table, 1) << "the levels moved up over the removed ones";
}

TEST_F(SubSummaryWindowTest, CancelLeavesTheSpecificationAsItWas) {
  Spec().levelCount = 7;  // more than the window shows: it shows five
  // Taken after the count is set to 7, so a count of five written back by Cancel would show as a
  // difference.
  const std::string before = Bytes(report);
  EXPECT_FALSE(Run(
      [&](CSummaryForm& form) {
        EXPECT_EQ(form.WorkingCopy().levelCount, 5);
        // A changed field and a removed level make the working copy differ from the part in
        // content as well as in count.
        Choose(form, 1, kTypeRow);
        form.ItemHit(CSummaryForm::B_DEL1 + 1);
      },
      VK_ESCAPE));
  EXPECT_EQ(Bytes(report), before);
}

}  // namespace
