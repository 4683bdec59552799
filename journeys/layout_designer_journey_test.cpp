// Journeys of the window layout designer: a window's layout opened with File > New > Window
// Layout... shows each item as the window's own control, and the controls take nothing of
// their own: a click selects the item under it, as on any place of the layout.
#include <cstdint>
#include <string>

#include "journeys/journey.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window_system.h"

namespace {

constexpr char kChooser[] = "Window Layout", kDesigner[] = "F_GOTOPAGE";
constexpr char kModified[] = "F_GOTOPAGE \xE2\x80\xA2";  // the title with the modified mark

class LayoutDesignerJourney : public CJourney {
 protected:
  // A colour of the window layer (red in the low byte) as the screen has it (0xRRGGBB).
  static std::uint32_t OnScreen(ColourRef colour) {
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
  }
};

// The Go to page layout: its buttons are the window's buttons; a click on the Go button
// selects it, presses nothing and moves nothing (the designer stays, unmodified), and
// Backspace takes it out of the layout.
TEST_F(LayoutDesignerJourney, ItemsShowAsTheirControlsAndAClickSelectsThem) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"File", "New", "Window Layout..."});
  ASSERT_TRUE(WaitForWindow(kChooser)) << Screen();
  Click("F_GOTOPAGE", kChooser);
  Click("OK", kChooser);
  ASSERT_TRUE(WaitForWindow(kDesigner)) << Screen();
  ASSERT_TRUE(ShowsText("Go to page:", kDesigner)) << Joined(kDesigner);
  EXPECT_TRUE(ShowsText("Cancel", kDesigner)) << Joined(kDesigner);
  ASSERT_TRUE(ShowsText("Go", kDesigner)) << Joined(kDesigner);

  // The default button is the window's own: its face (not the designer's grey of old) just
  // inside it, left of its title.
  const std::uint32_t face = OnScreen(Windows().GetSysColor(COLOR_BTNFACE));
  bool seen = false;
  for (const DrawnText& drawn : DrawnTexts(kDesigner)) {
    if (drawn.text != "Go") continue;
    seen = true;
    EXPECT_EQ(ScreenPixel({drawn.rect.left - 3, (drawn.rect.top + drawn.rect.bottom) / 2}) & 0xFFFFFF, face);
  }
  EXPECT_TRUE(seen) << Joined(kDesigner);

  Click("Go", kDesigner);
  Wait(200);
  EXPECT_TRUE(Shows(kDesigner)) << "the button pressed nothing, and the click moved nothing: " << Screen();
  Keys("BackSpace");
  ASSERT_TRUE(WaitForWindow(kModified)) << Screen();
  EXPECT_FALSE(ShowsText("Go", kModified)) << Joined(kModified);
  EXPECT_TRUE(ShowsText("Cancel", kModified)) << "only the selected item went: " << Joined(kModified);
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
  ExpectSoundBooks();
}

}  // namespace
