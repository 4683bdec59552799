// The Welcome window on the headless host without a document: the recent documents it
// lists (network paths and missing files left out, server entries kept), Open Recent
// enabled only with a row chosen, the recent list hidden and shown by its check box, the
// large buttons and their letters sending their commands, its look, and one document
// dropped onto it opened while other drops are refused.
#include "enquiry/analysiswin/welcome_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "controls/form_items.h"
#include "documents/recent_documents.h"
#include "documents/sample_document.h"
#include "dialogs/hier_list_pane.h"
#include "platform/window/drag_drop.h"
#include "sample/sample_resource.h"
#include "ui/framework/drop_target.h"
#include "ui/framework/file_dialogs.h"
#include "ui/framework/framework_test_fixture.h"

namespace fs = std::filesystem;

namespace {

// The application of the test: it keeps the commands the window sends.
class RecordingApplication : public CApplication {
 public:
  // Keeps just the command number and passes nothing on to the base class, so a command sent by a
  // button is noted and no document or further window opens.
  void DoCommand(std::int32_t command, std::int32_t, std::int32_t) override { commands.push_back(command); }
  std::vector<std::int32_t> commands;
};

// Gives each test an empty recent list, one real sample document in a folder of its own, and the
// recorder in place of the application.
class WelcomeWindowTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    InstallFormItems();
    // The list may still be installed from an earlier test, so it is installed only when absent
    // and then emptied entry by entry.
    if (!RecentDocumentsInstalled()) InstallRecentDocumentsList();
    while (!RecentDocumentsList().empty()) RemoveRecentDocument(RecentDocumentsList().front());
    gApplication = &recorder;
    gGopher = &recorder;
    folder = fs::path(testing::TempDir()) / "welcome_window_test";
    fs::create_directories(folder);
    document = (folder / "Duvi Widgets Zint.brantovale").string();
    RegisterSampleDocumentResource();
    // A fatal assertion, since a missing document would make the list leave the entry out and the
    // tests would fail for the wrong reason.
    ASSERT_EQ(MakeSampleDocumentFile(document), noErr);
  }
  void TearDown() override {
    // A test that stops at a failed assertion leaves its window open, so the window is closed here
    // while the recorder and the folder still exist.
    if (CWelcome* welcome = WelcomeWindow()) welcome->Dispose();
    while (!RecentDocumentsList().empty()) RemoveRecentDocument(RecentDocumentsList().front());
    // The recorder is a member of the fixture and ends with it, so the global goes back to the
    // framework's application before the base class tears down.
    gApplication = &application;
    FrameworkTest::TearDown();
    fs::remove_all(folder);
  }

  // Runs the window system until nothing is pending, so that tests look at a settled window.
  CWelcome* Open() {
    CWelcome* welcome = OpenWelcomeWindow();
    ws.RunUntilIdle();
    return welcome;
  }

  RecordingApplication recorder;
  fs::path folder;
  std::string document;
};

TEST_F(WelcomeWindowTest, TheRecentListKeepsDocumentsThatCanBeOpened) {
  const std::vector<std::string> entries = {
      "\\\\server\\share\\Books.brantovale", (folder / "Gone.brantovale").string(), document,
      "Head Office\tbrantovale://books.example/Head Office", (folder / "notes.txt").string(),
      "brantovale://books.example/Branch"};
  // The text file has to exist before the rows are made, so that it is left out for its type and
  // not for being missing.
  std::ofstream(folder / "notes.txt") << "x";
  const std::vector<WelcomeRecentRow> rows = WelcomeRecentRows(entries);
  // Of the six entries the third, fourth and sixth stay. The entry numbers count from 1 in the
  // full list, left-out entries included, so the rows carry 3, 4 and 6.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].text, "Duvi Widgets Zint");
  EXPECT_EQ(rows[0].entry, 3u);
  EXPECT_FALSE(rows[0].server);
  // The part of a server entry before the tab is the text of its row.
  EXPECT_EQ(rows[1].text, "Head Office");
  EXPECT_TRUE(rows[1].server);
  EXPECT_TRUE(rows[2].server);
  EXPECT_EQ(rows[2].entry, 6u);

  const std::string host = "https://motd.brantovale.example";
  // The first value is cut at its ampersand, so it cannot add a parameter of its own to the
  // address; in the next case spaces become %20.
  EXPECT_EQ(WelcomeMessageAddress(host, "NZL&x", "9.2.3"), host + "/motd/v9/?loc=NZL&vers=9.2.3");
  EXPECT_EQ(WelcomeMessageAddress(host, "N Z", "9 2"), host + "/motd/v9/?loc=N%20Z&vers=9%202");
  EXPECT_EQ(WelcomeMessageAddress("", "NZL", "9.2.3"), "") << "no host, no message";
}

