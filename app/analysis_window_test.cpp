// The New Analysis dialog and the analysis window over the sample on the headless host: the
// settings a new analysis starts from by basis, the dialog's remembered choice, the
// window's arrangement, level and column rules, its layout diagram, Do Analysis against
// the built-in Analyse's figures, and saving and reopening the document.
#include "enquiry/analysiswin/analysis_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "accounting/periods.h"
#include "app/command_dispatch.h"
#include "books/analysis/analysis_run.h"
#include "books/analysis/analysis_text_test_util.h"
#include "documents/global.h"
#include "enquiry/analysiswin/analysis_pane.h"
#include "enquiry/analysiswin/new_analysis_dialog.h"
#include "foundation/process_state.h"
#include "dialogs/sample_window_test_fixture.h"
#include "platform/ui_port.h"
#include "records/schema_tables.h"
#include "reportwin/report_preferences_window.h"
#include "ui/framework/bartender.h"
#include "ui/framework/pane.h"

namespace fs = std::filesystem;

namespace {

using analysis_test::Lines;
using analysis_test::SplitLines;

std::string Field(const AnalysisLevel& level) { return AnalysisLevelLabel(level, true); }

// The remembered choice outlives a dialog and a test, so SetUp puts it back to the default;
// otherwise the source chosen in the dialog test would decide how a later test's dialog opens.
class AnalysisWindowTest : public list_test::SampleWindowTest {
 protected:
  void SetUp() override {
    SampleWindowTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be asked for
    // here before anything uses the sample window.
    if (HasFatalFailure()) return;
    RememberedNewAnalysisChoice() = NewAnalysisChoice();
  }

