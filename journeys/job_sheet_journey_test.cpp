// Journeys of the job sheet items on the sample: a new item from the list's Budgets tab is a
// budget figure, and that choice stays with its window: the next new item opened elsewhere
// (a script's job sheet item window) is a pending item again.
//
// journey: command 12515 "Job Sheet &Items"
#include <filesystem>
#include <fstream>
#include <string>

#include "journeys/journey.h"

class JobSheetJourney : public CJourney {};

TEST_F(JobSheetJourney, ABudgetItemFromTheBudgetsTabLeavesTheNextNewItemPending) {
  const std::string scripts = DataFolder() + "/Brantovale Custom Plug-Ins/Scripts";
  std::filesystem::create_directories(scripts);
  std::ofstream(scripts + "/NewJobItem.rororudu") << "on Load\n  ModalJobsheetEntryWindow(\"\")\nend\n";
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Show", "Job Sheet Items"});
  Click("Budgets");
  Keys("ctrl+n");
  ASSERT_TRUE(WaitForWindow("Job Sheet Budget")) << Screen();
  EXPECT_TRUE(ShowsText("Budget:", "Job Sheet Budget"));
  Click("Cancel", "Job Sheet Budget");
  ASSERT_TRUE(WaitUntilGone("Job Sheet Budget"));
  Choose({"Command", "NewJobItem.rororudu"});
  EXPECT_FALSE(Shows("Job Sheet Budget")) << "the script's new item took the list's budget: " << Screen();
  const std::string item = FrontTitle();
  EXPECT_FALSE(ShowsText("Budget:", item)) << Joined(item);
  EXPECT_TRUE(ShowsText("Cost:", item)) << Joined(item);
  Click("Cancel", item);
  ASSERT_TRUE(WaitUntilGone(item));
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
}
