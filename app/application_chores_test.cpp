// The application's chores on the headless host: a chore that a worker thread posts while a
// modal window runs is performed inside that window's loop, while a file to open waits
// until the modal window is gone; of the alerts that operations post only the newest shows,
// once the progress window has closed; and autosave files are recovered only when their
// writer has ended. The hand-over channel between instances of one user.
#include "app/application_chores.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/instance_channel.h"
#include "app/main_frame.h"
#include "app/quoms_app.h"
#include "dialogs/new_form_type.h"
#include "documents/document_hooks.h"
#include "platform/progress.h"
#include "platform/ui_port.h"
#include "platform/window/window_layer.h"
#include "storage/file_test_util.h"
#include "ui/framework/desktop.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"

namespace {

namespace fs = std::filesystem;

// What a chore saw when it ran.
struct Seen {
  bool ran = false;
  int modalDepth = -1;
  int eventDepth = -1;
  std::size_t alerts = 0;
};

class CRecordingChore : public CChore {
 public:
  explicit CRecordingChore(Seen& seen) : mSeen(seen) {}
  void Perform() override {
    mSeen = {true, ModalDepth(), gApplication->eventDepth, TheHeadlessUIPort().Alerts().size()};
    // Done: the modal window goes.
    if (auto* form = dynamic_cast<CForm*>(gGopher)) form->Close(false);
  }

 private:
  Seen& mSeen;
};

// Starts a worker that posts the recording chore, and waits for it.
class CStartWorkerChore : public CChore {
 public:
  explicit CStartWorkerChore(Seen& seen) : mSeen(seen) {}
  void Perform() override {
    std::thread worker([this] { gApplication->PostChore(new CRecordingChore(mSeen)); });
    worker.join();
  }

 private:
  Seen& mSeen;
};

// A command of the main loop that runs a modal window.
class CModalCommandChore : public CChore {
 public:
  void Perform() override { RunModalForm(new CNewFormType, kNewFormTypeForm, nullptr, nullptr); }
};

class ApplicationChoresTest : public testing::Test {
 protected:
  void SetUp() override {
    TheHeadlessUIPort().Reset();
    layer = CWindowLayer::OpenHeadless({});
    frame = std::make_unique<CMainFrame>(*layer);
    ASSERT_NE(frame->Frame(), 0u);
  }
  void TearDown() override {
    frame.reset();
    layer.reset();
    TheHeadlessUIPort().Reset();
  }
  std::unique_ptr<CWindowLayer> layer;
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(ApplicationChoresTest, AChorePostedByAWorkerDuringAModalWindowRunsInsideIt) {
  SetUIPort(nullptr);  // alerts are recorded by the headless port
  Seen seen;
  // A round of the main loop runs a command that shows a modal window; inside it a worker
  // posts a chore, and a file to open is waiting.
  gApplication->PostChore(new CModalCommandChore);
  gApplication->PostChore(new CStartWorkerChore(seen));
  PostOpenDocumentChore("/nowhere/Sales.txt");
  ASSERT_TRUE(gApplication->ProcessOneEvent());
  ASSERT_TRUE(seen.ran);
  EXPECT_EQ(seen.modalDepth, 1);
  EXPECT_EQ(seen.eventDepth, 2);
  EXPECT_EQ(seen.alerts, 0u) << "the file was opened inside the modal window";
  EXPECT_EQ(ModalDepth(), 0);
  // The open ran once the modal window had gone.
  ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), 1u);
  EXPECT_NE(TheHeadlessUIPort().Alerts()[0].message.find("Sales.txt"), std::string::npos);
}

TEST_F(ApplicationChoresTest, OnlyTheNewestAlertShowsAndNotUnderTheProgressWindow) {
  SetUIPort(nullptr);
  // The document's alert chores (a posting's notes, say) come here while the program runs.
  StartProgress(0, 10, 0);
  PostAlertChore("Reinstated ACME as Debtor", "");
  DocumentHooks().PostAlertChore("Deposit could not be lodged", std::string(300, 'x'));
  gApplication->RunChores();
  EXPECT_TRUE(TheHeadlessUIPort().Alerts().empty()) << "an alert showed under the progress window";
  EndProgress();
  gApplication->RunChores();
  ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), 1u);
  EXPECT_EQ(TheHeadlessUIPort().Alerts()[0].message, "Deposit could not be lodged");
  EXPECT_EQ(TheHeadlessUIPort().Alerts()[0].detail.size(), 254u);
  EXPECT_EQ(gApplication->RunChores(), 0) << "the older alert stayed queued";

  // Once the program has gone, the hooks only log.
  frame.reset();
  DocumentHooks().PostAlertChore("Reinstated ACME as Debtor", "");
  EXPECT_EQ(TheHeadlessUIPort().Alerts().size(), 1u);
}

