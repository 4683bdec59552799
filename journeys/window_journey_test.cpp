// Journeys of the Window menu, and of File > Close Window.
//
// journey: command 4 "&Close Window"
// journey: command 1031 "&Cascade Windows"
// journey: command 1033 "Close &All"
// journey: command 13600 "&Navigator"
#include "journeys/journey.h"

namespace {

constexpr char kFrame[] = "Duvi Widgets Zint.brantovale - Brantovale Zint";
constexpr char kTransactions[] = "Transactions for Duvi Widgets Zint";
constexpr char kNavigator[] = "Duvi Widgets Ltd Navigator";

}  // namespace

class WindowJourney : public CJourney {};

// The Window menu lists the open windows; Cascade Windows keeps them all, File > Close
// Window closes the front one and Close All the rest.
TEST_F(WindowJourney, TheMenuListsTheWindowsAndClosesThem) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Keys("ctrl+2");
  Keys("ctrl+t");
  ASSERT_EQ(Titles(), (std::vector<std::string>{kTransactions, "Names", kNavigator, kFrame}));
  Click("Window");
  EXPECT_TRUE(ShowsText("Names") && ShowsText(kTransactions)) << "the menu's window list: " << Joined();
  Keys("Escape Escape");
  Choose({"Window", "Cascade Windows"});
  EXPECT_EQ(Titles(), (std::vector<std::string>{kTransactions, "Names", kNavigator, kFrame}));
  Choose({"Window", "Names"});
  EXPECT_EQ(FrontTitle(), "Names") << "the window chosen in the list comes to the front";
  Choose({"File", "Close Window"});
  EXPECT_EQ(Titles(), (std::vector<std::string>{kTransactions, kNavigator, kFrame}));
  Keys("ctrl+2");
  Choose({"Window", "Close All"});
  EXPECT_EQ(Titles(), std::vector<std::string>{kFrame});
  ASSERT_NO_FATAL_FAILURE(Exit());
}

// Window > Navigator keeps the document's navigator, shown at the start, in front; its close
// box closes it.
TEST_F(WindowJourney, TheNavigatorOpensAndCloses) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Window", "Navigator"});
  ASSERT_TRUE(WaitForWindow(kNavigator));
  EXPECT_TRUE(ShowsText("Setup Company", kNavigator)) << Joined(kNavigator);
  CloseWindow(kNavigator);
  EXPECT_EQ(Titles(), std::vector<std::string>{kFrame});
  ASSERT_NO_FATAL_FAILURE(Exit());
}
