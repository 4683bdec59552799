// The designer's Print over the sample on the headless host: the report the window holds
// runs as it stands, unsaved, to the destination the settings dialog chooses (the file on
// disk untouched); Cancel runs nothing; a failing cell is reported and selected (golden
// picture), a failing part selected; Alt writes a trace log named after the report and
// keeps a failing run's output.
#include "reportwin/report_trial_run.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "dialogs/report_destinations.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "output/preview_shower.h"
#include "platform/testing/run_tool.h"
#include "platform/ui_port.h"
#include "records/privileges.h"
#include "reports/interp/report_run_test_util.h"
#include "reports/report_device.h"
#include "reports/report_file.h"
#include "reports/run/report_run.h"
#include "reportwin/report_designer.h"
#include "reportwin/report_document_windows.h"
#include "dialogs/report_folder_test_fixture.h"
#include "reportwin/report_part_bar.h"
#include "reportwin/report_settings_dialog.h"
#include "script/parser.h"
#include "script/parser_test_util.h"
#include "storage/file_test_util.h"
#include "storage/plugin_folders.h"
#include "storage/temp_folder.h"
#include "storage/text_file_prompts.h"

namespace {

namespace fs = std::filesystem;
using D = CRGRepSetup;
using interp_test::MakeCell;
using interp_test::MakeColumn;
using interp_test::MakePart;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Two headings, the second with a cell in each column.
CReportDocument TwoHeadings(const std::string& cell) {
  CReportDocument report;
  report.columns = {MakeColumn(0, "Code", "", 120), MakeColumn(1, "Name", "", 160)};
  report.parts = {MakePart(kPartHeading, "Trial Heading"), MakePart(kPartHeading), MakePart(kPartHeading, "Last")};
  report.AddCell(MakeCell(2, 1, "Left cell"));
  report.AddCell(MakeCell(2, 2, cell));
  return report;
}

std::string sSavePath, sOffered, sPrompt;
bool AnswerSave(CFileSpec& spec, ConstStr255Param prompt, ConstStr255Param name, const FourCharCode*, int) {
  sOffered = PStrToString(name);
  sPrompt = PStrToString(prompt);
  return !sSavePath.empty() && spec.SetPath(sSavePath.c_str());
}

int gPreviews = 0;
std::string gViewed;

class ReportTrialRunTest : public ReportFolderTest {
 protected:
  StTestParser parser;  // the program's parser, made afresh for each test
  void SetUp() override {
    ReportFolderTest::SetUp();
    if (HasFatalFailure()) return;
    scratch = MakeScratchFolder();
    dialogs.askSave = AnswerSave;
    SetTextFileDialogs(&dialogs);
    gPreviews = 0;
    gViewed.clear();
    InstallSpoolPreviewShower([](const std::string& spool, const std::string&, float, const std::string&) {
      ++gPreviews;
      fs::remove(spool);
      return true;
    });
    SetTraceLogViewer([](const std::string& path) {
      gViewed = path;
      return true;
    });
  }
  void TearDown() override {
    TheHeadlessUIPort().SetKeyDown(kKeyOption, false);
    SetTraceLogViewer(nullptr);
    InstallSpoolPreviewShower(nullptr);
    SetTextFileDialogs(nullptr);
    sSavePath.clear();
    sOffered.clear();
    sPrompt.clear();
    for (CRGForm* form : std::vector<CRGForm*>(OpenReportWindows())) {
      form->closeDecided = true;
      form->Close(false);
    }
    fs::remove_all(scratch);
    ReportFolderTest::TearDown();
  }
  // The report saved under name and opened in the designer.
  CRGForm* Open(const CReportDocument& report, const std::string& name) {
    path = reports + "/" + name + ".crep";
    EXPECT_EQ(SaveReportFile(report, path), noErr);
    return OpenReportDocumentWindow(path);
  }
  // Print, the settings dialog sent to destination and answered by key.
  void Print(CRGForm& form, std::int32_t destination, int key = VK_RETURN) {
    bool asked = false;
    RunAnswering<D>(
        [&](D& dialog) {
          asked = true;
          dialog.SetPopupItem(D::M_WHERE, ReportSettingsEntry(destination));
          dialog.DoCommand(std::int32_t(kItemHitBit | std::uint32_t(D::M_WHERE)));
        },
        key, [&] {
          form.DoCommand(kDesignerPrint);
          return true;
        });
    EXPECT_TRUE(asked) << "the settings dialog opened";
  }

