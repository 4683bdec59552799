/*
 * Drives the alert functions and the headless port without any window, and checks the answers
 * returned, the requests recorded and the lines logged. The fixture points the log sink at
 * CaptureLine, which fills sLogged, and empties the headless port before and after each test.
 * Tests script answers by queueing them before the call that takes them. The lock holder and the
 * alert count are outside the fixture's reset, so the tests that use them deal with them
 * themselves.
 */
#include "platform/ui_port.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// File-wide because the sink is a plain function pointer and cannot carry a fixture's state.
std::vector<std::string> sLogged;
void CaptureLine(const char* line) { sLogged.push_back(line); }
void Shout(std::string& text) {
  // The cast matters: toupper is undefined for negative values other than EOF, which a signed char
  // can hold for bytes above 127.
  for (char& c : text) c = char(toupper(static_cast<unsigned char>(c)));
}
std::string MessageText(int number) { return number == 7 ? "built-in seven" : ""; }

// Captures what the headless port logs; restores the headless port and the hooks after.
class UIPortTest : public testing::Test {
 protected:
  void SetUp() override {
    sLogged.clear();
    SetUILogSink(CaptureLine);
    SetAlertTextLocaliser(nullptr);
    TheHeadlessUIPort().Reset();
  }
  void TearDown() override {
    // Goes back to the headless port even when a failed assertion ended the test early, so the
    // next test does not reach a port that is gone.
    SetUIPort(nullptr);
    SetUILogSink(nullptr);
    SetAlertTextLocaliser(nullptr);
    SetErrorTextSource(nullptr);
    TheHeadlessUIPort().Reset();
  }
};

TEST_F(UIPortTest, HeadlessAlertsLogAndAnswerFromTheQueueElseZero) {
  EXPECT_EQ(DoAlert("Save changes?", "The document was edited.", 0, nullptr, kDefaultButtons, nullptr, nullptr, 0), 0);
  TheHeadlessUIPort().QueueAnswer(2);
  TheHeadlessUIPort().QueueAnswer(3);
  EXPECT_EQ(DoAlert("a", "b", 1, nullptr, "Yes", "No", "Cancel", 5), 2);
  // The queued 3 comes back although the alert has one button: the headless port does not check
  // scripted answers against the titles.
  EXPECT_EQ(DoAlert("c", "d", 1, nullptr, "Yes", nullptr, nullptr, 0), 3);
  EXPECT_EQ(DoAlert("e", "f", 1, nullptr, kDefaultButtons, nullptr, nullptr, 0), 0);
  EXPECT_EQ(sLogged, (std::vector<std::string>{"Save changes? The document was edited.", "a b", "c d", "e f"}));

  const std::vector<AlertRequest>& alerts = TheHeadlessUIPort().Alerts();
  ASSERT_EQ(alerts.size(), 4u);
  // kDefaultButtons leaves the list empty, which stands for the default set.
  EXPECT_TRUE(alerts[0].buttons.empty());
  EXPECT_EQ(alerts[1].buttons, (std::vector<std::string>{"Yes", "No", "Cancel"}));
  EXPECT_EQ(alerts[1].timeoutSeconds, 5);
  EXPECT_EQ(alerts[2].buttons, std::vector<std::string>{"Yes"});
}

