/*
 * Runs the message box and the file dialog through their nested loops with scripted keys and
 * checks what they answer. Both calls block until there is an answer, so a test queues its keys on
 * the host first and then runs the dialog, which takes them in order. What can be seen only while
 * a dialog is up is recorded by handlers on the owner window, which is told when it is disabled
 * and enabled again. The file dialog tests also build a real folder on disk, so that listings and
 * existence checks meet known names.
 */
#include "platform/window/dialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/window/clipboard.h"
#include "platform/window/controls.h"
#include "platform/window/device_context.h"
#include "platform/window/mnemonics.h"
#include "platform/window/window_test_fixture.h"

namespace fs = std::filesystem;

class DialogsTest : public WindowTest {
 protected:
  DialogsTest() {
    owner = Make("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 700, 500});
    // Pending messages of the new owner are handled here, before a test queues its own input.
    ws.RunUntilIdle();
  }
  // Queues one key per character: the key code is the upper-case form and the text is the
  // character itself, so 'a' goes in as key 'A' with character 'a'. The cast to unsigned char
  // keeps toupper defined for bytes above 127.
  void Type(std::string_view text) {
    for (char c : text) host.Key(std::toupper(static_cast<unsigned char>(c)), static_cast<unsigned char>(c));
  }
  // defaultButton stays 0, so Return answers IDYES. The mnemonic of "Do&n't Save" is N, which is
  // why the tests press 'N' to get IDNO.
  MessageBoxParams SaveChanges() {
    MessageBoxParams p;
    p.caption = "Brantovale";
    p.text = "Save the changes to \"Accounts\"?\nYour changes are lost if you don't.";
    p.buttons = {{"&Save", IDYES}, {"Do&n't Save", IDNO}, {"Cancel", IDCANCEL}, {"&Help", IDHELP}};
    p.cancelId = IDCANCEL;
    p.helpId = IDHELP;
    p.icon = MB_ICONNOTE;
    return p;
  }
  CMemoryClipboard clipboard;
  CControls controls{ws, clipboard};
  Hwnd owner = 0;
};

// Custom buttons: Return presses the default, Escape answers the cancel id, a mnemonic
// presses its button, Help asks the owner with 1013 and stays open; the owner is
// disabled while the box runs.
TEST_F(DialogsTest, MessageBoxAnswersByKeysAndHelpStaysOpen) {
  // Starts true so that the final check for false also proves that the handler ran while the box
  // was up.
  bool ownerEnabledMeanwhile = true;
  int helps = 0;
  On(owner, WM_COMMAND, [&](Hwnd, WParam w, LParam) {
    if (LowWord(w) == kHelpCommand) ++helps;
    ownerEnabledMeanwhile = ws.IsWindowEnabled(owner);
    return 0;
  });
  // The arrows start at the default button: two steps right go from Save over Don't Save to
  // Cancel, and Return presses the button reached. In the last case the box must outlive 'H' for
  // Escape to give the answer.
  const struct {
    std::vector<int> keys;
    int answer;
  } cases[] = {
      {{VK_RETURN}, IDYES},
      {{VK_ESCAPE}, IDCANCEL},
      {{'N'}, IDNO},
      {{VK_RIGHT, VK_RIGHT, VK_RETURN}, IDCANCEL},
      {{'H', VK_ESCAPE}, IDCANCEL},
  };
  for (const auto& c : cases) {
    for (int key : c.keys) host.Key(key);
    EXPECT_EQ(RunMessageBox(ws, controls, owner, SaveChanges()), c.answer) << c.keys.front();
    EXPECT_TRUE(ws.IsWindowEnabled(owner));
    // The box must be destroyed, not just hidden from the answer, or the next round would find two
    // of them.
    EXPECT_EQ(ws.FindWindow("#32770", "Brantovale"), 0u);
  }
  // Only one case presses 'H', so one help command is due over the whole loop.
  EXPECT_EQ(helps, 1);
  EXPECT_FALSE(ownerEnabledMeanwhile);
  // With no input left to answer with, the box ends with 0.
  EXPECT_EQ(RunMessageBox(ws, controls, owner, SaveChanges()), 0);
}

// The time-out presses the default button once the (virtual) time has passed.
TEST_F(DialogsTest, MessageBoxTimeOutPressesTheDefault) {
  MessageBoxParams p = SaveChanges();
  // Index 1 is Don't Save, so IDNO shows that the time-out follows defaultButton and does not
  // simply take the first button.
  p.defaultButton = 1;
  p.timeoutMs = 5000;
  const std::uint32_t before = host.Milliseconds();
  EXPECT_EQ(RunMessageBox(ws, controls, owner, p), IDNO);
  EXPECT_GE(host.Milliseconds() - before, 5000u);
  host.Key(VK_RETURN, 0, 4000);  // an answer before the time-out wins
  EXPECT_EQ(RunMessageBox(ws, controls, owner, p), IDNO);
  // With Save as the default the time-out would answer IDYES, so IDNO can come only from the key
  // queued at 100 ms.
  p.defaultButton = 0;
  host.Key('N', 0, 100);
  EXPECT_EQ(RunMessageBox(ws, controls, owner, p), IDNO);
}

// Each button is as wide as its title needs (never narrower than the standard width), in
// order without overlapping, and the box widens to hold them: a long title is not cut.
TEST_F(DialogsTest, MessageBoxButtonsFitTheirTitles) {
  struct Placed {
    std::string title;
    Rect bounds;  // in the box's client area
  };
  // The box is gone once RunMessageBox returns, so its layout is copied while it is up, at the
  // moment the owner is disabled.
  std::vector<Placed> placed;
  Rect client;
  On(owner, WM_ENABLE, [&](Hwnd, WParam enabled, LParam) {
    // The owner is told again when it is enabled at the end; skipping that call keeps the buttons
    // from being recorded twice.
    if (enabled) return 0;
    const Hwnd box = ws.FindWindow("#32770", "Brantovale");
    client = ws.GetClientRect(box);
    for (Hwnd c : ws.GetChildren(box)) {
      const Rect r = ws.GetWindowRect(c);
      const Point topLeft = ws.ScreenToClient(box, {r.left, r.top});
      // Window rectangles are in screen coordinates; the top left corner is converted and the size
      // added, so that the bounds compare directly with the client rectangle.
      placed.push_back({ws.GetWindowText(c), {topLeft.x, topLeft.y, topLeft.x + r.Width(), topLeft.y + r.Height()}});
    }
    return 0;
  });
  MessageBoxParams p;
  p.caption = "Brantovale";
  p.text = "There is already a transaction of this type with the same reference number.";
  p.buttons = {{"&Use \"INV-2024-000123\"", IDYES}, {"&Go back and enter a new one", IDNO}, {"OK", IDOK}};
  // cancelId is 0 here, so Escape does nothing and the box ends for lack of input; its answer does
  // not matter to this test.
  host.Key(VK_ESCAPE);
  RunMessageBox(ws, controls, owner, p);
  // Must stop the test on failure, since the checks below index placed up to 2. It also expects
  // the buttons to be the box's only child windows.
  ASSERT_EQ(placed.size(), 3u);
  CWindowDC* dc = ws.GetDC(owner);
  ASSERT_NE(dc, nullptr);
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const Rect& r = placed[i].bounds;
    // The "&" is not drawn as a character, so it is stripped before measuring.
    const int needed = dc->GetTextExtent(StripMnemonic(placed[i].title)).x;
    EXPECT_GE(r.Width(), needed + 16) << placed[i].title;
    EXPECT_GE(r.Width(), 86) << placed[i].title;
    EXPECT_GE(r.left, 0) << placed[i].title;
    EXPECT_LE(r.right, client.right) << placed[i].title;
    if (i > 0) EXPECT_GT(r.left, placed[i - 1].bounds.right) << placed[i].title;
  }
  EXPECT_GT(placed[1].bounds.Width(), placed[0].bounds.Width());
  EXPECT_EQ(placed[2].bounds.Width(), 86) << "a short title keeps the standard width";
}

