// Journeys of the File menu.
//
// journey: command 1 "E&xit"
// journey: command 5 "&Save Document"
// journey: command 2 "&Brantovale Document..."
// journey: command 3 "&Open..."
// journey: command 1003 "Close &Document"
// journey: command 66 "Sa&ve a Backup As..."
// journey: command 6 "Sa&ve a Copy As..."
// journey: command 7 "&Revert Document..."
// journey: command 1005 "Users and Security..."
#include "journeys/journey.h"

#include <filesystem>

namespace {

constexpr char kFrame[] = "Duvi Widgets Zint.brantovale - Brantovale Zint";
constexpr char kNavigator[] = "Duvi Widgets Ltd Navigator";  // the home window of an open document
const std::vector<std::string> kSave = {"File", "Save \"Duvi Widgets Zint.brantovale\""};
const std::vector<std::string> kRollback = {"File", "Rollback \"Duvi Widgets Zint.brantovale\""};
const std::vector<std::string> kClose = {"File", "Close \"Duvi Widgets Zint.brantovale\""};

// The files of the folder whose names start so.
std::vector<std::string> FilesStarting(const std::string& folder, const std::string& start) {
  std::vector<std::string> out;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().rfind(start, 0) == 0) out.push_back(entry.path().string());
  return out;
}

}  // namespace

class FileJourney : public CJourney {
 protected:
  // Show > Names, the name ALPINE opened and its phone number typed over; OK stores it.
  void ChangeAlpinesPhone(const std::string& phone) {
    Keys("ctrl+2");
    ASSERT_TRUE(WaitForWindow("Names"));
    DoubleClick("ALPINE", "Names");
    ASSERT_TRUE(WaitForWindow("Name"));
    Click("03 441 2200", "Name");
    Keys("ctrl+a");
    Type(phone);
    Click("OK", "Name");
    ASSERT_TRUE(WaitUntilGone("Name"));
  }
  std::string AlpinesPhone() {
    const std::vector<std::string> answers = Shell({"=Find(\"Name.Phone\", \"Code = \\\"ALPINE\\\"\", 1, \",\")"});
    return answers.empty() ? "(no answer)" : answers[0];
  }
};

// The program starts on its sample, its Navigator in front, and leaves by File > Exit; the
// document it leaves is sound.
TEST_F(FileJourney, ExitLeavesTheSampleSound) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  EXPECT_EQ(FrontTitle(), kNavigator);
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
}

// A record changed in its window makes the document modified: Save and Rollback come on,
// Save stores the change and turns them off again; the saved document holds the change.
TEST_F(FileJourney, SaveFollowsAnEditOfARecordInItsWindow) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  EXPECT_FALSE(MenuItemEnabled(kSave)) << "nothing has changed yet";
  ASSERT_NO_FATAL_FAILURE(ChangeAlpinesPhone("03 441 9999"));
  EXPECT_TRUE(MenuItemEnabled(kSave)) << "an edited record leaves Save off";
  EXPECT_TRUE(MenuItemEnabled(kRollback)) << "an edited record leaves Rollback off";
  Choose(kSave);
  EXPECT_FALSE(MenuItemEnabled(kSave)) << "Save stays on after saving";
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
  EXPECT_EQ(AlpinesPhone(), "03 441 9999");
}

// File > New > Brantovale Document... makes a new document through the set-up assistant;
// its books are sound and balance.
TEST_F(FileJourney, NewMakesASoundDocumentThroughTheAssistant) {
  ASSERT_NO_FATAL_FAILURE(StartOnNewDocument("Fresh Books"));
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks(NewDocumentPath("Fresh Books"));
  const std::vector<std::string> banks = Shell({"=Find(\"Account.Code\", \"Code = \\\"BANK1\\\"\", 1, \",\")"},
                                               NewDocumentPath("Fresh Books"));
  EXPECT_EQ(banks, std::vector<std::string>{"BANK1"}) << "the chart the assistant set up";
}

