// The machine's power notices: their log lines and the power state; a server document
// closes at once, unsaved windows discarded without a question, before a sleep and when
// the machine runs on battery with its lid shut; a fatal failure with the lid shut is
// logged, not shown.
#include "app/power_events.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "app/quoms_app.h"
#include "controls/form_items.h"
#include "enquiry/analysiswin/welcome_window.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "platform/ui_port.h"
#include "platform/window/window_layer.h"
#include "server/server_client_state.h"
#include "server/server_document.h"
#include "server/server_document_test_util.h"
#include "ui/framework/desktop.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_test_fixture.h"

namespace {

using Kind = PowerNotice::Kind;

// The log lines written while it lives.
class LogLines {
 public:
  // The callback is a plain function pointer, so its lambda can capture nothing and reaches the
  // lines through the static sLines. That allows one LogLines at a time: a second would take over
  // the pointer, and its destructor would leave it null for the first.
  LogLines() {
    sLines = &lines;
    mBefore = InstallMessageCallback([](bool isError, const char* text) {
      sLines->push_back(std::string(isError ? "[ERROR] " : "") + text);
    });
  }
  // The earlier callback goes back in first. Were sLines cleared before that, a message logged in
  // between would write through a null pointer.
  ~LogLines() {
    InstallMessageCallback(mBefore);
    sLines = nullptr;
  }
  // Matches any part of a logged line, so a test may give just the beginning, or leave out the
  // "[ERROR] " that the callback puts before errors.
  bool Has(const std::string& line) const {
    for (const std::string& l : lines)
      if (l.find(line) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;

 private:
  static inline std::vector<std::string>* sLines = nullptr;
  MessageCallbackProc mBefore = nullptr;
};

// The steps build on each other, and each row's two flags are the state after all rows so far. The
// UPS row, for example, still expects onMains true from the AC row at the top. The battery row
// arrives with the lid shut and so calls EmergencyDisconnect, which returns before it logs because
// no server is connected.
TEST(PowerEventsTest, EachNoticeIsLoggedAndTheStateFollows) {
  ResetProcessState();
  const struct {
    PowerNotice notice;
    const char* line;
    bool onMains, lidOpen;
  } steps[] = {
      {{Kind::kPowerSource, 0, {}}, "Power Source is AC", true, true},
      {{Kind::kLid, 0, {}}, "Lid Closed", true, false},
      {{Kind::kPowerSource, 2, {}}, "Power Source is UPS", true, false},
      {{Kind::kUserPresence, 2, {}}, "User Inactive", true, false},
      {{Kind::kUserPresence, 0, {}}, "User Present", true, false},
      {{Kind::kPowerSource, 1, {}}, "Power Source is Battery", false, false},
      {{Kind::kLid, 1, {}}, "Lid Opened", false, true},
      {{Kind::kOther, 7, "Backlight"}, "Power Setting Change Backlight = 7", false, true},
  };
  EXPECT_TRUE(ThePowerState().lidOpen) << "the lid starts open";
  for (const auto& step : steps) {
    SCOPED_TRACE(step.line);
    // A new log for each step, so that a line from an earlier step cannot satisfy this one.
    LogLines log;
    HandlePowerNotice(step.notice);
    EXPECT_TRUE(log.Has(step.line));
    EXPECT_EQ(ThePowerState().onMains, step.onMains);
    EXPECT_EQ(ThePowerState().lidOpen, step.lidOpen);
    EXPECT_FALSE(log.Has("attempting immediate disconnect")) << "no server document is open";
  }
  ResetProcessState();
}

// With the lid shut, the first three failures must be logged and raise no alert. A
// ShutdownException and a thrown value that is no exception class (42) must still raise one alert
// each.
TEST(PowerEventsTest, WithTheLidShutAFatalFailureIsLoggedNotShown) {
  const struct {
    std::exception_ptr failure;
    const char* logged;  // null: the alert shows all the same
  } cases[] = {
      {std::make_exception_ptr(DieException("broken")), "[ERROR] Unexpected Fatal Error broken"},
      {std::make_exception_ptr(Exception(-36, "disk")), "[ERROR] Unrecoverable Error disk (-36)"},
      {std::make_exception_ptr(std::runtime_error("odd")), "[ERROR] std::exception odd"},
      {std::make_exception_ptr(ShutdownException("bye")), nullptr},
      {std::make_exception_ptr(42), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.logged ? c.logged : "shown");
    // The alert count below is for one case alone. The last two cases expect one alert each, so
    // the first one's alert must not carry over into the second.
    ResetProcessState();
    HandlePowerNotice({Kind::kLid, 0, {}});
    LogLines log;
    ShowFatalFailure(c.failure);
    EXPECT_EQ(TheHeadlessUIPort().Alerts().size(), c.logged ? 0u : 1u);
    if (c.logged) {
      EXPECT_TRUE(log.Has(c.logged));
      EXPECT_TRUE(log.Has("[ERROR] Lid closed; quitting"));
    }
  }
  ResetProcessState();
}

// The windowed program's frame on the headless host with a server document open and a
// window holding unsaved changes.
class EmergencyDisconnectTest : public server_test::ServerDocumentTest {
 protected:
  void SetUp() override {
    ServerDocumentTest::SetUp();
    layer = CWindowLayer::OpenHeadless({});
    frame = std::make_unique<CMainFrame>(*layer);
    ASSERT_NE(frame->Frame(), 0u);
    InstallFormItems();
    RegisterTestForm(kForm, R"({"ID":"F_NOTE","title":"Note","bounds":{ "left": 100, "top": 100, "right": 400, "bottom": 200},"kind":5,"flags":9,"positioning":2,"numitems":1,"items":[
{"kind":"EditText","itemID":"E_NOTE","type":"TEXT","text":"","flags":"ENABLED|VISIBLE","fontsize":12,"bounds":{ "left": 20, "top": 20, "right": 220, "bottom": 40}}]})");
    // Drops whatever the setup raised, so that an empty alert list in a test speaks of the
    // disconnect alone.
    TheHeadlessUIPort().Reset();
  }
  void TearDown() override {
    // The frame was built on the layer, so it goes first, while the layer still exists.
    frame.reset();
    layer.reset();
    TheHeadlessUIPort().Reset();
    ServerDocumentTest::TearDown();
    // Opens the lid again in the process-wide state, which the tests here may leave shut.
    ResetProcessState();
  }
  // Opens the server document and a window with a change not saved.
  void OpenWithUnsavedWindow(server_test::ServerDocumentPeer& peer) {
    OpenServerDocument(Link(peer));
    ASSERT_TRUE(gServerClient.connected);
    auto* form = new CForm;
    ASSERT_TRUE(form->InitForm(kForm, nullptr, nullptr));
    // The flags are set by hand, so the form counts as holding unsaved changes without any typing
    // into its field.
    form->modified = true;
    form->valid = true;
    // Lets the pending window messages run before the check that a window shows.
    layer->Windows().RunUntilIdle();
    ASSERT_NE(gDesktop->FirstShownWindow(), nullptr);
  }
  static constexpr std::int16_t kForm = 30292;
  // No document window is left: at most the Welcome window, the home window without a
  // document.
  static bool OnlyTheWelcomeShows() {
    // WelcomeWindow() may be null, so it is tested before its window is compared. With no window
    // shown at all the answer is true as well.
    CWindow* first = gDesktop->FirstShownWindow();
    return first == nullptr || (WelcomeWindow() && first == WelcomeWindow()->window);
  }
  std::unique_ptr<CWindowLayer> layer;
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(EmergencyDisconnectTest, OnBatteryWithTheLidShutTheDocumentClosesWithoutAQuestion) {
  auto peer = Peer();
  OpenWithUnsavedWindow(*peer);
  LogLines log;
  // The lid notice comes first, so lidOpen is already false when the battery notice arrives and
  // sets off the disconnect.
  HandlePowerNotice({Kind::kLid, 0, {}});
  EXPECT_TRUE(gServerClient.connected) << "a shut lid alone keeps the connection";
  HandlePowerNotice({Kind::kPowerSource, 1, {}});
  EXPECT_TRUE(log.Has("Loss of network imminent: attempting immediate disconnect; unsaved windows will be closed"));
  EXPECT_FALSE(gServerClient.connected);
  EXPECT_FALSE(IsServerClient());
  EXPECT_TRUE(OnlyTheWelcomeShows()) << "the unsaved window closed";
  EXPECT_TRUE(TheHeadlessUIPort().Alerts().empty()) << "nobody was asked";
  // The discarding mode was for that one close and must not stay set for later ones.
  EXPECT_EQ(gApplication->closeMode, 0);
}

// EXPECT_EXIT runs its block in a child process. AlertsOnScreen = 1 and the exit happen there, so
// this process still has its document open and no alert counted, and the second suspend takes the
// ordinary way: the document closes and the program goes on.
TEST_F(EmergencyDisconnectTest, ASleepClosesTheDocumentAndInsideAnAlertTheProgramEnds) {
  auto peer = Peer();
  OpenWithUnsavedWindow(*peer);
  // Inside an alert nothing can close: the program ends rather than sleep connected.
  EXPECT_EXIT(
      {
        AlertsOnScreen = 1;
        HandlePowerNotice({Kind::kSuspend, 0, {}});
      },
      testing::ExitedWithCode(0), "");
  LogLines log;
  HandlePowerNotice({Kind::kSuspend, 0, {}});
  EXPECT_TRUE(log.Has("OS demanding sleep: attempting immediate disconnect"));
  EXPECT_FALSE(gServerClient.connected);
  EXPECT_TRUE(OnlyTheWelcomeShows());
  EXPECT_TRUE(TheHeadlessUIPort().Alerts().empty());
}

}  // namespace
