// Journeys of the Window menu's Zoom Window and Always open windows on main screen, File >
// Open Recent's Clear Menu and Select > Stop Speaking and Pause Speech.
//
// journey: command 1029 "&Zoom Window"
// journey: command 1049 "Always open windows on main screen"
// journey: command 89 "Clear Menu"
// journey: command 3018 "Sto&p Speaking"
// journey: command 3019 "Pause Speech"
#include <memory>
#include <string>

#include "journeys/journey.h"
#include "platform/drawing/graphics.h"
#include "platform/window/headless_host.h"

namespace {

constexpr char kRecent[] = "Duvi Widgets Zint.brantovale";

}  // namespace

class WindowCommandsJourney : public CJourney {
 protected:
  // Whether File > Open Recent lists the document, its menus opened and closed again.
  bool RecentLists(const std::string& name) {
    Choose({"File", "Open Recent"});
    const bool listed = Screen().find(" " + name + " |") != std::string::npos;
    Keys("Escape Escape");
    return listed;
  }
  // Whether the Window menu draws a check mark before the item: pixels in the check column
  // left of its title of another colour than the item's background there (highlighted or
  // not, as the pointer left it).
  bool WindowMenuChecks(const std::string& item) {
    Choose({"Window"});
    int marked = 0;
    const std::unique_ptr<ImageSurface> shot = Host().Screenshot();
    for (const DrawnText& t : DrawnTexts()) {
      if (t.text != item || !shot) continue;
      const int middle = (t.rect.top + t.rect.bottom) / 2;
      const std::uint32_t background = shot->Pixel(t.rect.left - kCheckColumn, middle);
      for (int x = t.rect.left - kCheckColumn + 2; x < t.rect.left - 2; ++x)
        for (int y = middle - 5; y <= middle + 5; ++y) marked += shot->Pixel(x, y) != background;
    }
    Keys("Escape");
    return marked > 0;
  }
  static constexpr int kCheckColumn = 20;
};

// F12 and Window > Zoom Window zoom the front window to its ideal size, cut to the frame: a
// list grows to fill it.
TEST_F(WindowCommandsJourney, ZoomWindowGrowsAListToFillTheFrame) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  const struct {
    const char* show;
    const char* zoom;  // the keys, or "" for the menu
  } cases[] = {{"Accounts", "F12"}, {"Names", ""}};
  for (const auto& c : cases) {
    Choose({"Show", c.show});
    ASSERT_TRUE(WaitForWindow(c.show));
    const Rect before = WindowRect(c.show);
    if (*c.zoom) {
      Keys(c.zoom);
    } else {
      Choose({"Window", "Zoom Window"});
    }
    const Rect zoomed = WindowRect(c.show);
    EXPECT_GT(zoomed.Width(), before.Width()) << c.show;
    EXPECT_GT(zoomed.Height(), before.Height()) << c.show;
    EXPECT_EQ(zoomed.Intersect(WindowRect("Duvi Widgets Zint.brantovale - Brantovale Zint")), zoomed) << c.show;
  }
  ASSERT_NO_FATAL_FAILURE(Exit());
}

// Always open windows on main screen, on at first, is unchecked once chosen, also in the
// next run, and checked again once chosen again.
TEST_F(WindowCommandsJourney, AlwaysOpenOnMainScreenTogglesItsCheckForGood) {
  constexpr char kItem[] = "Always open windows on main screen";
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  EXPECT_TRUE(WindowMenuChecks(kItem)) << Screen();
  Choose({"Window", kItem});
  EXPECT_FALSE(WindowMenuChecks(kItem)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  EXPECT_FALSE(WindowMenuChecks(kItem)) << Screen();
  Choose({"Window", kItem});
  EXPECT_TRUE(WindowMenuChecks(kItem)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
}

// Clear Menu empties Open Recent, also for the program's next run.
TEST_F(WindowCommandsJourney, ClearMenuEmptiesOpenRecentForGood) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_TRUE(RecentLists(kRecent)) << Screen();
  Choose({"File", "Open Recent", "Clear Menu"});
  EXPECT_FALSE(RecentLists(kRecent)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_FALSE(RecentLists(kRecent)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
}

// With nothing being spoken, Stop Speaking and Pause Speech are dimmed.
TEST_F(WindowCommandsJourney, StopSpeakingIsDimmedWhileNothingIsSpoken) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Show", "Names"});
  ASSERT_TRUE(WaitForWindow("Names"));
  EXPECT_FALSE(MenuItemEnabled({"Select", "Stop Speaking"})) << Screen();
  EXPECT_FALSE(MenuItemEnabled({"Select", "Pause Speech"})) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
}
