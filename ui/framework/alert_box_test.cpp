// Alert boxes: the buttons a request's titles become (with their "&" letters), the answers
// of the keys, and the headless form that logs instead of showing.
#include "ui/framework/alert_box.h"

#include <gtest/gtest.h>

#include "ui/framework/framework_test_fixture.h"

namespace {

// The message and detail are fixed, so each expected box text can end in "\n\nDetail". An empty
// title list asks for the default button set.
AlertRequest Request(std::vector<std::string> buttons, std::string help = "") {
  AlertRequest request;
  request.message = "Message";
  request.detail = "Detail";
  request.buttons = std::move(buttons);
  request.helpTopic = std::move(help);
  return request;
}

std::vector<std::string> Titles(const MessageBoxParams& box) {
  std::vector<std::string> titles;
  for (const MessageBoxButton& b : box.buttons) titles.push_back(b.title);
  return titles;
}

}  // namespace

class AlertBoxTest : public FrameworkTest {};

TEST_F(AlertBoxTest, TheTitlesBecomeButtonsWithTheirLetters) {
  // The set is not a count: no title or one gives 0, two give 1 and three give 3.
  const struct {
    std::vector<std::string> titles;
    std::string help;
    std::vector<std::string> shown;
    int set;
  } cases[] = {
      {{"Yes", "No", "Cancel"}, "", {"&Yes", "&No", "Cancel"}, 3},
      {{"Save", "Cancel"}, "", {"&Save", "Cancel"}, 1},  // equal second letters: none for Cancel
      {{"Discard", "Don't Discard"}, "", {"&Discard", "&Don't Discard"}, 1},
      {{"Check"}, "", {"&Check"}, 0},
      {{"OHM", "No"}, "", {"OHM", "&No"}, 1},  // an "H" second gets no letter
      {{}, "Bank Reconciliation", {"OK", "Help"}, 0},
  };
  for (const auto& c : cases) {
    const MessageBoxParams box = AlertBoxParams(Request(c.titles, c.help));
    // The first shown title labels a failing row, so each row needs at least one.
    EXPECT_EQ(Titles(box), c.shown) << c.shown[0];
    EXPECT_EQ(AlertButtonSet(Request(c.titles)), c.set) << c.shown[0];
  }
  EXPECT_EQ(AlertBoxParams(Request({})).text, "Message\n\nDetail");
}

// The program's texts break their lines with carriage returns: the box breaks there too.
TEST_F(AlertBoxTest, CarriageReturnsBreakTheBoxsLines) {
  // A lone carriage return makes one line break, and a carriage return with a newline also makes
  // just one.
  const struct {
    const char* message;
    const char* shown;
  } cases[] = {
      {"First.\r\rSecond.", "First.\n\nSecond.\n\nDetail"},
      {"First.\r\nSecond.", "First.\nSecond.\n\nDetail"},
      {"No break", "No break\n\nDetail"},
  };
  for (const auto& c : cases) {
    AlertRequest request = Request({});
    request.message = c.message;
    EXPECT_EQ(AlertBoxParams(request).text, c.shown) << c.message;
  }
}

TEST_F(AlertBoxTest, KeysAnswerAsTheButtonSetSays) {
  const struct {
    std::vector<std::string> titles;
    int key;
    int answer;
  } cases[] = {
      {{"Yes", "No", "Cancel"}, VK_ESCAPE, 3}, {{"Yes", "No", "Cancel"}, 'N', 2}, {{"Yes", "No", "Cancel"}, VK_RETURN, 1},
      {{}, VK_ESCAPE, 2},                      {{}, VK_RETURN, 1},                {{"Save", "Cancel"}, VK_ESCAPE, 3},
  };
  for (const auto& c : cases) {
    // The key is queued 10 ms ahead, because ShowAlertBox returns only once the box has its
    // answer.
    host.Key(c.key, static_cast<std::uint32_t>(c.key == 'N' ? 'n' : c.key), 10);
    EXPECT_EQ(ShowAlertBox(Request(c.titles)), c.answer) << c.key;
    EXPECT_EQ(AlertsOnScreen, 0);
  }
}

TEST_F(AlertBoxTest, TheHelpTopicIsCurrentWhileTheBoxShows) {
  std::string seen;
  // The timer fires while ShowAlertBox is still waiting. Its callback notes the topic and then
  // presses Return, without which the box would stay open.
  ws.SetTimer(frame, 7, 20, [&](CWindowSystem&, Hwnd, std::uintptr_t, std::uint32_t) {
    seen = CurrentAlertHelpTopic();
    host.Key(VK_RETURN, '\r', 0);
  });
  ShowAlertBox(Request({}, "Print Setup"));
  // The callback writes to the local variable seen, so the timer must not outlive this test.
  ws.KillTimer(frame, 7);
  EXPECT_EQ(seen, "Print Setup");
  EXPECT_EQ(CurrentAlertHelpTopic(), "");
}

TEST(AlertBoxHeadlessTest, AHeadlessRunLogsTheAlertAndAnswersNothing) {
  TheHeadlessUIPort().Reset();
  // The answer 0 is none of the button numbers 1 to 3, so a caller can tell that nobody chose.
  EXPECT_EQ(DoAlert("The period is closed.", "Open it first.", 0, nullptr, "Yes", "No", "Cancel", 0), 0);
  EXPECT_FALSE(AskYesNo("Continue?", nullptr, nullptr, nullptr, nullptr, 0, 0));
  ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), 2u);
  // AskYesNo was given null titles, and the log shows the ones put in their place.
  EXPECT_EQ(TheHeadlessUIPort().Alerts()[1].buttons, (std::vector<std::string>{"Yes", "No"}));
}
