// The report settings dialog over the sample on the headless host: a report run from its
// file asks for its settings first; OK runs it to the preview with the chosen range (the
// figures those of an automated run of the same range), remembered in the file; Cancel
// runs nothing; the custom controls show their values one per row and hand the chosen
// ones to the report's variables; the options follow each other as the dialog says; and
// automated runs never ask.
#include "reportwin/report_settings_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "accounting/periods.h"
#include "controls/popup.h"
#include "dialogs/report_destinations.h"
#include "foundation/dates.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "output/preview_shower.h"
#include "reports/interp/report_run_test_util.h"
#include "reports/report_device.h"
#include "reports/report_file.h"
#include "reports/run/report_run.h"
#include "dialogs/report_folder_test_fixture.h"
#include "script/parser.h"
#include "script/parser_test_util.h"
#include "storage/plugin_folders.h"

namespace {

namespace fs = std::filesystem;
using D = CRGRepSetup;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The texts a spool document draws, in order, one a line, but the time it was printed.
std::string DrawnTexts(const std::string& spool) {
  std::string texts;
  for (std::size_t at = spool.find("<text "); at != std::string::npos; at = spool.find("<text ", at + 1)) {
    const std::size_t open = spool.find('>', at) + 1;
    const std::string text = spool.substr(open, spool.find("</text>", open) - open);
    if (text.rfind("Printed: ", 0) != 0) texts += text + "\n";  // the time of the run
  }
  return texts;
}

using interp_test::ForEach;
using interp_test::MakeCell;
using interp_test::MakeColumn;
using interp_test::MakePart;

// The sample's income and expense ledgers with their balance at each period of the run,
// under a heading naming the period.
CReportDocument LedgerReport() {
  CReportDocument report;
  report.columns = {MakeColumn(0, "Code", "", 80), MakeColumn(3, "Balance", "", 100)};
  report.parts = {MakePart(kPartHeading, "=`Period ` + PeriodNum"),
                  ForEach(2, "L", "AccountCode >= \"4000\" and AccountCode < \"7000\""), MakePart(kPartHeading),
                  MakePart(kPartEndFor)};
  report.AddCell(MakeCell(3, 1, "=L.AccountCode"));
  report.AddCell(MakeCell(3, 2, "=L.GetBalance(PeriodNum)"));
  return report;
}

CCustomControl Control(std::int16_t kind, const std::string& label, const std::string& items = "",
                       const std::string& value = "") {
  CCustomControl control;
  control.controlKind = kind;
  control.label = label;
  control.items = items;
  control.valueText = value;
  return control;
}

// A report with custom settings whose headings print its controls' variables.
CReportDocument ControlsReport() {
  CReportDocument report;
  report.reportFlags = kNewReportFlags | kReportCustomSettings;
  report.customControls = {Control(kCustomStatic, "Choose the report's settings"),
                           Control(kCustomCheckBox, "Detailed", "", "0"),
                           Control(kCustomPopup, "Region", "North;South;West", "South"),
                           Control(kCustomText, "Customer Name:name", "", ""),
                           Control(kCustomDate, "As At"),
                           Control(kCustomPopup, "Month", "#PER", ""),
                           Control(kCustomPopup, "Until", "#PER", ""),
                           Control(kCustomInvisible, "Doubled", "=2*21")};
  report.parts = {MakePart(kPartHeading, "=`Detailed ` + Detailed"), MakePart(kPartHeading, "=`Region ` + Region"),
                  MakePart(kPartHeading, "=`Doubled ` + Doubled"), MakePart(kPartHeading, "=`Month ` + Month")};
  return report;
}

// What the preview was handed (the spool document's bytes, the file removed).
std::string gPreviewed;
int gPreviews = 0;

class ReportSettingsDialogTest : public ReportFolderTest {
 protected:
  StTestParser parser;  // the program's parser, made afresh for each test
  void SetUp() override {
    ReportFolderTest::SetUp();
    if (HasFatalFailure()) return;
    gPreviewed.clear();
    gPreviews = 0;
    InstallSpoolPreviewShower([](const std::string& spool, const std::string&, float, const std::string&) {
      gPreviewed = ReadFile(spool);
      ++gPreviews;
      fs::remove(spool);
      return true;
    });
    periods = CPeriods::Installed();
    ASSERT_NE(periods, nullptr);
  }
  void TearDown() override {
    InstallSpoolPreviewShower(nullptr);
    ReportFolderTest::TearDown();
  }
  static void Hit(CForm& form, std::int16_t item) { form.DoCommand(std::int32_t(kItemHitBit | std::uint32_t(item))); }
  std::string Save(const CReportDocument& report, const std::string& name) {
    const std::string path = reports + "/" + name + ".crep";
    EXPECT_EQ(SaveReportFile(report, path), noErr);
    return path;
  }
  // Runs the report file as the Reports menu does, the dialog answered by key after act.
  void RunFromMenu(const std::string& path, const std::function<void(D&)>& act, int key) {
    bool opened = false;
    RunAnswering<D>(
        [&](D& dialog) {
          opened = true;
          act(dialog);
        },
        key, [&] { return RunReportFile(path, nullptr, nullptr); });
    EXPECT_TRUE(opened) << "the settings dialog opened";
  }
  // Asks with the dialog alone: the parameters and sub-summary as the dialog leaves them.
  bool Ask(std::uint16_t reportFlags, const std::function<void(D&)>& act, int key = VK_RETURN) {
    ReportSettingsRequest request;
    request.reportName = "Options";
    request.reportFlags = reportFlags;
    request.params = &params;
    request.subSummary = &subSummary;
    request.controls = &controls;
    return RunAnswering<D>(act, key, [&] { return AskReportSettings(request); });
  }
  std::int16_t ItemOf(std::int16_t period) const { return std::int16_t(periods->HistoryItemForPeriod(period, true)); }
  // The spool of an automated run of the same file and range, as the shell's doreport makes it.
  std::string AutomatedSpool(const std::string& path, std::int16_t from, std::int16_t to) {
    ReportRequest request;
    request.destination = kReportPreview;
    request.from = std::uint32_t(from);
    request.to = std::uint32_t(to);
    RunReportDocument(path, &request, nullptr);
    EXPECT_EQ(request.result, 0) << request.message;
    const std::string spool = ReadFile(request.spoolPath);
    fs::remove(request.spoolPath);
    return spool;
  }

