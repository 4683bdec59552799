// In a new sales invoice's lines, a line pressed with Ctrl and Shift held and carried down
// to another line moves there: the lines show in their new order, and the invoice is left
// unsaved.
#include <optional>
#include <string>

#include "journeys/journey.h"
#include "platform/drawing/graphics.h"
#include "platform/window/headless_host.h"
#include "platform/window/window_types.h"

namespace {

constexpr char kInvoice[] = "New Sales Invoice";

class LineDragJourney : public CJourney {
 protected:
  std::optional<DrawnText> Shown(const std::string& text) const {
    for (const DrawnText& drawn : DrawnTexts(kInvoice))
      if (drawn.text == text) return drawn;
    return std::nullopt;
  }
  // A line: its account typed and its amount.
  void AddLine(const std::string& account, const std::string& amount) {
    Click("Add Line", kInvoice);
    Type(account);
    Keys("Tab Tab");
    Type(amount);
    Keys("Tab");
  }
};

TEST_F(LineDragJourney, ALineCarriedWithCtrlAndShiftHeldMovesBelowTheNext) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(NewTransaction("Sales Invoices", kInvoice));
  Type("ALPINE");
  Keys("Tab");
  AddLine("4000", "100");
  AddLine("4100", "200");
  const std::optional<DrawnText> first = Shown("4000"), second = Shown("4100");
  ASSERT_TRUE(first && second) << Joined(kInvoice);
  ASSERT_LT(first->rect.top, second->rect.top);
  const Point from{first->rect.left + 4, (first->rect.top + first->rect.bottom) / 2};
  const Point to{from.x, (second->rect.top + second->rect.bottom) / 2};
  Host().KeyDown(VK_CONTROL);
  Host().KeyDown(VK_SHIFT);
  DragAt(from, {to.x - from.x, to.y - from.y});
  Host().KeyUp(VK_SHIFT);
  Host().KeyUp(VK_CONTROL);
  Wait(100);
  const std::optional<DrawnText> moved = Shown("4000"), stayed = Shown("4100");
  ASSERT_TRUE(moved && stayed) << Joined(kInvoice);
  EXPECT_GT(moved->rect.top, stayed->rect.top) << "the line did not move: " << Joined(kInvoice);
  CloseWindow(kInvoice);
  if (ShowsText("Do you want to save", "Brantovale", true)) Answer("Don't Save");
  ASSERT_TRUE(WaitUntilGone(kInvoice)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
}

}  // namespace