// Close Document leaves the frame with its Welcome window; Open... opens the document chosen in its dialog, and
// Open Recent lists it after it closed and opens it again.
TEST_F(FileJourney, CloseOpenAndOpenRecent) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose(kClose);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Welcome", "Brantovale Zint"}));
  Choose({"File", "Open..."});
  ASSERT_NO_FATAL_FAILURE(AnswerFileDialog("Open", SamplePath()));
  ASSERT_TRUE(WaitForWindow(kFrame));
  Choose(kClose);
  ASSERT_TRUE(WaitForWindow("Brantovale Zint"));
  Choose({"File", "Open Recent", "Duvi Widgets Zint.brantovale"});
  ASSERT_TRUE(WaitForWindow(kFrame));
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
}

// Save a Backup As... proposes a backup in the data folder; the archive it writes restores
// into sound books.
TEST_F(FileJourney, ABackupRestoresIntoSoundBooks) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"File", "Save a Backup As..."});
  ASSERT_TRUE(WaitForWindow("Save Backup As"));
  Answer("Save");
  ASSERT_TRUE(WaitUntilGone("Save Backup As"));
  ASSERT_NO_FATAL_FAILURE(Exit());
  const std::vector<std::string> backups = FilesStarting(DataFolder(), "Backup of Duvi Widgets Zint");
  ASSERT_EQ(backups.size(), 1u) << "no backup in the data folder";
  const std::string restored = Home() + "/Restored";
  std::filesystem::create_directories(restored);
  ShellCommands({"restore source=\"" + backups[0] + "\" dest=\"" + restored + "\""});
  const std::vector<std::string> documents = FilesStarting(restored, "");
  ASSERT_EQ(documents.size(), 1u) << "the backup restored nothing";
  ExpectSoundBooks(documents[0]);
}

// Save a Copy As..., its plain copy chosen, writes a copy of the document where the save
// dialog says; the copy is sound.
TEST_F(FileJourney, SaveACopyWritesASoundCopy) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"File", "Save a Copy As..."});
  ASSERT_TRUE(WaitForWindow("Save a Copy As..."));
  Click("Save a Copy", "Save a Copy As...");
  Click("Continue…", "Save a Copy As...");
  const std::string copy = DataFolder() + "/The Copy.brantovale";
  ASSERT_NO_FATAL_FAILURE(AnswerFileDialog(FrontTitle(), copy));
  ASSERT_TRUE(WaitForWindow(kFrame));
  ASSERT_NO_FATAL_FAILURE(Exit());
  ASSERT_TRUE(std::filesystem::exists(copy)) << "no copy";
  ExpectSoundBooks(copy);
}

// Rollback, after a record was changed, asks and then puts the document back as it was
// saved: the change is gone.
TEST_F(FileJourney, RollbackDropsAChangeSinceTheLastSave) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(ChangeAlpinesPhone("03 441 9999"));
  Choose(kRollback);
  ASSERT_TRUE(WaitForWindow("Rollback Changes"));
  EXPECT_TRUE(ShowsText("#1 Modify Record", "Rollback Changes")) << Joined("Rollback Changes");
  Click("Revert All", "Rollback Changes");
  ASSERT_TRUE(ShowsText("Revert all changes?")) << Screen();
  Answer("Revert");
  ASSERT_TRUE(WaitUntilGone("Rollback Changes"));
  EXPECT_FALSE(MenuItemEnabled(kSave)) << "nothing is left to save";
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
  EXPECT_EQ(AlpinesPhone(), "03 441 2200");
}

// Users and Security... shows whether the document is password-protected (it is not: anyone
// logs in with every privilege); Done closes it and changes nothing.
TEST_F(FileJourney, UsersAndSecurityShowsTheDocumentUnprotected) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"File", "Users and Security..."});
  ASSERT_TRUE(WaitForWindow("Password Control"));
  EXPECT_TRUE(ShowsText("Anyone can log into this document with all privileges", "Password Control"))
      << Joined("Password Control");
  Click("Done", "Password Control");
  ASSERT_TRUE(WaitUntilGone("Password Control"));
  EXPECT_FALSE(MenuItemEnabled(kSave)) << "looking changed the document";
  ASSERT_NO_FATAL_FAILURE(Exit());
}