  std::string scratch, path;
  TextFileDialogs dialogs;
};

// The window's report, a cell changed and not saved, runs to a text and to a PDF file: the
// output shows the changed cell and the file on disk keeps the old one.
TEST_F(ReportTrialRunTest, PrintRunsTheUnsavedReportToTheChosenFile) {
  struct Case {
    std::int32_t destination;
    const char* file;
    const char* prompt;
  };
  for (const Case& c : {Case{kReportTextFile, "trial.txt", "Please name the file and choose a format"},
                        Case{kReportPDF, "trial.pdf", "Please name the PDF file"}}) {
    if (c.destination == kReportPDF && !HaveTool("pdftotext")) continue;
    CRGForm* form = Open(TwoHeadings("Saved cell"), "Trial");
    ASSERT_NE(form, nullptr);
    const std::string onDisk = ReadFile(path);
    form->report.cells[1].text = "Changed cell";
    form->MarkModified();
    sSavePath = scratch + "/" + c.file;
    Print(*form, c.destination);
    EXPECT_EQ(sPrompt, c.prompt);
    EXPECT_EQ(sOffered, std::string("Trial") + fs::path(c.file).extension().string()) << "named after the report";
    const std::string out = c.destination == kReportPDF ? RunOracle({"pdftotext", sSavePath, "-"}).value_or("")
                                                        : ReadFile(sSavePath);
    EXPECT_NE(out.find("Changed cell"), std::string::npos) << out;
    EXPECT_NE(out.find("Trial Heading"), std::string::npos) << out;
    EXPECT_EQ(out.find("Saved cell"), std::string::npos) << out;
    EXPECT_EQ(ReadFile(path), onDisk) << "the file on disk is unchanged";
    EXPECT_TRUE(form->modified);
    EXPECT_EQ(form->report.params.destination, c.destination) << "the chosen settings are the window's";
    EXPECT_TRUE(form->selection.Empty());
    form->closeDecided = true;
    ASSERT_TRUE(form->Close(false));
  }
}

// A trial run counts and times every part it runs: a loop's body once per value, a branch
// not taken not at all, an If once whichever way it goes; the part bar then shows the time
// of each part that ran.
TEST_F(ReportTrialRunTest, PrintLeavesEachPartsRunsAndTimeForThePartBar) {
  CReportDocument report;
  report.columns = {MakeColumn(0, "Code", "", 120)};
  report.parts = {MakePart(kPartHeading, "Top"),      interp_test::ForEach(0, "i", "1...3"),
                  MakePart(kPartHeading, "=i"),       MakePart(kPartEndFor),
                  MakePart(kPartIf, "1 = 2"),         MakePart(kPartHeading, "never"),
                  MakePart(kPartEndIf),               MakePart(kPartIf, "1 = 1"),
                  MakePart(kPartEndIf)};
  CRGForm* form = Open(report, "Timed");
  ASSERT_NE(form, nullptr);
  sSavePath = scratch + "/timed.txt";
  Print(*form, kReportTextFile);
  ASSERT_NE(ReadFile(sSavePath).find("Top"), std::string::npos) << ReadFile(sSavePath);
  const std::vector<std::int32_t> runs = {1, 1, 3, 3, 1, 0, 1, 1, 1};
  ASSERT_EQ(form->report.parts.size(), runs.size());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const CRGPart& part = form->report.parts[i];
    EXPECT_EQ(part.runCount, runs[i]) << "part " << i + 1;
    EXPECT_GE(part.runMicroseconds, 0) << "part " << i + 1;
    EXPECT_EQ(PartTimingText(part).empty(), runs[i] == 0) << "part " << i + 1;
  }
  EXPECT_GT(form->report.parts[2].runMicroseconds, 0) << "the loop's body was timed";
  CRGPart shown;
  shown.runCount = 1;
  shown.runMicroseconds = 460;
  EXPECT_EQ(PartTimingText(shown), "0.5ms");
  shown.runMicroseconds = 12345;
  EXPECT_EQ(PartTimingText(shown), "12.3ms");
}

TEST_F(ReportTrialRunTest, CancelInTheSettingsRunsNothing) {
  CRGForm* form = Open(TwoHeadings("Cell"), "Cancelled");
  ASSERT_NE(form, nullptr);
  sSavePath = scratch + "/never.txt";
  Print(*form, kReportPreview, VK_ESCAPE);
  EXPECT_EQ(gPreviews, 0);
  EXPECT_TRUE(sPrompt.empty()) << "no file asked for";
  EXPECT_FALSE(form->modified);
  // OK to the preview runs it.
  Print(*form, kReportPreview);
  EXPECT_EQ(gPreviews, 1);
}

