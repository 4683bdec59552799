// The text-file prompts through scripted dialogs: what each prompt offers, what it makes
// of the choice, cancelling, headless refusal and files that cannot be made or opened.
#include "storage/text_file_prompts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "foundation/app_flags.h"
#include "platform/ui_port.h"
#include "storage/file_test_util.h"

namespace {

// Runs the prompts against scripted dialogs and real files in a scratch folder. A test puts the
// path to choose in gScript, calls a prompt, and then compares what the dialog was asked, which
// the script functions recorded in the same object. SetUp installs the scripts and clears earlier
// state, and TearDown takes them out again, so no test depends on another. Errors shown to the
// user are read back from the headless UI port's alerts.
constexpr FourCharCode kText = MakeFourCharCode("TEXT");
constexpr FourCharCode kXML = MakeFourCharCode("XML ");
constexpr FourCharCode kHTML = MakeFourCharCode("HTML");
// The same code that the prompts' own source calls kSystemXML.
constexpr FourCharCode kBVxx = MakeFourCharCode("BVxx");
constexpr FourCharCode kCSV = MakeFourCharCode("CSV ");

// A Pascal string holds its length in byte 0 and needs no closing zero, so the length is passed on
// explicitly.
std::string FromPString(ConstStr255Param text) { return std::string(reinterpret_cast<const char*>(text + 1), text[0]); }

// What the scripted dialogs were asked and what they answer.
struct Script {
  std::string answer;  // the chosen path; empty: cancel
  int calls = 0;
  std::string prompt;
  std::string defaultName;
  std::vector<FourCharCode> types;
};
Script gScript;

// Has the signature of askOpen and is installed as such; ScriptedSave also ends here. The question
// is recorded before the answer is looked at, so cancelled prompts are counted too.
bool Answer(CFileSpec& spec, ConstStr255Param prompt, const FourCharCode* types, int count) {
  ++gScript.calls;
  gScript.prompt = FromPString(prompt);
  // The pointer leads into a local array of the prompt, which is gone once the prompt returns, so
  // the types are copied.
  gScript.types.assign(types, types + count);
  if (gScript.answer.empty()) return false;
  return spec.SetPath(gScript.answer.c_str());
}

// Needs a non-null defaultName, as it reads the length byte at once; the save prompts called in
// these tests all pass one.
bool ScriptedSave(CFileSpec& spec, ConstStr255Param prompt, ConstStr255Param defaultName, const FourCharCode* types,
                  int count) {
  gScript.defaultName = FromPString(defaultName);
  return Answer(spec, prompt, types, count);
}

class TextFilePromptsTest : public testing::Test {
 protected:
  void SetUp() override {
    gScript = Script();
    // With the flag set, the prompts would refuse before reaching the scripts.
    HeadlessFlag = false;
    TextFileDialogs dialogs;
    dialogs.askSave = ScriptedSave;
    dialogs.askOpen = Answer;
    SetTextFileDialogs(&dialogs);
    TheHeadlessUIPort().Reset();
    PString("Report", mDefaultName);
  }
  void TearDown() override {
    SetTextFileDialogs(nullptr);
    HeadlessFlag = false;
  }
  // The length has to fit in one byte, so text may be at most 255 bytes long.
  static void PString(const std::string& text, Str255 out) {
    out[0] = std::uint8_t(text.size());
    std::copy(text.begin(), text.end(), out + 1);
  }

