// Journeys of a list's Sum Selection: Select > Sum Selection with names highlighted in the
// Names list shows the Sum Selection window, which counts them and, on the Debtors tab,
// totals what they owe; Close puts it away. Summing changes nothing in the books.
#include "journeys/journey.h"

#include <string>

namespace {

constexpr char kNames[] = "Names";
constexpr char kSum[] = "Sum Selection";

class SelectionSumJourney : public CJourney {};

TEST_F(SelectionSumJourney, TheHighlightedNamesAreCountedAndTheirDebtsTotalled) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Show", "Names"});
  ASSERT_TRUE(WaitForWindow(kNames)) << Screen();
  Click("Debtors (Credit …", kNames);
  Click("Alpine Hardware Ltd", kNames);
  Keys("ctrl+a");
  ASSERT_TRUE(ShowsText("5 records; 5 highlighted", kNames)) << Joined(kNames);
  Choose({"Select", "Sum Selection"});
  ASSERT_TRUE(WaitForWindow(kSum)) << Screen();
  // The sample's five debtors and what they owe.
  EXPECT_EQ(Joined(kSum), "Sum Selection | Number of selected names: | 5 | Total Owing from Debtors: | 47,562.57 | Close");
  Click("Close", kSum);
  ASSERT_TRUE(WaitUntilGone(kSum)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
  ExpectSoundBooks();
}

}  // namespace
