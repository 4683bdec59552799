// The Start at Label window: it shows the sheet the printer describes, a click on a label
// chooses it, OK gives it back and Cancel cancels the print run; without windows the first
// label is used.
#include "dialogs/start_label_window.h"

#include <gtest/gtest.h>

#include "controls/form_items.h"
#include "foundation/app_flags.h"
#include "ui/framework/framework_test_fixture.h"

class StartLabelWindowTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    InstallFormItems();
    // A4 with three labels of 185 x 100 across and eight down.
    record.paper = record.page = {0, 0, 595, 842};
    record.margins = {20, 21, 20, 21};
    record.labelWidth = 185;
    record.labelHeight = 100;
    record.chosen = 4;
  }
  // Runs the window; act gets it once it is open, then the key answers it.
  bool Run(const std::function<void(CStartLabel&)>& act, int key) {
    return RunAnswering<CStartLabel>(act, key, [&] { return AskStartLabelWindow(record); });
  }
  // The middle of label n on the sheet pane.
  static Point Middle(const CLayoutPane& sheet, std::int32_t n) {
    for (std::int32_t y = sheet.frame.top; y < sheet.frame.bottom; ++y)
      for (std::int32_t x = sheet.frame.left; x < sheet.frame.right; ++x)
        if (sheet.LabelUnder({x, y}) == n) return {x + 3, y + 3};
    return {-1, -1};
  }

  StartLabelRecord record;
};

TEST_F(StartLabelWindowTest, AClickedLabelIsWhereThePrintStarts) {
  std::int32_t shownFirst = 0;
  EXPECT_TRUE(Run(
      [&](CStartLabel& form) {
        CLayoutPane* sheet = form.Sheet();
        ASSERT_NE(sheet, nullptr);
        EXPECT_TRUE(sheet->wantsClicks) << "the window's clicks reach the sheet";
        shownFirst = sheet->record.chosen;
        EXPECT_EQ(sheet->LabelUnder({sheet->frame.left, sheet->frame.top}), 0) << "the margin is no label";
        sheet->DoClick(Middle(*sheet, 7), CMachineEvent{});
      },
      VK_RETURN));
  EXPECT_EQ(shownFirst, 1) << "it opens on the first label";
  EXPECT_EQ(record.chosen, 7);

  EXPECT_FALSE(Run([](CStartLabel& form) { form.Sheet()->DoClick(Middle(*form.Sheet(), 9), CMachineEvent{}); },
                   VK_ESCAPE));
  EXPECT_EQ(record.chosen, 7) << "Cancel leaves the record";

  const bool headless = HeadlessFlag;
  HeadlessFlag = true;
  record.chosen = 5;
  EXPECT_TRUE(AskStartLabelWindow(record));
  EXPECT_EQ(record.chosen, 5);
  HeadlessFlag = headless;
}