// Gives each test a fresh folder with three files and the sub-folder Archive holding old.csv.
// Clearing it first removes what an interrupted run left behind, which would otherwise show up in
// the listings.
class FileDialogTest : public DialogsTest {
 protected:
  FileDialogTest() {
    folder = fs::path(testing::TempDir()) / "file_dialog";
    fs::remove_all(folder);
    fs::create_directories(folder / "Archive");
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete on disk before a dialog looks at them.
    for (const char* name : {"bank.csv", "notes.txt", "Statement.CSV"}) std::ofstream(folder / name) << "x";
    std::ofstream(folder / "Archive" / "old.csv") << "x";
  }
  ~FileDialogTest() override { fs::remove_all(folder); }
  FileDialogParams Params(bool save) {
    FileDialogParams p;
    p.folder = folder.string();
    p.filters = {{"All files", "*"}, {"Bank files", "*.csv;*.qif"}};
    // Selects "*.csv;*.qif", which keeps notes.txt out of the list. A typed name is not held to
    // the filter: the test with several names opens notes.txt under it.
    p.filterIndex = 1;
    p.save = save;
    return p;
  }
  // Reads the list box of the open dialog, so it has to be called while the dialog runs. The title
  // finds the dialog and differs by mode.
  std::vector<std::string> ListedLines(const std::string& title = "Open") {
    std::vector<std::string> lines;
    const Hwnd dialog = ws.FindWindow("#32770", title);
    for (Hwnd c : ws.GetChildren(dialog)) {
      if (ws.GetClassName(c) != "LISTBOX") continue;
      const int n = static_cast<int>(ws.SendMessage(c, LB_GETCOUNT, 0, 0));
      for (int i = 0; i < n; ++i) {
        std::string line;
        // This list box fills a std::string whose address travels in the LPARAM, not a character
        // buffer.
        ws.SendMessage(c, LB_GETTEXT, static_cast<WParam>(i), reinterpret_cast<LParam>(&line));
        lines.push_back(line);
      }
    }
    return lines;
  }
  fs::path folder;
};