TEST_F(WelcomeWindowTest, OpenRecentFollowsTheListAndTheCheckBoxHidesIt) {
  CWelcome* welcome = Open();
  ASSERT_NE(welcome, nullptr);
  EXPECT_FALSE(welcome->GetPane(CWelcome::B_OPENRECENT)->active) << "an empty list";
  ImageSurface* picture = ws.GetWindowImage(frame);
  ASSERT_NE(picture, nullptr);
  ExpectGolden(*picture, "welcome", "enquiry/analysiswin");
  // Closed so that the next Open builds its list with the document saved in between.
  welcome->Dispose();

  SaveRecentDocument(document);
  welcome = Open();
  ASSERT_NE(welcome, nullptr);
  ASSERT_EQ(welcome->Rows().size(), 1u);
  EXPECT_TRUE(welcome->GetPane(CWelcome::B_OPENRECENT)->active) << "the first row is chosen";
  // The item number with the hit bit set is how a click on that item reaches the window.
  welcome->DoCommand(std::int32_t(CWelcome::B_OPENRECENT | kItemHitBit));
  EXPECT_EQ(recorder.commands, std::vector<std::int32_t>{kFirstRecentCommand}) << "the entry's Open Recent command";
  ASSERT_EQ(WelcomeWindow(), welcome) << "the window stays until a document is open";

  // Setting the box changes only its state; the command after it delivers the hit that makes the
  // window react.
  welcome->SetChecked(CWelcome::C_RECENT, false);
  welcome->DoCommand(std::int32_t(CWelcome::C_RECENT | kItemHitBit));
  EXPECT_FALSE(welcome->GetPane(CWelcome::L_RECENTS)->shown);
  EXPECT_FALSE(welcome->GetPane(CWelcome::B_OPENRECENT)->shown);
  welcome->SetChecked(CWelcome::C_RECENT, true);
  welcome->DoCommand(std::int32_t(CWelcome::C_RECENT | kItemHitBit));
  EXPECT_TRUE(welcome->GetPane(CWelcome::L_RECENTS)->shown);
}

TEST_F(WelcomeWindowTest, RecentDocumentsAreTakenOffAndDraggedIntoOrder) {
  std::vector<std::string> paths;
  for (const char* name : {"One", "Two", "Three"}) {
    paths.push_back((folder / (std::string(name) + ".brantovale")).string());
    ASSERT_EQ(MakeSampleDocumentFile(paths.back()), noErr);
  }
  for (const std::string& path : paths) SaveRecentDocument(path);  // Three, Two, One
  CWelcome* welcome = Open();
  ASSERT_NE(welcome, nullptr);
  CHierNavListPane& list = *welcome->List();
  ASSERT_EQ(welcome->Rows().size(), 3u);
  // Turns an offset from the list's top left corner into the screen point the host's mouse calls
  // take.
  const auto point = [&](std::int32_t x, std::int32_t y) { return list.LocalToScreen({list.frame.left + x, list.frame.top + y}); };
  // One dragged to the top.
  host.MouseDown(point(60, 2 * list.rowHeight + 5));
  // The press at 2 * rowHeight + 5 fell in the third row (One), and y = 2 lies in the first, so
  // the row is let go above Three.
  host.MouseMove(point(60, 2));
  host.MouseUp(point(60, 2));
  ws.RunUntilIdle();
  // The order was Three, Two, One; moving One to the top gives One, Three, Two.
  EXPECT_EQ(RecentDocumentsList(), (std::vector<std::string>{paths[0], paths[2], paths[1]}));
  // The hovered row's button takes Three off; Delete the highlighted row (One).
  const Rect button = list.HoverButtonRect(1);
  // The button belongs to the row under the mouse, so the mouse moves there before the click. Row
  // index 1 is Three after the drag.
  host.MouseMove(list.LocalToScreen({(button.left + button.right) / 2, (button.top + button.bottom) / 2}));
  host.Click(list.LocalToScreen({(button.left + button.right) / 2, (button.top + button.bottom) / 2}));
  ws.RunUntilIdle();
  EXPECT_EQ(RecentDocumentsList(), (std::vector<std::string>{paths[0], paths[1]}));
  ASSERT_EQ(welcome->Rows().size(), 2u);
  // Index 0 is One. The list becomes the target before the menus are updated, so that it is asked
  // whether 3010 applies.
  list.selection.SelectRow(0, false, true);
  list.BecomeTarget();
  gBartender->UpdateMenus();
  EXPECT_TRUE(IsMenuCommandEnabled(3010));
  list.DoCommand(3010);
  EXPECT_EQ(RecentDocumentsList(), (std::vector<std::string>{paths[1]}));
  EXPECT_EQ(welcome->Rows().size(), 1u);
  // With one row left a row is still chosen, so Open Recent stays enabled.
  EXPECT_TRUE(welcome->GetPane(CWelcome::B_OPENRECENT)->active);
}