  // GoogleTest builds a new fixture object for each test, so this runs once per test. The count of
  // directory entries further down relies on the folder starting empty.
  std::string mFolder = MakeScratchFolder();
  Str255 mDefaultName;
};

// One row of the save table. flagIn is the format proposed on entry and flagOut the one expected
// after the choice; prompts without such a flag leave it alone, so both are false in their rows.
struct SaveCase {
  const char* name;
  std::function<CDestinationTextFile*(ConstStr255Param, bool*)> prompt;
  bool flagIn;
  const char* chosen;
  const char* expectedPrompt;
  std::vector<FourCharCode> expectedTypes;
  bool flagOut;
};

TEST_F(TextFilePromptsTest, SavePromptsOfferTheirTypesAndMakeTheChosenFile) {
  auto text = [](ConstStr255Param name, bool*) { return AskSaveTextFile(name); };
  auto xml = [](ConstStr255Param name, bool*) { return AskSaveXMLFile(name); };
  const char* format = "Please name the file and choose a format";
  const SaveCase cases[] = {
      {"text", text, false, "out.txt", "Please name the text file", {kText}, false},
      {"xml", xml, false, "out.xml", "Please name the xml file", {kXML, kBVxx}, false},
      {"html proposed, html chosen", AskSaveTextOrHTMLFile, true, "out.html", format, {kHTML, kText}, true},
      {"text proposed, htm chosen", AskSaveTextOrHTMLFile, false, "out.htm", format, {kText, kHTML}, true},
      {"html proposed, text chosen", AskSaveTextOrHTMLFile, true, "out.txt", format, {kHTML, kText}, false},
      {"xml proposed, xml chosen", AskSaveFileAndFormat, true, "out.xml", format, {kXML, kText, kBVxx}, true},
      {"text proposed, bvxml chosen", AskSaveFileAndFormat, false, "out.bvxml", format, {kText, kXML, kBVxx}, true},
      {"xml proposed, text chosen", AskSaveFileAndFormat, true, "out.txt", format, {kXML, kText, kBVxx}, false},
  };
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.name);
    gScript.answer = mFolder + "/" + c.chosen;
    // Written anew in each round, because "out.txt" and "out.xml" come up in several rows and an
    // earlier round has left "new" in them.
    WriteTextFile(gScript.answer, "old content to be replaced");
    bool flag = c.flagIn;
    CDestinationTextFile* file = c.prompt(mDefaultName, &flag);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(gScript.prompt, c.expectedPrompt);
    EXPECT_EQ(gScript.defaultName, "Report");
    EXPECT_EQ(gScript.types, c.expectedTypes);
    EXPECT_EQ(flag, c.flagOut);
    // Until the commit the file has a path of its own beside the chosen one, so Destination() is
    // compared here and GetPath() only after Commit.
    EXPECT_EQ(file->Destination(), gScript.answer);
    EXPECT_FALSE(file->IsOpen());
    EXPECT_TRUE(file->crlfLineEnds);
    // The old file is whole until the new one is committed in its place.
    ASSERT_EQ(file->Open(GENERIC_READ | GENERIC_WRITE), noErr);
    ASSERT_EQ(file->WriteSome("new", 3), noErr);
    EXPECT_EQ(ReadTextFile(gScript.answer), "old content to be replaced");
    ASSERT_EQ(file->Commit(), noErr);
    EXPECT_EQ(std::string(file->GetPath()), gScript.answer);
    EXPECT_EQ(ReadTextFile(gScript.answer), "new");
    file->Dispose();
  }
}

// A file disposed of without its commit leaves the old one; a link at the chosen path is
// refused with an alert that names it, and its target keeps its bytes.
TEST_F(TextFilePromptsTest, TheChosenPathChangesOnlyByACommit) {
  gScript.answer = mFolder + "/kept.txt";
  WriteTextFile(gScript.answer, "old");
  CDestinationTextFile* file = AskSaveTextFile(mDefaultName);
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->Open(GENERIC_READ | GENERIC_WRITE), noErr);
  ASSERT_EQ(file->WriteSome("half", 4), noErr);
  file->Dispose();
  EXPECT_EQ(ReadTextFile(gScript.answer), "old");
  // Only kept.txt is left, so Dispose also removed the uncommitted file that had been begun beside
  // it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mFolder), std::filesystem::directory_iterator()), 1);

  gScript.answer = mFolder + "/link.txt";
  std::filesystem::create_symlink(mFolder + "/kept.txt", gScript.answer);
  EXPECT_EQ(AskSaveTextFile(mDefaultName), nullptr);
  ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), 1u);
  EXPECT_NE(TheHeadlessUIPort().Alerts()[0].detail.find(gScript.answer + " is a symbolic link"), std::string::npos);
  EXPECT_EQ(ReadTextFile(mFolder + "/kept.txt"), "old");
}