TEST_F(FileDialogTest, OpenShowsFoldersAndMatchingFilesAndTakesOnlyExistingOnes) {
  FileDialogParams p = Params(false);
  Type("missing.csv");
  host.Key(VK_RETURN);  // not there: the dialog stays
  host.Key(VK_ESCAPE);
  EXPECT_FALSE(RunFileDialog(ws, controls, owner, p));

  p = Params(false);
  Type("Archive");
  host.Key(VK_RETURN);  // a folder opens in the dialog
  // Works only if the name field starts anew once the folder has opened; otherwise this text would
  // be added to "Archive".
  Type("old.csv");
  host.Key(VK_RETURN);
  EXPECT_EQ(RunFileDialog(ws, controls, owner, p), (folder / "Archive" / "old.csv").string());

  // The type filter shows the folders, then the CSV files in either case; the list
  // chooses by keys.
  std::vector<std::string> shown;
  On(owner, WM_ENABLE, [&](Hwnd, WParam w, LParam) {
    if (!w) shown = ListedLines();
    return 0;
  });
  p = Params(false);
  // Tab moves from the name field to the list, End goes to its last line, bank.csv, and Return
  // chooses that line.
  host.Key(VK_TAB);
  host.Key(VK_END);
  host.Key(VK_RETURN);
  EXPECT_EQ(RunFileDialog(ws, controls, owner, p), (folder / "bank.csv").string());
  // Folders come first, then files in byte order: 'S' (0x53) sorts before 'b' (0x62), so
  // Statement.CSV precedes bank.csv.
  EXPECT_EQ(shown, (std::vector<std::string>{"[..]", "[Archive]", "Statement.CSV", "bank.csv"}));
  EXPECT_EQ(p.filterIndex, 1);
}

