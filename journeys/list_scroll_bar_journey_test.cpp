// Journeys of a list window's scroll bar, which runs down the list's right edge under the
// sort box: a click below the thumb pages the list to later rows, never past the last, and
// dragging the thumb a little way shows rows from the middle; the books are as they were.
//
// journey: command 12503 "&Accounts"
#include <algorithm>
#include <string>
#include <vector>

#include "journeys/journey.h"

namespace {

// The account codes drawn in the list's first column, top to bottom.
std::vector<std::string> Codes(const std::vector<DrawnText>& texts) {
  const auto heading = [&](const char* title) {
    return std::find_if(texts.begin(), texts.end(), [&](const DrawnText& t) { return t.text == title; });
  };
  const auto code = heading("Code"), description = heading("Description");
  if (code == texts.end() || description == texts.end()) return {};
  std::vector<DrawnText> cells;
  for (const DrawnText& t : texts)
    if (t.rect.left >= code->rect.left - 4 && t.rect.right <= description->rect.left && t.rect.top > code->rect.bottom)
      cells.push_back(t);
  std::sort(cells.begin(), cells.end(), [](const DrawnText& x, const DrawnText& y) { return x.rect.top < y.rect.top; });
  std::vector<std::string> codes;
  for (const DrawnText& t : cells) codes.push_back(t.text);
  return codes;
}

}  // namespace

class ListScrollBarJourney : public CJourney {
 protected:
  // The bar runs down the window's right edge from the headings to the size box.
  void OpenAccounts(std::vector<std::string>& codes, int& barX, int& barTop, int& barBottom) {
    ASSERT_NO_FATAL_FAILURE(StartOnSample());
    Choose({"Show", "Accounts"});
    ASSERT_TRUE(WaitForWindow("Accounts"));
    codes = Codes(DrawnTexts("Accounts"));
    ASSERT_GT(codes.size(), 10u) << Joined("Accounts");
    ASSERT_LT(codes.size(), 37u) << "the sample's 37 accounts do not all fit at first";
    const Rect window = WindowRect("Accounts");
    // The bar, as wide as the sort box above it, ends inside the window's frame.
    barX = window.right - 16;
    const std::vector<DrawnText> texts = DrawnTexts("Accounts");
    const auto heading = std::find_if(texts.begin(), texts.end(), [](const DrawnText& t) { return t.text == "Code"; });
    ASSERT_NE(heading, texts.end());
    barTop = heading->rect.bottom;
    // Below the thumb's track, above the bottom arrow and the size box.
    barBottom = window.bottom - 64;
  }
};

TEST_F(ListScrollBarJourney, AClickBelowTheThumbPagesToLaterRows) {
  std::vector<std::string> before;
  int x = 0, top = 0, bottom = 0;
  ASSERT_NO_FATAL_FAILURE(OpenAccounts(before, x, top, bottom));
  ClickAt({x, bottom});
  const std::vector<std::string> after = Codes(DrawnTexts("Accounts"));
  ASSERT_FALSE(after.empty()) << Joined("Accounts");
  // 37 rows with 22 in view: the page of 21 rows less the overlap stops at the last row,
  // which is the sample chart's last system account.
  EXPECT_EQ(after.back(), "UNBANK") << Joined("Accounts");
  const auto kept = std::find(before.begin(), before.end(), after.front());
  ASSERT_NE(kept, before.end()) << "no row kept in view: " << Joined("Accounts");
  EXPECT_GT(kept - before.begin(), 0) << Joined("Accounts");
  // At the end already: another click shows nothing further.
  ClickAt({x, bottom});
  EXPECT_EQ(Codes(DrawnTexts("Accounts")), after) << Joined("Accounts");
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
  ExpectSoundBooks();
}

TEST_F(ListScrollBarJourney, DraggingTheThumbShowsRowsFromTheMiddle) {
  std::vector<std::string> before;
  int x = 0, top = 0, bottom = 0;
  ASSERT_NO_FATAL_FAILURE(OpenAccounts(before, x, top, bottom));
  // The thumb sits at the top of its track, below the arrow as wide as the bar; dragged a
  // little way it brings rows from the middle of the list, neither the first nor the last.
  DragAt({x, top + 24}, {0, 40});
  const std::vector<std::string> after = Codes(DrawnTexts("Accounts"));
  ASSERT_FALSE(after.empty()) << Joined("Accounts");
  const auto first = std::find(before.begin(), before.end(), after.front());
  ASSERT_NE(first, before.end()) << Joined("Accounts");
  EXPECT_GT(first - before.begin(), 0) << "the thumb's drag did not scroll: " << Joined("Accounts");
  EXPECT_NE(after.back(), "UNBANK") << "a short drag went to the end: " << Joined("Accounts");
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
  ExpectSoundBooks();
}