TEST_F(TextFilePromptsTest, CancelledPromptsGiveNone) {
  bool flag = true;
  EXPECT_EQ(AskSaveTextOrHTMLFile(mDefaultName, &flag), nullptr);
  EXPECT_TRUE(flag);  // untouched
  EXPECT_EQ(ChooseTextFile(0), nullptr);
  // Both prompts did reach a dialog, so the nulls come from the empty answer and not from a
  // refusal beforehand.
  EXPECT_EQ(gScript.calls, 2);
}

TEST_F(TextFilePromptsTest, HeadlessRunsShowNoDialog) {
  // The order matters: the first round has the dialogs installed and only the flag set, the second
  // has the flag clear and the dialogs removed. Each cause is thus tested alone.
  for (bool headless : {true, false}) {
    SCOPED_TRACE(headless ? "headless" : "no dialogs installed");
    HeadlessFlag = headless;
    if (!headless) SetTextFileDialogs(nullptr);
    gScript.answer = mFolder + "/never.txt";
    LogRecorder log;
    EXPECT_EQ(AskSaveTextFile(mDefaultName), nullptr);
    EXPECT_EQ(ChooseBankStatementFile(), nullptr);
    EXPECT_EQ(gScript.calls, 0);
    // Two prompts were refused but one line is logged, since the open prompt is cancelled
    // silently. The recorder is new in each round, so the count starts again.
    EXPECT_EQ(log.Count("[ERROR] Output name unspecified in CLI mode (AskSave). Cancelling file creation"), 1);
  }
}

TEST_F(TextFilePromptsTest, ChooseTextFileOffersTypesByKindAndOpensForReading) {
  const struct {
    int kind;
    std::vector<FourCharCode> types;
  } cases[] = {{0, {kText}}, {1, {kText, kCSV}}, {2, {kText, kXML}}, {7, {kText, kCSV}}};
  // The same .csv file is chosen for every kind, even where CSV is not offered: the prompt does
  // not compare the choice with its types.
  gScript.answer = mFolder + "/in.csv";
  WriteTextFile(gScript.answer, "a,b\r\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    CTextFile* file = ChooseTextFile(c.kind);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(gScript.prompt, "Please select a text file");
    EXPECT_EQ(gScript.types, c.types);
    EXPECT_TRUE(file->IsOpen());
    char line[16];
    // The 5 bytes on disk are returned as 4: three characters and a single byte for the CR LF
    // pair.
    EXPECT_EQ(file->ReadLine(line, 16, kAnyLineEnd), 4);
    EXPECT_NE(file->WriteSome("x", 1), noErr);  // opened for reading alone
    file->Dispose();
  }
  CTextFile* bank = ChooseBankStatementFile();
  ASSERT_NE(bank, nullptr);
  EXPECT_EQ(gScript.prompt, "Please select a QIF, QBO or OFX file");
  EXPECT_EQ(gScript.types, (std::vector<FourCharCode>{MakeFourCharCode("QIF "), MakeFourCharCode("OFX "),
                                                      MakeFourCharCode("QBO "), MakeFourCharCode("QFX "), kText,
                                                      kXML}));
  bank->Dispose();
}

TEST_F(TextFilePromptsTest, FilesThatCannotBeMadeOrOpenedAreReported) {
  gScript.answer = mFolder + "/missing.txt";
  EXPECT_EQ(ChooseTextFile(0), nullptr);
  gScript.answer = mFolder + "/no-such-folder/out.txt";
  EXPECT_EQ(AskSaveTextFile(mDefaultName), nullptr);
  const auto& alerts = TheHeadlessUIPort().Alerts();
  // One alert for each failure: the first from opening a missing file, the second from beginning a
  // file in a missing folder. Both carry -43, the Mac OS code for file not found.
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_NE(alerts[0].detail.find("-43"), std::string::npos);
  EXPECT_NE(alerts[1].detail.find("-43"), std::string::npos);
}

}  // namespace