TEST_F(FileDialogTest, SeveralQuotedNamesAreChosenAtOnceOnlyWhenAllowedAndAllThere) {
  FileDialogParams p = Params(false);
  p.multiple = true;
  Type("\"bank.csv\" \"missing.csv\"");
  host.Key(VK_RETURN);  // one is not there: the dialog stays
  host.Key(VK_ESCAPE);
  EXPECT_FALSE(RunFileDialog(ws, controls, owner, p));
  // A partly valid selection leaves nothing behind: bank.csv exists but is not reported.
  EXPECT_TRUE(p.chosen.empty());

  p = Params(false);
  p.multiple = true;
  Type("\"bank.csv\" \"notes.txt\"");
  host.Key(VK_RETURN);
  EXPECT_EQ(RunFileDialog(ws, controls, owner, p), (folder / "bank.csv").string());
  EXPECT_EQ(p.chosen, (std::vector<std::string>{(folder / "bank.csv").string(), (folder / "notes.txt").string()}));

  p = Params(false);  // not allowed: the quoted text is one name, not there
  Type("\"bank.csv\" \"notes.txt\"");
  host.Key(VK_RETURN);
  host.Key(VK_ESCAPE);
  EXPECT_FALSE(RunFileDialog(ws, controls, owner, p));
}

TEST_F(FileDialogTest, SaveAddsTheFilterExtension) {
  FileDialogParams p = Params(true);
  Type("report");
  // The name has no extension, so it takes the one of the first pattern in the chosen filter,
  // "*.csv". A name that has its own, such as ledger.qif below, is kept.
  host.Key(VK_RETURN);
  EXPECT_EQ(RunFileDialog(ws, controls, owner, p), (folder / "report.csv").string());
  p = Params(true);
  p.fileName = "ledger.qif";
  host.Key(VK_RETURN);
  EXPECT_EQ(RunFileDialog(ws, controls, owner, p), (folder / "ledger.qif").string());
}

TEST_F(FileDialogTest, AFolderChoiceListsFoldersAndAnswersOnlyAFolderThatIsThere) {
  std::vector<std::string> shown;
  On(owner, WM_ENABLE, [&](Hwnd, WParam w, LParam) {
    if (!w) shown = ListedLines("Choose Folder");
    return 0;
  });
  FileDialogParams p = Params(false);
  p.chooseFolder = true;
  host.Key(VK_RETURN);  // the folder shown
  // The answer is a canonical path, so the expected one is made canonical too; the temporary
  // directory may be reached through a symbolic link.
  EXPECT_EQ(RunFileDialog(ws, controls, owner, p), fs::weakly_canonical(folder).string());
  EXPECT_EQ(shown, (std::vector<std::string>{"[..]", "[Archive]"})) << "no files";

  p = Params(false);
  p.chooseFolder = true;
  Type("bank.csv");
  host.Key(VK_RETURN);  // a file: the dialog stays
  host.Key(VK_ESCAPE);
  EXPECT_FALSE(RunFileDialog(ws, controls, owner, p));

  p = Params(false);
  p.chooseFolder = true;
  Type("Archive");
  host.Key(VK_RETURN);
  EXPECT_EQ(RunFileDialog(ws, controls, owner, p), fs::weakly_canonical(folder / "Archive").string());
}

// A name that begins with a dot is not matched by "*.csv" although it ends that way, and an empty
// pattern list matches nothing.
TEST(FileFilterTest, PatternsMatchIgnoringCase) {
  const struct {
    const char* name;
    const char* patterns;
    bool matches;
  } cases[] = {
      {"bank.csv", "*.csv;*.qif", true}, {"BANK.QIF", "*.csv;*.qif", true}, {"bank.txt", "*.csv;*.qif", false},
      {".hidden.csv", "*.csv", false},   {"anything", "*", true},          {"a.csv", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchesFilter(c.name, c.patterns), c.matches) << c.name << " " << c.patterns;
}
