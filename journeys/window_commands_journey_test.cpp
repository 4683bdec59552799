// Journeys of the Window menu's Zoom Window, File > Open Recent's Clear Menu and Select >
// Stop Speaking.
//
// journey: command 1029 "&Zoom Window"
// journey: command 89 "Clear Menu"
// journey: command 3018 "Sto&p Speaking"
#include <string>

#include "journeys/journey.h"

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

// With nothing being spoken, Stop Speaking is dimmed.
TEST_F(WindowCommandsJourney, StopSpeakingIsDimmedWhileNothingIsSpoken) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Show", "Names"});
  ASSERT_TRUE(WaitForWindow("Names"));
  EXPECT_FALSE(MenuItemEnabled({"Select", "Stop Speaking"})) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
}
