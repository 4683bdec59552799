// Journeys of a list window's column views: the columns kept as a named collection in List
// View Options come back from the toolbar's Columns menu, which then offers "Previous Column
// View" to go back to the columns shown before, once.
//
// journey: command 3100 "Customise List Vie&w..."
#include "journeys/journey.h"

namespace {

constexpr char kAccounts[] = "Accounts";
constexpr char kOptions[] = "List View Options";

}  // namespace

class ColumnViewsJourney : public CJourney {
 protected:
  // The Columns menu of the list, as drawn: its texts joined, closed again with Escape.
  std::string ColumnsMenu() {
    Click("Columns", kAccounts);
    const std::string shown = Joined();
    Keys("Escape");
    return shown;
  }
  void ChooseFromColumns(const std::string& item) {
    Click("Columns", kAccounts);
    Click(item);
  }
};

TEST_F(ColumnViewsJourney, ASavedViewComesBackAndPreviousColumnViewUndoesItOnce) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Show", "Accounts"});
  ASSERT_TRUE(WaitForWindow(kAccounts));
  ASSERT_TRUE(ShowsText("Tax Code", kAccounts)) << Joined(kAccounts);

  // The list's own columns kept as "Everything", then its Tax Code column taken away.
  ChooseFromColumns("Customise List View...");
  ASSERT_TRUE(WaitForWindow(kOptions)) << Screen();
  Click("Save \u2192 ", kOptions);
  ASSERT_TRUE(WaitForWindow("Script")) << Screen();
  Keys("ctrl+a");
  Type("Everything");
  Click("OK", "Script");
  ASSERT_TRUE(WaitUntilGone("Script")) << Screen();
  Click("Tax Code [TaxCode]", kOptions);
  Click("Remove", kOptions);
  Click("OK", kOptions);
  ASSERT_TRUE(WaitUntilGone(kOptions)) << Screen();
  EXPECT_FALSE(ShowsText("Tax Code", kAccounts)) << Joined(kAccounts);
  EXPECT_EQ(ColumnsMenu().find("Previous Column View"), std::string::npos) << "no view was chosen yet";

  ChooseFromColumns("Everything");
  EXPECT_TRUE(ShowsText("Tax Code", kAccounts)) << "the saved view's columns: " << Joined(kAccounts);
  EXPECT_NE(ColumnsMenu().find("Previous Column View"), std::string::npos);

  ChooseFromColumns("Previous Column View");
  EXPECT_FALSE(ShowsText("Tax Code", kAccounts)) << "the columns before the view: " << Joined(kAccounts);
  EXPECT_TRUE(ShowsText("Description", kAccounts)) << Joined(kAccounts);
  EXPECT_EQ(ColumnsMenu().find("Previous Column View"), std::string::npos) << "it goes back only once";
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
}