  // Opens a window straight from a choice with an empty path, without the dialog. The event loop
  // runs until idle so that tests start from a settled window; the result can be null, which
  // callers assert on first.
  CAnalysis* OpenNew(std::int16_t source) {
    CAnalysis* window = OpenAnalysisWindow({{source, false, false}, {}});
    ws.RunUntilIdle();
    return window;
  }
  // The hit bit marks the number as an item of the form; the tests that pass a bare number to
  // DoCommand send a menu command instead. A hit does not set a popup, radio or check box, so the
  // helpers below set the control first and then report the hit.
  static void Hit(CForm& form, std::int16_t item) { form.DoCommand(std::int32_t(item | kItemHitBit)); }
  // Popup items count from 1 and the first stands for no levels, so the item is count + 1: 0
  // levels is item 1, 3 levels is item 4.
  static void Levels(CAnalysis& window, int count) {
    window.SetPopupItem(CAnalysis::M_LEVELS, std::int16_t(count + 1));
    Hit(window, CAnalysis::M_LEVELS);
  }
  static void Arrange(CAnalysis& window, std::int16_t radio) {
    window.SelectRadio(radio);
    Hit(window, radio);
  }
  static bool Active(CForm& form, std::int16_t item) { return form.GetPane(item)->active; }
};

// Each case pairs a source table and basis flags with the settings they must produce. The Name and
// Transaction sources share a basis name but differ in their first level and in
// kAnalysisNoInterval.
TEST_F(AnalysisWindowTest, ANewAnalysisStartsFromItsBasisDefaults) {
  struct Case {
    NewAnalysisChoice choice;
    std::vector<std::string> levels;
    std::string search;
    std::uint32_t flags;
    std::string basis;
  };
  const std::vector<Case> cases = {
      {{kLedgerTable, true, false}, {"Ledger.AccountCode", "Transaction.Period", "Account.Code"},
       "Type = `IN` or Type = `SA`", kAnalysisBasisLedger | kAnalysisIncludeIncome | kAnalysisIncludeOutgoings,
       "General Ledger"},
      {{kJobSheetTable, false, true}, {"JobSheet.Job", "JobSheet.CostCentre", "JobSheet.Resource"}, "",
       kAnalysisBasisJobSheet | kAnalysisIncludeIncome | kAnalysisNoInterval, "Job Sheet Items"},
      {{kTransactionTable, false, false}, {"Transaction.Period", "Transaction.NameCode", "Transaction.Analysis"}, "",
       kAnalysisIncludeIncome | kAnalysisNoInterval, "Transaction Details"},
      {{kNameTable, false, false}, {"Name.Code", "Transaction.NameCode", "Transaction.Analysis"}, "",
       kAnalysisIncludeIncome, "Transaction Details"},
  };
  for (const Case& c : cases) {
    const AnalysisSettings settings = NewAnalysisSettings(c.choice);
    EXPECT_EQ(settings.arrangement, kArrangementReport);
    EXPECT_EQ(settings.levelCount, 1);
    EXPECT_EQ(settings.columnCount, 2);
    // Only one level is in use at the start, yet all three must already carry a field and a title,
    // so that raising the level count shows something sensible.
    for (int n = 0; n < 3; ++n) {
      EXPECT_EQ(Field(settings.levels[std::size_t(n)]), c.levels[std::size_t(n)]) << c.basis << " level " << n + 1;
      EXPECT_FALSE(settings.levels[std::size_t(n)].title.empty()) << "titled by its field";
    }
    // Column kinds are preset beyond the two in use: kind is index + 2 at both places checked, 0
    // giving 2 and 14 giving 16.
    EXPECT_EQ(settings.columns[0].kind, 2);
    EXPECT_EQ(settings.columns[14].kind, 16);
    EXPECT_EQ(settings.searchExpression, c.search);
    EXPECT_EQ(settings.flags, c.flags) << c.basis;
    EXPECT_EQ(AnalysisBasisName(settings.flags), c.basis);
  }
}

TEST_F(AnalysisWindowTest, LevelsAndColumnsComeIntoUseWithDefaults) {
  AnalysisSettings settings = NewAnalysisSettings({kNameTable, false, false});
  // Blanks the second and third levels so that raising the count has to fill them. The filler is
  // Transaction.Analysis for both, unlike the starting defaults, where the second level of a Name
  // analysis is Transaction.NameCode.
  settings.levels[1] = settings.levels[2] = AnalysisLevel();
  ASSERT_TRUE(SetAnalysisLevelCount(settings, 3));
  EXPECT_EQ(Field(settings.levels[1]), "Transaction.Analysis");
  EXPECT_EQ(Field(settings.levels[2]), "Transaction.Analysis");
  // The result tells whether the count changed: asking for the 3 levels already in use gives
  // false.
  EXPECT_FALSE(SetAnalysisLevelCount(settings, 3));
  // Two columns are in use, so index 2 is the next to come in. A kind of 0 counts as unset and
  // must be replaced by kind 2 with its title.
  settings.columns[2].kind = 0;
  ASSERT_TRUE(ChangeAnalysisColumnCount(settings, 1));
  EXPECT_EQ(settings.columns[2].kind, 2);
  EXPECT_EQ(settings.columns[2].title, "Qty");
  // The loop ends only because the call returns false at the limit. It climbs from 3 columns to
  // 10, and the loop below then goes down to 1, as the last column cannot be removed.
  while (ChangeAnalysisColumnCount(settings, 1)) {
  }
  EXPECT_EQ(settings.columnCount, 10);
  while (ChangeAnalysisColumnCount(settings, -1)) {
  }
  EXPECT_EQ(settings.columnCount, 1);
}

// The diagram: level i has 2^(i+1) boxes over the height of the lowest level's rows; each
// value column one box per lowest-level row; a table runs its last level across.
TEST_F(AnalysisWindowTest, TheDiagramDividesEachLevelAndHitsItsFirstBoxes) {
  AnalysisSettings settings = NewAnalysisSettings({kNameTable, false, false});
  // The diagram is a flat list in which a title box opens a run and the boxes up to the next title
  // belong to it. This counts the boxes of one run without its title, and gives 0 when that title
  // is absent. Settings are captured by reference, so each call sees the latest changes.
  const auto count = [&](AnalysisDiagramBox::Kind title, int index) {
    int boxes = 0;
    bool inColumn = false;
    for (const AnalysisDiagramBox& box : AnalysisDiagram(settings, 1.0)) {
      if (box.kind == AnalysisDiagramBox::kLevelTitle || box.kind == AnalysisDiagramBox::kColumnTitle)
        inColumn = box.kind == title && box.index == index;
      else if (inColumn)
        ++boxes;
    }
    return boxes;
  };
  SetAnalysisLevelCount(settings, 3);
  EXPECT_EQ(count(AnalysisDiagramBox::kLevelTitle, 2), 8);
  EXPECT_EQ(count(AnalysisDiagramBox::kColumnTitle, 1), 8);
  // Three levels and two columns make five widths of 100, and the eight lowest rows of 18 make 144
  // below a title of 18. The small additions scale too: 3 and 2 here become 6 and 4 at scale 2.
  EXPECT_EQ(AnalysisDiagramSize(settings, 1.0), (Point{500 + 3, 18 + 2 + 144}));
  // With no levels the 2^n rule still leaves 2^0 = 1 row, so a value column keeps a single box.
  SetAnalysisLevelCount(settings, 0);
  EXPECT_EQ(count(AnalysisDiagramBox::kColumnTitle, 0), 1) << "no levels: one kind box";
  settings.levelCount = 2;
  settings.arrangement = kArrangementTable;
  EXPECT_EQ(AnalysisDiagramSize(settings, 2.0), (Point{600 + 6, 72 + 4 + 72}));
  EXPECT_EQ(count(AnalysisDiagramBox::kColumnTitle, 0), 0) << "a table shows no value columns";

  // Back to a report with two levels, each 100 wide. x = 150 falls in the second level (index 1)
  // and x = 210 in the first value column; y = 5 is inside the title, 25 in the first box under it
  // and 60 in a box further down, which is not a target of its own.
  settings.arrangement = kArrangementReport;
  EXPECT_EQ(AnalysisDiagramHit(settings, 1.0, {150, 5}).kind, AnalysisDiagramBox::kLevelTitle);
  const AnalysisDiagramBox field = AnalysisDiagramHit(settings, 1.0, {150, 25});
  EXPECT_EQ(field.kind, AnalysisDiagramBox::kLevelField);
  EXPECT_EQ(field.index, 1);
  EXPECT_EQ(AnalysisDiagramHit(settings, 1.0, {150, 60}).kind, AnalysisDiagramBox::kOther) << "a later box";
  EXPECT_EQ(AnalysisDiagramHit(settings, 1.0, {210, 25}).kind, AnalysisDiagramBox::kColumnKind);
}

TEST_F(AnalysisWindowTest, TheDialogRemembersItsChoiceForTheRun) {
  struct Step {
    std::int16_t basis, source;
    std::int16_t table;
    bool ledger;
  };
  // First use: Transaction Details and Account; Ledgers turns Account on and keeps the
  // others out; its Transactions source is the Ledger table.
  RunAnswering<CNewAnalTypeForm>(
      [](CNewAnalTypeForm& form) {
        // These two defaults hold only because SetUp has reset the remembered choice.
        EXPECT_TRUE(form.IsSet(CNewAnalTypeForm::R_DETAILS));
        EXPECT_TRUE(form.IsSet(CNewAnalTypeForm::R_ACCOUNT));
        // Compared with the document's own setting, so the check holds whether the sample has job
        // costing on or off.
        EXPECT_EQ(form.GetPane(CNewAnalTypeForm::R_JOBSHEET)->active, gGlobal->Boolean(kBooleanExtendedJobCosting))
            << "Job Sheet Items only with job costing";
        // Name is chosen first so that the change of basis has something to undo: Ledgers does not
        // offer Name and must move the selection to Account.
        form.SelectRadio(CNewAnalTypeForm::R_NAME);
        Hit(form, CNewAnalTypeForm::B_BASIS_ICON3);
        EXPECT_TRUE(form.IsSet(CNewAnalTypeForm::R_LEDGER));
        EXPECT_TRUE(form.IsSet(CNewAnalTypeForm::R_ACCOUNT));
        for (std::int16_t item : {CNewAnalTypeForm::R_NAME, CNewAnalTypeForm::R_PROD, CNewAnalTypeForm::R_JOB})
          EXPECT_FALSE(form.GetPane(item)->active) << item;
        EXPECT_TRUE(form.GetPane(CNewAnalTypeForm::R_DEPT)->active);
        Hit(form, CNewAnalTypeForm::B_BASIS_ICON);
        EXPECT_TRUE(form.IsSet(CNewAnalTypeForm::R_TRANS));
      },
      VK_RETURN, [] { return RunNewAnalysisDialog(); });
  // Return accepted the dialog, so the choice must now be stored. Transactions under Ledgers is
  // stored as the Ledger table, not the Transaction table.
  EXPECT_TRUE(RememberedNewAnalysisChoice().ledgerBasis);
  EXPECT_EQ(RememberedNewAnalysisChoice().sourceTable, kLedgerTable);

  // Reopened: Ledgers again, the source back at Account; Details frees the other sources.
  RunAnswering<CNewAnalTypeForm>(
      [](CNewAnalTypeForm& form) {
        EXPECT_TRUE(form.IsSet(CNewAnalTypeForm::R_LEDGER));
        EXPECT_TRUE(form.IsSet(CNewAnalTypeForm::R_ACCOUNT));
        // Name can be picked only after the basis leaves Ledgers, so the basis icon has to be hit
        // before the source icon.
        Hit(form, CNewAnalTypeForm::B_BASIS_ICON1);
        EXPECT_TRUE(form.GetPane(CNewAnalTypeForm::R_NAME)->active);
        Hit(form, CNewAnalTypeForm::B_2);
        EXPECT_TRUE(form.IsSet(CNewAnalTypeForm::R_NAME));
      },
      VK_RETURN, [] { return RunNewAnalysisDialog(); });
  EXPECT_FALSE(RememberedNewAnalysisChoice().ledgerBasis);
  EXPECT_EQ(RememberedNewAnalysisChoice().sourceTable, kNameTable);
  // The Transactions radio has no table of its own: the ledger flag (second argument) and the job
  // sheet flag (third) decide it, and with neither it is the Transaction table. Department stays
  // the Department table even under Ledgers.
  EXPECT_EQ(NewAnalysisSourceTable(CNewAnalTypeForm::R_TRANS, false, true), kJobSheetTable);
  EXPECT_EQ(NewAnalysisSourceTable(CNewAnalTypeForm::R_TRANS, false, false), kTransactionTable);
  EXPECT_EQ(NewAnalysisSourceTable(CNewAnalTypeForm::R_DEPT, true, false), kDepartmentTable);
}

TEST_F(AnalysisWindowTest, TheArrangementRulesFollowTheLevelsAndColumns) {
  CAnalysis* window = OpenNew(kNameTable);
  ASSERT_NE(window, nullptr);
  // A reference to the window's live settings, so each check below sees what the last hit changed.
  AnalysisSettings& settings = window->Settings();
  EXPECT_TRUE(window->IsSet(CAnalysis::R_LIST2));
  EXPECT_TRUE(window->IsSet(CAnalysis::R_USEHILITE));
  EXPECT_EQ(window->GetTextString(CAnalysis::T_BASIS), "Transaction Details");
  // The picture is compared before any control is touched, since the steps below change what the
  // window shows.
  ImageSurface* picture = ws.GetWindowImage(frame);
  ASSERT_NE(picture, nullptr);
  ExpectGolden(*picture, "new_analysis", "enquiry/analysiswin");

  // A report may have no levels, so the switch to a table has to raise the count to 1 itself, and
  // the popup has to follow to item 2.
  Levels(*window, 0);
  Arrange(*window, CAnalysis::R_TABLE);
  EXPECT_EQ(settings.arrangement, kArrangementTable);
  EXPECT_EQ(settings.levelCount, 1) << "a table needs a level";
  EXPECT_EQ(window->GetPopupItem(CAnalysis::M_LEVELS), 2);
  // A table shows no value columns, so there is nothing to add or remove.
  EXPECT_FALSE(Active(*window, CAnalysis::B_ADD));
  EXPECT_FALSE(Active(*window, CAnalysis::B_REMOVE));

  // Three levels are set while a list allows them; the switch to a chart must then cut them to 2.
  Arrange(*window, CAnalysis::R_LIST);
  Levels(*window, 3);
  Arrange(*window, CAnalysis::R_CHART);
  EXPECT_EQ(settings.levelCount, 2) << "a chart takes two levels at most";
  EXPECT_FALSE(Active(*window, CAnalysis::B_ADD)) << "two levels across";

  // The buttons' own active state ends both loops, at 10 columns and at 1. The level count is
  // still the 2 that the chart left, and the grand total box below depends on that.
  Arrange(*window, CAnalysis::R_LIST2);
  while (Active(*window, CAnalysis::B_ADD)) Hit(*window, CAnalysis::B_ADD);
  EXPECT_EQ(settings.columnCount, 10);
  while (Active(*window, CAnalysis::B_REMOVE)) Hit(*window, CAnalysis::B_REMOVE);
  EXPECT_EQ(settings.columnCount, 1);
  EXPECT_TRUE(Active(*window, CAnalysis::C_NOGT)) << "two levels in a report";
  window->SetChecked(CAnalysis::C_NOGT, true);
  Hit(*window, CAnalysis::C_NOGT);
  EXPECT_TRUE(settings.flags & kAnalysisNoGrandTotal);
  // Dropping to one level must clear the flag itself and not just disable its box, or the setting
  // would stay on unseen.
  Levels(*window, 1);
  EXPECT_FALSE(settings.flags & kAnalysisNoGrandTotal) << "one level has no grand total to leave out";
}

// The window's report of sales by customer and month against the built-in Analyse: each
// customer's total line equals that customer's figure from the headless run.
TEST_F(AnalysisWindowTest, DoAnalysisGivesTheFiguresOfTheHeadlessRun) {
  CAnalysis* window = OpenNew(kNameTable);
  ASSERT_NE(window, nullptr);
  CAnalPane& pane = *window->Pane();
  Levels(*window, 2);
  ASSERT_TRUE(pane.ChooseLevelField(0, "Transaction.NameCode"));
  ASSERT_TRUE(pane.ChooseLevelField(1, "Transaction.Period"));
  pane.ChooseColumnKind(0, kValueNet);
  // A new analysis has two columns. With the second removed, the net figure is the last field of
  // every total line, which is where the loop below reads it.
  Hit(*window, CAnalysis::B_REMOVE);
  AnalysisSettings& settings = window->Settings();
  ASSERT_EQ(settings.columnCount, 1);
  EXPECT_EQ(settings.columns[0].title, "Net");
  CPeriods* periods = CPeriods::Installed();
  settings.toPeriod = periods->Current();
  // Both ends are included, so going back 11 periods from the current one covers twelve.
  settings.fromPeriod = periods->AddPeriods(settings.toPeriod, -11);

  std::string text;
  ASSERT_TRUE(window->DoAnalysis(&text));
  // The headless run works on a copy reduced to the customer level. It never splits by period, so
  // its figures check the window's subtotals by another route.
  AnalysisSettings headless = settings;
  headless.levelCount = 1;
  headless.arrangement = kArrangementList;
  const std::optional<std::string> list = AnalyseToText(headless, nullptr);
  ASSERT_TRUE(list.has_value());
  std::map<std::string, double> expected;
  const Lines groups = SplitLines(*list);
  // Row 0 is left out, as it holds no group, and so are rows with fewer than two fields. What
  // remains maps the customer in field 0 to the net figure in field 1.
  for (std::size_t i = 1; i < groups.size(); ++i)
    if (groups[i].size() >= 2) expected[groups[i][0]] = std::stod(groups[i][1]);
  // With one customer or none, the comparison would prove very little.
  ASSERT_GT(expected.size(), 1u);
  std::size_t totals = 0;
  for (const auto& line : SplitLines(text)) {
    // The prefix is 10 characters long, so substr(10) leaves just the customer's name.
    if (line[0].rfind("total for ", 0) != 0) continue;
    const std::string name = line[0].substr(10);
    // This must come before the lookup: operator[] would insert an unknown name with 0 and so
    // change the size compared at the end.
    ASSERT_TRUE(expected.count(name)) << name;
    EXPECT_NEAR(std::stod(line.back()), expected[name], 0.005) << name;
    ++totals;
  }
  // The loop checks only the lines it finds, so the count is what catches a customer whose total
  // line is missing.
  EXPECT_EQ(totals, expected.size()) << text;
}

TEST_F(AnalysisWindowTest, SavedDocumentsOpenAgainInOneWindow) {
  CAnalysis* window = OpenNew(kNameTable);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->modified) << "a new analysis starts modified";
  Levels(*window, 2);
  // The values changed here lie in the settings, the page and the page's record, so each of these
  // has to survive the round trip.
  window->Settings().chartKind = 'P';
  window->Page().helpText = "Sales month by month";
  window->Page().version = "1.2";
  window->Page().record.landscape = true;
  const std::string path = (fs::path(testing::TempDir()) / "Sales by month.adf").string();
  ASSERT_TRUE(window->SaveTo(path));
  EXPECT_FALSE(window->modified);
  // The title is the file name without its folder and extension.
  EXPECT_EQ(CWindow::GetTitle(window->window), "Sales by month");
  EXPECT_EQ(OpenAnalysisWindow({{}, path}), window) << "the open window comes forward";
  // A copy and not a reference, because the window that owns the settings is closed on the next
  // line.
  const AnalysisSettings saved = window->Settings();
  window->Close(false);
  // Lets the closing finish, so that the next open reads the file and does not find the old window
  // still there.
  ws.RunUntilIdle();

