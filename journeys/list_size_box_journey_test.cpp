// Journeys of a list window's size box, which its list frame asks for beside its record
// count: pulled down and to the right, the window grows by the pointer's movement and its
// list shows more of its rows; the books are as they were.
//
// journey: command 12503 "&Accounts"
#include <cctype>
#include <string>

#include "journeys/journey.h"

namespace {

// The account codes drawn in the list (four digits each).
int CodesShown(const std::vector<DrawnText>& texts) {
  int codes = 0;
  for (const DrawnText& t : texts)
    if (t.text.size() == 4 && std::isdigit(static_cast<unsigned char>(t.text[0])) &&
        std::isdigit(static_cast<unsigned char>(t.text[3])))
      ++codes;
  return codes;
}

}  // namespace

class ListSizeBoxJourney : public CJourney {};

TEST_F(ListSizeBoxJourney, PullingTheSizeBoxGrowsTheWindowAndShowsMoreRows) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Show", "Accounts"});
  ASSERT_TRUE(WaitForWindow("Accounts"));
  const Rect before = WindowRect("Accounts");
  const int rows = CodesShown(DrawnTexts("Accounts"));
  ASSERT_GT(rows, 10) << Joined("Accounts");
  ASSERT_LT(rows, 37) << "the sample's 37 accounts do not all fit at first";
  DragAt({before.right - 10, before.bottom - 10}, {80, 120});
  const Rect after = WindowRect("Accounts");
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  EXPECT_EQ(after.Width(), before.Width() + 80);
  EXPECT_EQ(after.Height(), before.Height() + 120);
  EXPECT_GT(CodesShown(DrawnTexts("Accounts")), rows) << Joined("Accounts");
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
  ExpectSoundBooks();
}