TEST_F(WelcomeWindowTest, TheLargeButtonsAndTheirLettersSendTheirCommands) {
  CWelcome* welcome = Open();
  ASSERT_NE(welcome, nullptr);
  struct Case {
    // One of the keys is a capital, so letters of both cases are tried.
    char key;
    std::int16_t button;
    std::int32_t command;
  };
  for (const Case& c : {Case{'n', CWelcome::X_NEW, 2}, Case{'O', CWelcome::X_OPEN, 3}, Case{'c', CWelcome::X_CONNECT, 10},
                        Case{'m', CWelcome::X_READ, 1014}}) {
    recorder.commands.clear();
    welcome->DoKeyDown(c.key, CMachineEvent());
    EXPECT_EQ(recorder.commands, std::vector<std::int32_t>{c.command}) << c.key;
    // Cleared between the key and the click, so that each has to send the command by itself, and
    // exactly once.
    recorder.commands.clear();
    CPane* button = welcome->GetPane(c.button);
    host.Click(button->LocalToScreen({button->frame.left + 10, button->frame.top + 10}));
    RunScriptedInput();
    EXPECT_EQ(recorder.commands, std::vector<std::int32_t>{c.command}) << "a click on " << c.button;
  }
  recorder.commands.clear();
  welcome->DoKeyDown('w', CMachineEvent());
  EXPECT_TRUE(recorder.commands.empty()) << "W does nothing";
  EXPECT_EQ(CWelcome::ButtonLink(CWelcome::X_SAMPLE), "samp");
  EXPECT_EQ(CWelcome::ButtonLink(CWelcome::X_TUTORIAL), "tuto");
}

// The open queue is a lambda without captures, which can only reach a variable of static duration.
std::vector<std::string> sQueued;

// A drag from another program onto the window: one document is taken and queued to open;
// two files, a file of another type or a missing one are refused and nothing opens.
TEST_F(WelcomeWindowTest, OneDocumentDroppedOntoTheWindowIsOpened) {
  CDragDrop drops{ws};
  InstallDropTargets(&drops);
  SetOpenFileQueue([](const FileToOpen& file) { sQueued.push_back(file.path); });
  sQueued.clear();
  // Neither file holds real data: the backup is taken although its content is only a line of text.
  const std::string text = (folder / "notes.txt").string(), backup = (folder / "Books.bvgz").string();
  std::ofstream(text) << "not a document";
  std::ofstream(backup) << "a backup";
  CWelcome* welcome = Open();
  ASSERT_NE(welcome, nullptr);
  // Drops arrive in screen coordinates, so a point well inside the window's client area is
  // converted.
  const Point over = ws.ClientToScreen(welcome->window->hwnd, {200, 200});
  struct Case {
    std::vector<std::string> files;
    bool taken;
  } cases[] = {
      {{document}, true},
      {{backup}, true},
      {{document, backup}, false},
      {{text}, false},
      {{(folder / "Gone.brantovale").string()}, false},
  };
  for (const Case& c : cases) {
    sQueued.clear();
    DropData data;
    data.files = c.files;
    const std::uint32_t effect = drops.DragEnter(data, over, 0);
    // The drop is sent even after a refusal, to show that a refused drag opens nothing.
    drops.Drop(over, 0);
    ws.RunUntilIdle();
    EXPECT_EQ(effect != DROPEFFECT_NONE, c.taken) << c.files[0] << " of " << c.files.size();
    EXPECT_EQ(sQueued, c.taken ? c.files : std::vector<std::string>{}) << c.files[0];
  }
  // The window goes while the drop targets are still installed. Both hooks are then taken out,
  // since drops ends with this test.
  welcome->Dispose();
  SetOpenFileQueue(nullptr);
  InstallDropTargets(nullptr);
}

}  // namespace