  CAnalysis* again = OpenAnalysisWindow({{}, path});
  ASSERT_NE(again, nullptr);
  const AnalysisSettings& read = again->Settings();
  EXPECT_EQ(read.levelCount, 2);
  EXPECT_EQ(read.columnCount, saved.columnCount);
  for (int n = 0; n < 2; ++n) EXPECT_EQ(read.levels[std::size_t(n)], saved.levels[std::size_t(n)]);
  EXPECT_EQ(read.columns[0], saved.columns[0]);
  EXPECT_EQ(read.chartKind, 'P');
  EXPECT_EQ(read.flags, saved.flags);
  EXPECT_EQ(again->Page().helpText, "Sales month by month");
  EXPECT_EQ(again->Page().version, "1.2");
  EXPECT_TRUE(again->Page().record.landscape);
  EXPECT_FALSE(again->modified);
  EXPECT_TRUE(again->IsSet(CAnalysis::R_LIST2));
  // The controls must follow the settings read from the file: two levels show as item 3.
  EXPECT_EQ(again->GetPopupItem(CAnalysis::M_LEVELS), 3);
  again->Close(false);

  // The temporary stream is destroyed at the end of this statement, so the text is on disk before
  // the file is opened again.
  std::ofstream(path, std::ios::trunc) << "not an analysis";
  EXPECT_EQ(OpenAnalysisWindow({{}, path}), nullptr) << "a file that cannot be read opens no window";
  fs::remove(path);
}

}  // namespace

