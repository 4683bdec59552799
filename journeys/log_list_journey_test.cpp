// The Log window reads as sentences: each entry's description composed from its kind and
// texts, newest first. Holding Ctrl shows New…, whose Permanent Memo joins the top of the
// log and stays in the document.
#include <optional>
#include <string>
#include <vector>

#include "journeys/journey.h"

namespace {

constexpr char kNewestEntry[] = "• Finalised GST for period ending 30/11/2024 (cycle 5)";

class LogListJourney : public CJourney {
 protected:
  // Where the Log window's layout puts New…, which shows only while Ctrl is held: at the
  // left of the button row that Close ends (its middle 54 pixels in from the window's left).
  std::optional<Point> NewButtonPlace() const {
    for (const DrawnText& drawn : DrawnTexts("Log"))
      if (drawn.text == "Close") return Point{WindowRect("Log").left + 54, (drawn.rect.top + drawn.rect.bottom) / 2};
    return std::nullopt;
  }
};

TEST_F(LogListJourney, TheLogReadsAsSentencesAndTakesAMemoWhileCtrlIsHeld) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Keys("ctrl+shift+8");  // Show > Log File...
  ASSERT_TRUE(WaitForWindow("Log")) << Screen();
  EXPECT_TRUE(ShowsText(kNewestEntry, "Log")) << Joined("Log");
  EXPECT_TRUE(ShowsText("• Aged debtors, cycle 0", "Log", true)) << Joined("Log");
  EXPECT_FALSE(ShowsText("New…", "Log")) << "New… shows without Ctrl";
  const std::optional<Point> place = NewButtonPlace();
  ASSERT_TRUE(place) << Joined("Log");
  ClickAt(*place, 1, "ctrl");
  ASSERT_TRUE(WaitForWindow("Permanent Memo")) << Screen();
  Type("Stocktake done");
  Click("OK", "Permanent Memo");
  ASSERT_TRUE(WaitUntilGone("Permanent Memo")) << Screen();
  EXPECT_TRUE(ShowsText("Memo: Stocktake done", "Log", true)) << Joined("Log");
  const std::vector<std::string> texts = Texts("Log");
  std::size_t memo = texts.size(), newest = texts.size();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (memo == texts.size() && texts[i].rfind("Memo: Stocktake done", 0) == 0) memo = i;
    if (texts[i] == kNewestEntry) newest = i;
  }
  EXPECT_LT(memo, newest) << "the memo is not the top row\n" << Joined("Log");
  Click("Close", "Log");
  ASSERT_TRUE(WaitUntilGone("Log")) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));

  ExpectSoundBooks();
  EXPECT_EQ(Shell({"=Find(\"Log.Info1\", \"Info1 = \\\"Stocktake done\\\"\", 5, \",\")"}),
            std::vector<std::string>{"Stocktake done"});
}

}  // namespace