TEST_F(UIPortTest, DoAlertLocalisesShortTextsOnlyAndRunAlertDialogNever) {
  SetAlertTextLocaliser(Shout);
  // At 300 bytes the detail is over the limit for localising, so it must stay in lower case while
  // the short message is shouted.
  std::string longText(300, 'x');
  DoAlert("short", longText.c_str(), 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
  RunAlertDialog("raw", "text", 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
  EXPECT_EQ(sLogged, (std::vector<std::string>{"SHORT " + longText, "raw text"}));
}

TEST_F(UIPortTest, ErrorAlertLogsTheBuiltInText) {
  SetErrorTextSource(MessageText);
  // The returned 0 is the headless answer with nothing queued, not a result of looking up the
  // text.
  EXPECT_EQ(ErrorAlert(2, 7), 0);
  EXPECT_EQ(sLogged, std::vector<std::string>{"built-in seven"});
  EXPECT_EQ(TheHeadlessUIPort().Alerts()[0].kind, 0);  // kind 2 is a warning, alert kind 0
}

// The locked-record alert names the holder the last refusal named; a refusal naming nobody
// leaves the detail alone. A long detail is cut to 255 bytes on a character's boundary.
TEST_F(UIPortTest, TheLockedRecordAlertNamesTheUserWhoHoldsTheRecord) {
  SetLockHolder("bert");
  AlertLockedRecord("Record is locked", "Another user has it.", 2);
  SetLockHolder("");
  AlertLockedRecord("Record is locked", "Another user has it.", 2);
  EXPECT_EQ(sLogged, (std::vector<std::string>{"Record is locked Another user has it. (the user is bert)",
                                               "Record is locked Another user has it."}));
  EXPECT_EQ(TheHeadlessUIPort().Alerts()[0].kind, 2);
  SetLockHolder("bert");
  // The 250 letters leave room for 5 more bytes, a space and "(the", so the holder's name is lost
  // from a detail this long.
  EXPECT_EQ(LockedRecordDetail(std::string(250, 'x')), std::string(250, 'x') + " (the");
  SetLockHolder("");
  // The last character takes two bytes, 256 in all; keeping 255 would leave half of it, so the
  // whole character goes.
  EXPECT_EQ(LockedRecordDetail(std::string(254, 'x') + "\u00eb"), std::string(254, 'x'));
}

TEST_F(UIPortTest, QuestionsTakeTheDefaultUnlessScripted) {
  HeadlessUIPort& port = TheHeadlessUIPort();
  EXPECT_EQ(port.Question("Restore?", {"Restore", "Discard"}, 2), 2);
  port.QueueAnswer(1);
  EXPECT_EQ(port.Question("Restore?", {"Restore", "Discard"}, 2), 1);
  // The log shows the title of the answer, not its number, for the default and the scripted answer
  // alike.
  EXPECT_EQ(sLogged, (std::vector<std::string>{"[ALERT] Restore? -> Discard", "[ALERT] Restore? -> Restore"}));
  EXPECT_FALSE(port.KeyIsDown(kKeyShift));
  port.SetKeyDown(kKeyShift, true);
  EXPECT_TRUE(port.KeyIsDown(kKeyShift));
  port.SetKeyDown(kKeyShift, false);
  EXPECT_FALSE(port.KeyIsDown(kKeyShift));
}

// A port installed with SetUIPort receives every alert until it is removed.
class RecordingPort : public HeadlessUIPort {
 public:
  // Neither logs nor calls the base class, so an alert that reaches this port leaves no trace in
  // sLogged. The 9 is an answer the headless port would not give unscripted.
  int Alert(const AlertRequest& request) override {
    seen.push_back(request.message);
    return 9;
  }
  std::vector<std::string> seen;
};

TEST_F(UIPortTest, InstalledPortReplacesTheHeadlessOne) {
  RecordingPort port;
  SetUIPort(&port);
  EXPECT_EQ(DoAlert("to the port", "", 0, nullptr, kDefaultButtons, nullptr, nullptr, 0), 9);
  // Removed before the local port goes out of scope, as SetUIPort keeps only a pointer.
  SetUIPort(nullptr);
  EXPECT_EQ(DoAlert("headless", "", 0, nullptr, kDefaultButtons, nullptr, nullptr, 0), 0);
  EXPECT_EQ(port.seen, std::vector<std::string>{"to the port"});
  EXPECT_EQ(sLogged, std::vector<std::string>{"headless"});
}

}  // namespace

// An alert counts while it shows, nested ones each once, and the count comes back however
// the alert ends, a throw out of its loop included.
TEST_F(UIPortTest, AnAlertOnScreenCountsForItsScopeOnly) {
  // Measured against the count at the start, since the fixture does not set it to 0.
  const int before = AlertsOnScreen;
  try {
    const StAlertOnScreen outer;
    EXPECT_EQ(AlertsOnScreen, before + 1);
    {
      const StAlertOnScreen inner;
      EXPECT_EQ(AlertsOnScreen, before + 2);
    }
    EXPECT_EQ(AlertsOnScreen, before + 1);
    // Unwinding destroys outer before the handler is entered, which is what brings the count back.
    throw std::runtime_error("the message loop failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(AlertsOnScreen, before);
}
