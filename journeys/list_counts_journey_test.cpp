// Journeys of a list window's counts under its search field: narrowed by its size box, the
// window puts the tools that no longer fit under its » menu and shows the counts whole
// under the search field (in their short form where the long one does not fit); widened
// again, its tools are back.
//
// journey: command 12503 "&Accounts"
#include "journeys/journey.h"

class ListCountsJourney : public CJourney {
 protected:
  // The counts as drawn in the window ("" none), and whether they are cut.
  DrawnText Counts(const std::string& window) const {
    for (const DrawnText& t : DrawnTexts(window))
      if (t.text.find("record") != std::string::npos) return t;
    return {};
  }
  // Drags the window's size box (its bottom right corner) by dx.
  void Narrow(const std::string& window, int dx) {
    const Rect r = WindowRect(window);
    DragAt({r.right - 10, r.bottom - 10}, {dx, 0});
  }
};

TEST_F(ListCountsJourney, ANarrowedListShowsItsCountsWhole) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Show", "Accounts"});
  ASSERT_TRUE(WaitForWindow("Accounts"));
  EXPECT_EQ(Counts("Accounts").text, "37 records; 0 highlighted") << Joined("Accounts");
  const int wide = WindowRect("Accounts").Width();
  Narrow("Accounts", -250);
  ASSERT_LT(WindowRect("Accounts").Width(), wide - 200) << "the size box did not narrow the window";
  const DrawnText narrowed = Counts("Accounts");
  EXPECT_TRUE(narrowed.text == "37 records; 0 highlighted" || narrowed.text == "37 records; 0 h/l")
      << Joined("Accounts");
  EXPECT_FALSE(narrowed.cut);
  EXPECT_LE(narrowed.rect.right, WindowRect("Accounts").right);
  EXPECT_TRUE(ShowsText("»", "Accounts")) << Joined("Accounts");
  EXPECT_FALSE(ShowsText("Columns", "Accounts")) << "a tool stands under the search field";
  Narrow("Accounts", 250);
  EXPECT_EQ(Counts("Accounts").text, "37 records; 0 highlighted") << Joined("Accounts");
  EXPECT_TRUE(ShowsText("Columns", "Accounts")) << Joined("Accounts");
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
}