// A command the engine asks for (a script's run-time error: Edit) runs on the next round,
// as the menu would run it: here Window > Show Clipboard opens its window.
TEST_F(ApplicationChoresTest, ACommandAskedForRunsOnTheNextRound) {
  constexpr std::int32_t kShowClipboard = 22;
  auto clipboardShows = [] {
    CWindow* front = gDesktop ? gDesktop->FirstShownWindow() : nullptr;
    return front && CWindow::GetTitle(front).find("Clipboard") != std::string::npos;
  };
  PostCommandChore(kShowClipboard);
  EXPECT_FALSE(clipboardShows());
  gApplication->RunChores();
  EXPECT_TRUE(clipboardShows());
}

// A process whose command name is the program's, until killed.
pid_t StartProgramLookalike() {
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_NAME, "brantovale");
    pause();
    _exit(0);
  }
  return pid;
}

// A process id that no longer runs.
pid_t EndedProcess() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

TEST(AutosaveRecoveryTest, FilesOfEndedWritersAreRenamedRecovered) {
  const fs::path data = MakeScratchFolder();
  fs::create_directories(data / "Autosave" / "Reports");
  const pid_t live = StartProgramLookalike();
  ASSERT_GT(live, 0);
  // The lookalike has its name once /proc shows it.
  for (int i = 0; i < 200 && !ProgramProcessRuns(live); ++i) usleep(10000);
  ASSERT_TRUE(ProgramProcessRuns(live));
  const pid_t ended = EndedProcess();
  const std::string dead = "Autosave Sales 1a " + std::to_string(ended) + ".crep";
  const std::string alive = "autosave Stock 2b " + std::to_string(live) + ".crep";
  const std::string unrelated = "Autosave Notes " + std::to_string(getpid()) + ".txt";  // a test, not the program
  std::ofstream(data / "Autosave" / dead) << "report";
  std::ofstream(data / "Autosave" / "Reports" / alive) << "report";
  std::ofstream(data / "Autosave" / unrelated) << "notes";
  std::ofstream(data / "Autosave" / "Sales 1a 1.crep") << "not an autosave file";

  std::vector<std::string> recovered = RecoverAutosaveFiles(data.string());
  kill(live, SIGKILL);
  waitpid(live, nullptr, 0);
  std::vector<std::string> expected{(data / "Autosave" / ("Recovered " + dead)).string(),
                                    (data / "Autosave" / ("Recovered " + unrelated)).string()};
  std::sort(recovered.begin(), recovered.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(recovered, expected);
  EXPECT_TRUE(fs::exists(data / "Autosave" / "Reports" / alive)) << "its writer still runs";
  EXPECT_TRUE(fs::exists(data / "Autosave" / "Sales 1a 1.crep"));
  EXPECT_TRUE(RecoverAutosaveFiles((data / "missing").string()).empty());
}

TEST(InstanceChannelTest, ASecondInstanceHandsItsArgumentsToTheFirst) {
  const std::string path = MakeScratchFolder() + "/instance.sock";
  EXPECT_FALSE(ForwardToRunningInstance(path, {"a.brantovale"})) << "nobody listens yet";
  CInstanceChannel first;
  ASSERT_TRUE(first.Listen(path));
  CInstanceChannel second;
  EXPECT_FALSE(second.Listen(path)) << "the first instance still listens";
  EXPECT_TRUE(first.Poll().empty());

  ASSERT_TRUE(ForwardToRunningInstance(path, {"Books.brantovale", "BRANTOVALE://host/doc", "/srv/x.crep"}));
  const std::string here = fs::current_path().string();
  EXPECT_EQ(first.Poll(), (std::vector<std::string>{here + "/Books.brantovale", "BRANTOVALE://host/doc", "/srv/x.crep"}));

  // The socket is for this user only.
  EXPECT_EQ(fs::status(path).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

TEST(InstanceChannelTest, TheSocketLivesInAPrivateFolderPerDataFolder) {
  const std::string a = InstanceSocketPath("/home/a/data"), b = InstanceSocketPath("/home/b/data");
  ASSERT_FALSE(a.empty());
  EXPECT_NE(a, b);
  EXPECT_EQ(a, InstanceSocketPath("/home/a/data"));
  EXPECT_EQ(fs::status(fs::path(a).parent_path()).permissions() & (fs::perms::group_all | fs::perms::others_all),
            fs::perms::none);
}

}  // namespace