  const CPeriods* periods = nullptr;
  ReportParams params;
  SubSummarySpec subSummary = InitDefaultSubSummary();
  std::vector<CCustomControl> controls;
};

TEST_F(ReportSettingsDialogTest, OKRunsTheReportToThePreviewWithTheChosenRangeAndRemembersIt) {
  const std::string path = Save(LedgerReport(), "Ledgers");
  const std::int16_t to = periods->Current();
  const std::int16_t from = periods->AddPeriods(to, -1);
  RunFromMenu(
      path,
      [&](D& dialog) {
        EXPECT_EQ(CWindow::GetTitle(dialog.window), "Settings for \"Ledgers\"");
        EXPECT_EQ(dialog.GetPopupText(D::M_WHERE), "Preview");
        EXPECT_FALSE(dialog.GetPane(D::M_PER)->shown);
        EXPECT_FALSE(dialog.GetPane(D::C_PERPAGE)->active) << "one period: no page breaks between";
        dialog.SetPopupItem(D::M_TO, ItemOf(to));
        Hit(dialog, D::M_TO);
        dialog.SetPopupItem(D::M_FROM, ItemOf(from));
        Hit(dialog, D::M_FROM);
        EXPECT_TRUE(dialog.GetPane(D::C_PERPAGE)->active);
        dialog.SetChecked(D::C_NOZERO, true);
        Hit(dialog, D::C_NOZERO);
        ws.RunUntilIdle();
        ImageSurface* picture = ws.GetWindowImage(dialog.window->hwnd);
        ASSERT_NE(picture, nullptr);
        ExpectGolden(*picture, "report_settings", "reportwin");
      },
      VK_RETURN);
  ASSERT_EQ(gPreviews, 1) << "OK ran the report to the preview";
  EXPECT_EQ(GetFromPeriod(), from);
  EXPECT_EQ(GetToPeriod(), to);
  CReportDocument stored;
  ASSERT_EQ(LoadReportFile(path, stored), noErr);
  EXPECT_TRUE(stored.params.flags & 0x1) << "the file remembers the options";

  // The next run offers the last range; Cancel runs nothing.
  RunFromMenu(
      path,
      [&](D& dialog) {
        EXPECT_EQ(dialog.GetPopupItem(D::M_FROM), ItemOf(from));
        EXPECT_EQ(dialog.GetPopupItem(D::M_TO), ItemOf(to));
        EXPECT_TRUE(dialog.IsSet(D::C_NOZERO));
      },
      VK_ESCAPE);
  EXPECT_EQ(gPreviews, 1) << "Cancel runs nothing";

  // The figures are those of an automated run of the same range, the shell's doreport's.
  const std::string shown = DrawnTexts(gPreviewed);
  EXPECT_NE(shown.find("Period " + std::to_string(from)), std::string::npos) << shown;
  EXPECT_NE(shown.find("Period " + std::to_string(to)), std::string::npos) << shown;
  EXPECT_EQ(shown, DrawnTexts(AutomatedSpool(path, from, to)));
  EXPECT_NE(shown, DrawnTexts(AutomatedSpool(path, to, to)));
}

TEST_F(ReportSettingsDialogTest, CustomControlsShowTheirValuesAndHandTheChosenOnesToTheReport) {
  const std::string path = Save(ControlsReport(), "Controls");
  const std::int16_t month = periods->AddPeriods(periods->Current(), -2);
  RunFromMenu(
      path,
      [&](D& dialog) {
        const CCustomControlPanel& panel = dialog.CustomControls();
        for (std::size_t n : {0u, 1u, 2u, 3u, 4u, 5u}) EXPECT_GT(panel.ItemOf(n), D::T_COUNT) << n;
        EXPECT_EQ(panel.ItemOf(7), 0) << "an invisible control has no row";
        EXPECT_FALSE(dialog.IsSet(panel.ItemOf(1)));
        EXPECT_EQ(dialog.GetPopupText(panel.ItemOf(2)), "South");
        EXPECT_EQ(dialog.GetDate(panel.ItemOf(4)), DateToday()) << "an empty date shows today";
        EXPECT_EQ(dialog.GetPopupItem(panel.ItemOf(5)), ItemOf(periods->Current()));
        // Scripts reach the rows by their variable names.
        EXPECT_EQ(dialog.FindItemIndex("customer_name"), panel.ItemOf(3));
        EXPECT_EQ(dialog.GetItemName(panel.ItemOf(3)), "Customer_Name");
        EXPECT_EQ(dialog.FindItemIndex("C_NOZERO"), D::C_NOZERO);
        EXPECT_EQ(dialog.FindItemIndex("B_OK"), -1);
        dialog.SetChecked(panel.ItemOf(1), true);
        dialog.SetPopupItem(panel.ItemOf(2), 1);
        // Of two period popups the second stays on or after the first.
        dialog.SetPopupItem(panel.ItemOf(6), ItemOf(periods->AddPeriods(month, -1)));
        Hit(dialog, panel.ItemOf(6));
        EXPECT_EQ(dialog.GetPopupItem(panel.ItemOf(5)), ItemOf(periods->AddPeriods(month, -1)));
        dialog.SetPopupItem(panel.ItemOf(5), ItemOf(month));
        Hit(dialog, panel.ItemOf(5));
        EXPECT_EQ(dialog.GetPopupItem(panel.ItemOf(6)), ItemOf(month));
        ws.RunUntilIdle();
        ImageSurface* picture = ws.GetWindowImage(dialog.window->hwnd);
        ASSERT_NE(picture, nullptr);
        ExpectGolden(*picture, "report_settings_custom", "reportwin");
        dialog.HitDefaultButton();  // the focus is in a text field, which keeps its Return
      },
      VK_SHIFT);
  ASSERT_EQ(gPreviews, 1);
  const std::string shown = DrawnTexts(gPreviewed);
  for (const std::string& line : {std::string("Detailed 1"), std::string("Region North"), std::string("Doubled 42"),
                                  "Month " + std::to_string(month)})
    EXPECT_NE(shown.find(line), std::string::npos) << line << " in\n" << shown;
  CReportDocument stored;
  ASSERT_EQ(LoadReportFile(path, stored), noErr);
  EXPECT_EQ(stored.customControls[2].valueText, "North") << "the choices are remembered";
  Str255 today;
  StartNumFormatter().FormatDate(-8, DateToday(), today);
  EXPECT_EQ(stored.customControls[4].valueText, PStrToString(today)) << "a date is kept formatted";
}

TEST_F(ReportSettingsDialogTest, TheOptionsFollowEachOther) {
  // Cash Basis clears and disables Include Unposted and Print Movements; Accountant's Code
  // clears Show Departments, which turned on again moves a subtotal choice back to Account Code.
  params.flags = 0x0071 | 0x2 | 0x4;
  ASSERT_TRUE(Ask(kNewReportFlags, [&](D& dialog) {
    EXPECT_TRUE(dialog.IsSet(D::C_UNPOSTED));
    dialog.SetChecked(D::C_CASHBASIS, true);
    Hit(dialog, D::C_CASHBASIS);
    EXPECT_FALSE(dialog.IsSet(D::C_UNPOSTED));
    EXPECT_FALSE(dialog.GetPane(D::C_MOVEMENTS)->active);
    dialog.SetChecked(D::C_DEPTS, true);
    Hit(dialog, D::C_DEPTS);
    dialog.SetPopupItem(D::M_SORT, D::kSortAccountant);
    Hit(dialog, D::M_SORT);
    EXPECT_FALSE(dialog.IsSet(D::C_DEPTS));
    dialog.SetPopupItem(D::M_SORT, 25);
    dialog.SetChecked(D::C_DEPTS, true);
    Hit(dialog, D::C_DEPTS);
    EXPECT_EQ(dialog.GetPopupItem(D::M_SORT), D::kSortAccountCode);
    dialog.SetPopupItem(D::M_SORT, 25);  // Subtotal by Department
  }));
  EXPECT_EQ(params.flags & (0x1000 | 0x2 | 0x4 | 0x800), 0x1000u | 0x800u);
  ASSERT_EQ(subSummary.levelCount, 2);
  EXPECT_EQ(subSummary.levels[0].length, 5);
  EXPECT_EQ(subSummary.levels[1].length, 7);
  EXPECT_EQ(SortItemForSubSummary(subSummary), 25);

  // Description clears the sub-summary flag and leaves the stored sub-summary as it was.
  ASSERT_TRUE(Ask(kNewReportFlags, [&](D& dialog) {
    EXPECT_EQ(dialog.GetPopupItem(D::M_SORT), 25) << "the stored sub-summary's choice";
    dialog.SetPopupItem(D::M_SORT, D::kSortDescription);
    EXPECT_EQ(dialog.GetPopupItem(D::M_SORT), D::kSortDescription);
  }));
  EXPECT_EQ(params.flags & (0x80 | 0x800), 0x80u);
  EXPECT_EQ(subSummary.levelCount, 2);

  // One period only: the Period popup sets both ends.
  const std::int16_t period = periods->AddPeriods(periods->Current(), -1);
  ASSERT_TRUE(Ask(kNewReportFlags | kReportOnePeriod, [&](D& dialog) {
    EXPECT_TRUE(dialog.GetPane(D::M_PER)->shown);
    EXPECT_FALSE(dialog.GetPane(D::M_FROM)->shown);
    dialog.SetPopupItem(D::M_PER, ItemOf(period));
    Hit(dialog, D::M_PER);
  }));
  EXPECT_EQ(params.fromPeriod, period);
  EXPECT_EQ(params.toPeriod, period);

  // A year: item 2 is the last period of the previous financial year.
  ASSERT_TRUE(Ask(kNewReportFlags | kReportYearOnly, [&](D& dialog) {
    EXPECT_TRUE(dialog.GetPane(D::M_YEAR)->shown);
    if (dialog.GetPopupItem(D::M_YEAR) == 0 || static_cast<CPopup*>(dialog.GetPane(D::M_YEAR))->LineCount() < 2) return;
    dialog.SetPopupItem(D::M_YEAR, 2);
    Hit(dialog, D::M_YEAR);
  }));
  if (periods->Current() / 100 > periods->FirstPeriodWithData() / 100) {
    EXPECT_EQ(params.fromPeriod, periods->StartOfRelativeYear(2));
    EXPECT_EQ(params.toPeriod, periods->StartOfRelativeYear(2));
  }

  // Cancel writes nothing back.
  const ReportParams before = params;
  EXPECT_FALSE(Ask(
      kNewReportFlags, [&](D& dialog) { dialog.SetPopupItem(D::M_WHERE, ReportSettingsEntry(kReportPDF)); }, VK_ESCAPE));
  EXPECT_EQ(params, before);
}

TEST_F(ReportSettingsDialogTest, AutomatedRunsNeverAsk) {
  // A request runs without the dialog (no one answers it here: it would cancel the run).
  const std::string path = Save(LedgerReport(), "Ledgers");
  std::string text;
  ReportRequest request;
  request.destination = kReportTextInMemory;
  request.from = request.to = std::uint32_t(periods->Current());
  request.output = &text;
  RunReportDocument(path, &request, nullptr);
  EXPECT_EQ(request.result, 0) << request.message;
  EXPECT_NE(text.find("Period " + std::to_string(periods->Current())), std::string::npos) << text;
}

}  // namespace
