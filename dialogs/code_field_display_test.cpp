// The Budgets window's account field on an X display, driven from the program's own menus:
// Ctrl+6 (Show > Budgets) opens the window as the headless host draws it; "4@" typed into
// the account field and Tab open the Account Choices list; a click on account 4400 and on
// Use take it: the list closes and the grid goes to the row of 4400, as the headless twin's
// grid does when the same code is checked there.
#include <gtest/gtest.h>

#include "app/main_frame.h"
#include "controls/edit_text.h"
#include "platform/drawing/graphics.h"
#include "platform/window/window_layer.h"
#include "platform/window/window_system.h"
#include "platform/window/x11_test_display.h"
#include "recwin/budget_grid.h"
#include "recwin/budget_window.h"
#include "recwin/spreadsheet_form.h"
#include "ui/framework/window.h"

// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "app/sample_on_display_twin.h"

using namespace program_on_display;

TEST(CodeFieldOnDisplayTest, TheBudgetsAccountFieldOffersTheChoiceListAndGoesToTheChosenRow) {
  BV_REQUIRE_X_DISPLAY();
  for (const char* tool : {"xdotool", "import"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));
  const Window frame = both.frame;
  CWindowSystem& ws = both.layer->Windows();
  CMainFrame* twin = both.twin.get();
  ASSERT_TRUE(OpenSpreadsheetWindow(false));  // the window the program opens
  ws.RunUntilIdle();
  CBudgetWindow* budgets = OpenedBudgetWindow();
  ASSERT_NE(budgets, nullptr);
  const Rect outer = ws.GetWindowRect(twin->Frame());
  const Rect child = ws.GetWindowRect(budgets->window->hwnd);
  const Rect area = child.Offset(-outer.left, -outer.top);
  ImageSurface* fresh = ws.GetWindowImage(twin->Frame());
  ASSERT_NE(fresh, nullptr);
  auto opened = std::make_unique<ImageSurface>(fresh->Width(), fresh->Height());
  opened->SetPixels(fresh->Pixels());

  // Show > Budgets by its accelerator, asked again until the sample has opened.
  const Point middle{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), std::to_string(middle.x), std::to_string(middle.y)}));
  int differing = -1;
  for (int attempt = 0; attempt < 6 && differing != 0; ++attempt) {
    ASSERT_TRUE(XdoTool({"key", "ctrl+6"}));
    differing = SettlesTo(frame, *opened, area);
  }
  EXPECT_EQ(differing, 0) << "the Budgets window differs from the headless picture";

  // The twin: 4400 checked in the account field and left by Tab.
  auto* account = dynamic_cast<CXEditText*>(budgets->GetPane(kBudgetAccountField));
  ASSERT_NE(account, nullptr);
  budgets->SelectItem(kBudgetAccountField);
  account->SetText("4400");
  budgets->TabToNextItem();
  ws.RunUntilIdle();
  ImageSurface* chosen = ws.GetWindowImage(twin->Frame());
  ASSERT_NE(chosen, nullptr);
  CPane* grid = budgets->GetPane(kBudgetGrid);
  const Point gridTopLeft = grid->LocalToScreen({grid->frame.left, grid->frame.top});
  const Rect gridArea{gridTopLeft.x - outer.left, gridTopLeft.y - outer.top,
                      gridTopLeft.x - outer.left + grid->frame.Width(), gridTopLeft.y - outer.top + grid->frame.Height()};

  // The display: "4@" and Tab open the list.
  const Point field = account->LocalToScreen({account->frame.left + 10, account->frame.top + 8});
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), std::to_string(field.x - outer.left),
                       std::to_string(field.y - outer.top)}));
  ASSERT_TRUE(XdoTool({"click", "1"}));
  ASSERT_TRUE(XdoTool({"type", "--delay", "30", "4@"}));
  ASSERT_TRUE(XdoTool({"key", "Tab"}));
  Window choices = 0;
  ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return (choices = FindByTitle(both.display, "Account Choices")) != 0; }))
      << "the choice list did not open";
  // A click on the row of 4400 (the fifth), then on Use: FORM 13224's places.
  const auto clickIn = [&](int x, int y) {
    return XdoTool({"mousemove", "--window", std::to_string(choices), std::to_string(x), std::to_string(y)}) &&
           XdoTool({"click", "1"});
  };
  ASSERT_TRUE(clickIn(97, 117));
  ASSERT_TRUE(clickIn(606, 344));
  ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return FindByTitle(both.display, "Account Choices") == 0; }))
      << "the choice list did not close";
  EXPECT_EQ(SettlesTo(frame, *chosen, gridArea), 0) << "the grid is not at the row of 4400";
  EXPECT_EQ(budgets->grid->RowName(budgets->grid->current.row), "4400");

  budgets->CancelAndClose();
  // File > Exit: the keys go to the frame under the pointer; the menu is used once its
  // title shows it open.
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), std::to_string(middle.x), std::to_string(middle.y)}));
  const Rect fileTitle{4, 28, 44, 50};
  std::unique_ptr<ImageSurface> closedMenu = Grab(frame);
  ASSERT_NE(closedMenu, nullptr);
  ASSERT_TRUE(XdoTool({"key", "alt+f"}));
  EXPECT_TRUE(Within(std::chrono::seconds(10), [&] {
    std::unique_ptr<ImageSurface> now = Grab(frame);
    return now && Differing(*closedMenu, *now, fileTitle) > 0;
  })) << "the File menu did not open";
  both.twin.reset();
  CloseDocument(false);
  for (const char* key : {"Up", "Return"}) ASSERT_TRUE(XdoTool({"key", key}));
  // Nothing is left to ask about: budgets were written as they were typed.
  EXPECT_EQ(WaitFor(both.running.pid, std::chrono::seconds(30)), 0);
  both.running.pid = 0;
}