// A failing cell: the run's error is reported, nothing is shown, and the selection is on
// the cell; a failing heading without cells selects its part.
TEST_F(ReportTrialRunTest, AFailingRunSelectsWhereItStopped) {
  CRGForm* form = Open(TwoHeadings("=NoSuchName + 1"), "Failing");
  ASSERT_NE(form, nullptr);
  const std::size_t alerts = TheHeadlessUIPort().Alerts().size();
  Print(*form, kReportPreview);
  EXPECT_EQ(gPreviews, 0) << "a failing run's output is discarded";
  ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), alerts + 1);
  EXPECT_EQ(TheHeadlessUIPort().Alerts().back().message, "Got an error at part 2 while running the report");
  DesignerSelection cell;
  cell.SelectCell(2, 2);
  EXPECT_EQ(form->selection, cell);
  ws.RunUntilIdle();
  ImageSurface* picture = ws.GetWindowImage(frame);
  ASSERT_NE(picture, nullptr);
  ExpectGolden(*picture, "report_trial_run_failure", "reportwin");

  form->report.cells[1].text = "Mended";
  form->report.parts[2].SetSpecText("=`Last ` + AlsoMissing");
  Print(*form, kReportPreview);
  DesignerSelection part;
  part.SelectParts(3, 3);
  EXPECT_EQ(form->selection, part);
}

// Alt held: the trace goes to "<name>.log" in the private temporary folder, then
// "<name> (1).log", each shown when done; a failing run's output is kept. The report
// runs to the preview without a settings dialog.
TEST_F(ReportTrialRunTest, AltWritesATraceLogAndKeepsAFailingRunsOutput) {
  CReportDocument report = TwoHeadings("=NoSuchName");
  report.reportFlags = 0x0040 | 0x1000;
  report.cells[0].ident = "traced";
  CRGForm* form = Open(report, "Traced Run");
  ASSERT_NE(form, nullptr);
  const std::string folder = PrivateTempFolder();
  fs::remove(folder + "Traced Run.log");
  fs::remove(folder + "Traced Run (1).log");
  TheHeadlessUIPort().SetKeyDown(kKeyOption, true);
  form->DoCommand(kDesignerPrint);
  EXPECT_EQ(gPreviews, 1) << "the failing run's output is kept";
  EXPECT_EQ(gViewed, folder + "Traced Run.log");
  EXPECT_NE(ReadFile(gViewed).find("traced = Left cell"), std::string::npos) << ReadFile(gViewed);
  form->DoCommand(kDesignerPrint);
  EXPECT_EQ(gViewed, folder + "Traced Run (1).log");
  TheHeadlessUIPort().SetKeyDown(kKeyOption, false);
  form->DoCommand(kDesignerPrint);
  EXPECT_EQ(gPreviews, 2) << "without Alt a failing run shows nothing";
  EXPECT_EQ(gViewed, folder + "Traced Run (1).log") << "and writes no trace";
  fs::remove(folder + "Traced Run.log");
  fs::remove(folder + "Traced Run (1).log");
}

// Privilege 38 guards the trial run; a "SetupReport" that refuses does not stop it. The
// report runs to the preview without a settings dialog.
TEST_F(ReportTrialRunTest, PrivilegeThirtyEightGuardsTheRunAndSetupReportCannotStopIt) {
  CReportDocument report = TwoHeadings("Cell");
  report.reportFlags = 0x0040 | 0x1000;
  report.customControls = {{9, "Refuser", "", "", "on SetupReport\n  return 0\nend\n"}};
  CRGForm* form = Open(report, "Guarded");
  ASSERT_NE(form, nullptr);
  gGlobal->SetBoolean(kBooleanMultiUserPasswords, true);
  SetCurrentPrivileges(PrivilegeTextFromCharacters(""));
  form->DoCommand(kDesignerPrint);
  EXPECT_EQ(gPreviews, 0) << "without privilege 38 nothing runs";
  SetCurrentPrivileges(PrivilegeTextFromCharacters("&"));  // 38 alone
  form->DoCommand(kDesignerPrint);
  EXPECT_EQ(gPreviews, 1) << "the refusing SetupReport does not stop a trial run";
  SetCurrentPrivileges(std::string(64, 'f'));
  gGlobal->SetBoolean(kBooleanMultiUserPasswords, false);
}

// The log is never made through a link planted under its name.
TEST_F(ReportTrialRunTest, ATraceLogIsNeverWrittenThroughALink) {
  const std::string target = scratch + "/target";
  ASSERT_EQ(symlink(target.c_str(), (scratch + "/Linked.log").c_str()), 0);
  std::string made;
  const int fd = CreateTraceLogFile(scratch + "/", "Linked", made);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_EQ(made, scratch + "/Linked (1).log");
  EXPECT_FALSE(fs::exists(target));
  const int slashed = CreateTraceLogFile(scratch + "/", "a/b", made);
  ASSERT_GE(slashed, 0);
  close(slashed);
  EXPECT_EQ(made, scratch + "/a_b.log") << "a name never reaches another folder";
}

}  // namespace
