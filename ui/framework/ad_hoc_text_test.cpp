// The in-place editor: its height follows its lines from one to eight, it sits inset on
// its cell and goes out of sight while the cell is scrolled away, the lookup button's
// box, and leaving it queues its release, which the main loop runs once (a disposed
// editor's queued chore does nothing). A date cell's calendar writes the chosen day into
// the text, follows what is typed and closes when the cell is left.
#include "ui/framework/ad_hoc_text.h"

#include <gtest/gtest.h>

#include "foundation/num_formatter.h"
#include "ui/framework/auto_complete.h"
#include "ui/framework/date_picker.h"
#include "ui/framework/framework_test_fixture.h"

namespace {

TEST(AdHocTextGeometryTest, HeightsPlacesAndTheLookupButton) {
  const struct {
    std::int32_t lines, height;
  } heights[] = {{0, 17}, {1, 17}, {3, 49}, {8, 129}, {12, 129}};
  for (const auto& h : heights) EXPECT_EQ(AdHocTextHeight(h.lines, 16, 1.0), h.height) << h.lines << " lines";
  EXPECT_EQ(AdHocTextHeight(2, 16, 1.5), 34);
  EXPECT_EQ(AdHocPlacement({10, 20, 90, 38}, {0, 0, 400, 300}, 'L'), (Rect{11, 22, 89, 36}));
  EXPECT_EQ(AdHocPlacement({10, 20, 90, 38}, {0, 0, 400, 300}, 'R'), (Rect{12, 22, 88, 36}));
  EXPECT_EQ(AdHocPlacement({10, 320, 90, 338}, {0, 0, 400, 300}, 'L'), (Rect{}));
  EXPECT_EQ(LookupButtonRect({0, 0, 100, 20}, 1.0), (Rect{89, 9, 100, 18}));
  EXPECT_EQ(LookupButtonRect({0, 0, 100, 20}, 1.5), (Rect{83, 3, 100, 17}));
}

class AdHocTextTest : public FrameworkTest {};

TEST_F(AdHocTextTest, GrowsToEightLinesAndReleasesItselfOnce) {
  CTestDirector* director = CTestDirector::Make(&application);
  auto* area = new CPane;
  area->InitPane(director->window, director, 300, 200, 0, 0, FIXEDLEFT, FIXEDTOP);
  area->Show();
  auto* text = new CAdHocText;
  text->lineHeight = 16;
  text->InitOverCell(area, director, {10, 20, 110, 40}, "one");
  ws.RunUntilIdle();
  EXPECT_EQ(text->height, AdHocTextHeight(1, 16, UIScaleFactor()));
  std::string lines = "1";
  for (int i = 2; i <= 12; ++i) lines += "\r\n" + std::to_string(i);
  text->SetText(lines);
  EXPECT_EQ(text->height, AdHocTextHeight(8, 16, UIScaleFactor()));
  text->SetText("");
  EXPECT_EQ(text->height, AdHocTextHeight(1, 16, UIScaleFactor()));
  // Kept, leaving changes nothing; else it hides and the queued chore disposes of it.
  EXPECT_FALSE(text->SetKeepAfterEdit(true));
  EXPECT_TRUE(text->LeaveField());
  EXPECT_EQ(text->releaseChore, nullptr);
  text->SetKeepAfterEdit(false);
  EXPECT_TRUE(text->LeaveField());
  EXPECT_NE(text->releaseChore, nullptr);
  EXPECT_FALSE(text->shown);
  EXPECT_EQ(application.RunChores(), 1);
  director->Dispose();
}

TEST_F(AdHocTextTest, AnEditorDisposedFirstDisarmsItsChore) {
  CTestDirector* director = CTestDirector::Make(&application);
  auto* area = new CPane;
  area->InitPane(director->window, director, 300, 200, 0, 0, FIXEDLEFT, FIXEDTOP);
  auto* text = new CAdHocText;
  text->InitOverCell(area, director, {10, 20, 110, 40}, "x");
  text->LeaveField();
  director->Dispose();  // the editor goes with its window
  EXPECT_EQ(application.RunChores(), 1);  // the chore runs and finds nothing to dispose of
}

TEST_F(AdHocTextTest, ADateCellOpensTheCalendarOnItsDate) {
  CTestDirector* director = CTestDirector::Make(&application);
  auto* area = new CPane;
  area->InitPane(director->window, director, 300, 200, 0, 0, FIXEDLEFT, FIXEDTOP);
  area->Show();
  auto* plain = new CAdHocText;
  plain->InitOverCell(area, director, {10, 20, 110, 40}, "");
  plain->OpenDatePicker();
  EXPECT_EQ(gAutoComplete, nullptr) << "only date cells have a calendar";
  plain->LeaveField();
  application.RunChores();

  auto* text = new CAdHocText;
  text->dateCell = true;
  text->InitOverCell(area, director, {10, 50, 110, 70}, "");
  text->SetItemDate(MakeDate(28, 1, 2026));
  text->OpenDatePicker();
  ws.RunUntilIdle();
  ASSERT_NE(gAutoComplete, nullptr);
  ASSERT_NE(gAutoComplete->datePicker, nullptr);
  EXPECT_EQ(gAutoComplete->field, text);
  EXPECT_EQ(gAutoComplete->datePicker->date, MakeDate(28, 1, 2026));
  // Down pressed in the cell moves a week, across the month's end, into the cell; Up back.
  ws.SendMessage(text->hwnd, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(text->ItemDate(), MakeDate(4, 2, 2026));
  ws.SendMessage(text->hwnd, WM_KEYDOWN, VK_UP, 0);
  ws.SendMessage(text->hwnd, WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(text->ItemDate(), MakeDate(21, 1, 2026));
  ws.SendMessage(text->hwnd, WM_KEYDOWN, VK_DOWN, 0);
  // The calendar follows a date typed into the cell.
  Str255 typed;
  StartNumFormatter().FormatDate(0, MakeDate(15, 3, 2026), typed);
  text->SetText(std::string(reinterpret_cast<const char*>(typed + 1), typed[0]));
  EXPECT_EQ(gAutoComplete->datePicker->date, MakeDate(15, 3, 2026));
  // Leaving the cell closes it.
  text->LeaveField();
  EXPECT_EQ(gAutoComplete, nullptr);
  application.RunChores();
  director->Dispose();
}

}  // namespace