// Signing an analysis needs users set up first.
TEST_F(AnalysisWindowTest, SigningWithoutUsersIsRefused) {
  CAnalysis* window = OpenNew(kNameTable);
  ASSERT_NE(window, nullptr);
  // The setting belongs to the open document, so it is kept here and put back once the alert has
  // been checked.
  const bool passwords = gGlobal->Boolean(kBooleanMultiUserPasswords);
  gGlobal->SetBoolean(kBooleanMultiUserPasswords, false);
  // Clears alerts from opening the window, so that the last one recorded must come from the
  // command.
  TheHeadlessUIPort().Reset();
  window->DoCommand(111);
  const std::vector<AlertRequest>& alerts = TheHeadlessUIPort().Alerts();
  ASSERT_FALSE(alerts.empty());
  EXPECT_EQ(alerts.back().message, "User access control required");
  gGlobal->SetBoolean(kBooleanMultiUserPasswords, passwords);
  window->Close(false);
  ws.RunUntilIdle();
}

TEST_F(AnalysisWindowTest, SettingsChooseTheServerRunAndTheRequiredPrivileges) {
  CAnalysis* window = OpenNew(kNameTable);
  ASSERT_NE(window, nullptr);
  // Whether a command is enabled is known only after the window has updated the menus.
  window->UpdateMenus();
  EXPECT_TRUE(IsMenuCommandEnabled(30704));
  // The command in the last lambda opens the settings form. The first lambda then works on that
  // form while it is up, and Return accepts it.
  const bool accepted = RunAnswering<CRepExpertPrefsA>(
      [](CRepExpertPrefsA& prefs) {
        prefs.SetChecked(CRepExpertPrefsA::C_RUNONSERVER, true);
        Hit(prefs, CRepExpertPrefsA::B_INS1);
      },
      VK_RETURN, [&] {
        window->DoCommand(30704);
        return window->modified;  // what the window does with an accepted answer
      });
  EXPECT_TRUE(accepted);
  // Both answers must have reached the analysis settings once the form has closed: the tick in
  // reportSettings, the inserted entry in customControls.
  EXPECT_EQ(window->Settings().reportSettings, 0x2000);
  ASSERT_EQ(window->Settings().customControls.size(), 1u);
  EXPECT_EQ(window->Settings().customControls[0].items, "81");
  EXPECT_TRUE(window->modified);
  window->Close(false);
  ws.RunUntilIdle();
}
