// The Account Enquiry window on the headless host over the sample: Enquiries > Account
// Enquiry opens it (once; 12499 opens another); a code's grid and Current Balance equal the
// script's GetBalance for the account, a department and the account's departments summed;
// a click on a grid row shows that period's movements, which are the account's lines of the
// period; the tabs chosen by name; a range and the Graph tab; Return in the code field and
// leaving an edited one calculate; a click on a chart point shows its period's movements and
// the chart's grip resizes it. Its look is kept as a golden picture.
#include "enquiry/windows/account_enquiry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>

#include "app/command_dispatch.h"
#include "enquiry/windows/account_range_dialog.h"
#include "enquiry/windows/balances_grid.h"
#include "enquiry/windows/enquiry_chart.h"
#include "enquiry/windows/movements_list.h"
#include "enquiry/windows/sales_movements_list.h"
#include "controls/edit_text.h"
#include "controls/picture.h"
#include "controls/popup.h"
#include "controls/tab_pane.h"
#include "documents/window_choices.h"
#include "dialogs/list_pane.h"
#include "dialogs/list_print.h"
#include "platform/window/clipboard.h"
#include "dialogs/record_list.h"
#include "platform/testing/run_tool.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/owned_record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "selection/search_expression.h"
#include "dialogs/recwin_test_books.h"
#include "shell/evaluate_command.h"

namespace {

enum : std::int16_t { E_CODE = 3, T_DESC = 4, C_CALC = 6, M_ACCOUNT = 23, B_GO = 16, T_BAL = 21, L_LIST = 9 };

class AccountEnquiryTest : public recwin_test::RecordWindowTest {
 protected:
  CEnquiry& Open() {
    EXPECT_TRUE(DispatchAppCommand(kAccountEnquiryCommand).ran);
    ws.RunUntilIdle();
    CEnquiry* form = OpenedAccountEnquiry();
    EXPECT_NE(form, nullptr);
    return *form;
  }
  static void Calculate(CEnquiry& form, const std::string& code) {
    form.SetTextString(E_CODE, code);
    Hit(form, B_GO);
  }
  // The script's GetBalance of the ledgers whose combined code matches, in the period.
  static double GetBalance(const std::string& concat, std::int16_t period) {
    const EvaluationReply reply =
        EvaluateForReply("GetBalance(\"Concat = `" + concat + "`\", " + std::to_string(period) + ")");
    EXPECT_TRUE(reply.success) << reply.text;
    return std::atof(reply.text.c_str());
  }
};

TEST_F(AccountEnquiryTest, TheGridAndBalanceEqualGetBalanceForAnAccountADepartmentAndTheirSum) {
  CEnquiry& form = Open();
  const CPeriods& periods = *CPeriods::Installed();
  struct Case {
    const char* code;
    const char* concat;  // the ledgers GetBalance sums
  };
  for (const Case& c : {Case{"4200", "4200-@"}, Case{"4200-WHOL", "4200-WHOL"}, Case{"6100", "6100-@"},
                        Case{"1300", "1300-@"}}) {
    SCOPED_TRACE(c.code);
    Calculate(form, c.code);
    ASSERT_TRUE(form.grid->Loaded());
    const std::vector<PeriodFigures>& rows = form.grid->Figures();
    ASSERT_GE(rows.size(), 3u);
    for (std::size_t row = 0; row < 3; ++row) {
      EXPECT_EQ(rows[row].period, periods.AddPeriods(periods.Current(), -int(row)));
      EXPECT_NEAR(rows[row].closing, GetBalance(c.concat, rows[row].period), 0.005);
      EXPECT_NEAR(rows[row].opening + rows[row].movement, rows[row].closing, 0.005);
    }
    EXPECT_EQ(form.GetTextString(T_BAL), form.grid->GetText(0, 3)) << "the current balance is the first row's";
  }
  // The account's departments add up to the account.
  Calculate(form, "4200-WHOL");
  ASSERT_FALSE(form.grid->Figures().empty());
  const double wholesale = form.grid->Figures()[0].closing;
  Calculate(form, "4200-RETL");
  const double retail = form.grid->Figures()[0].closing;
  Calculate(form, "4200");
  EXPECT_NEAR(form.grid->Figures()[0].closing, wholesale + retail, 0.005);
  EXPECT_NE(form.GetTextString(T_DESC), "");

  // The menu command brings this window forward; 12499 opens another.
  EXPECT_TRUE(DispatchAppCommand(kAccountEnquiryCommand).ran);
  EXPECT_EQ(OpenedAccountEnquiry(), &form);
  EXPECT_TRUE(DispatchAppCommand(kNewAccountEnquiryCommand).ran);
  EXPECT_NE(OpenedAccountEnquiry(), &form);
}

TEST_F(AccountEnquiryTest, AClickOnAGridRowShowsThatPeriodsMovements) {
  CEnquiry& form = Open();
  Calculate(form, "4200");
  ws.RunUntilIdle();
  ImageSurface* picture = ws.GetWindowImage(frame);
  ASSERT_NE(picture, nullptr);
  ExpectGolden(*picture, "account_enquiry", "enquiry/windows");

  // The row of the period before the current one.
  CHistoryMatrix& grid = *form.grid;
  const Rect row = grid.RowRect(1).Offset(-grid.originH, -grid.originV);
  host.Click(ws.ClientToScreen(form.window->hwnd, {row.left + 20, (row.top + row.bottom) / 2}));
  ws.RunUntilIdle();
  const std::int16_t period = grid.PeriodOfRow(1);
  EXPECT_EQ(form.frontTab, kFirstTabCommand + 2) << "the Movements tab";
  EXPECT_EQ(form.FromPeriod(), period);
  EXPECT_EQ(form.ToPeriod(), period);
  // The lines listed are the account's lines of that period, and they make its movement.
  CRecordList& list = *form.movements.frame->list;
  double net = 0;
  for (std::int32_t i = 0; i < list.Rows(); ++i) {
    ASSERT_TRUE(list.LoadRow(i));
    CRecord& line = *list.Record();
    EXPECT_EQ(line.GetFieldString(DetailFields::Account).substr(0, 4), "4200");
    EXPECT_EQ(RawField16(line, DetailFields::Period), period);
    net += line.GetNumber(DetailFields::Debit) - line.GetNumber(DetailFields::Credit);
  }
  EXPECT_NEAR(net, grid.Figures()[1].movement, 0.005);
}

// The Movements tab's list is the movements list: a column -n shows the line's
// transaction's field n, the account loses the "-" of a line without department, and an
// amount negative on one side with nothing on the other shows on the other side, positive.
TEST_F(AccountEnquiryTest, TheMovementsShowTheirTransactionsFieldsAndNegativeAmountsOnTheOtherSide) {
  CEnquiry& form = Open();
  Calculate(form, "4200");
  ws.RunUntilIdle();
  CHistoryMatrix& grid = *form.grid;
  const Rect at = grid.RowRect(1).Offset(-grid.originH, -grid.originV);
  host.Click(ws.ClientToScreen(form.window->hwnd, {at.left + 20, (at.top + at.bottom) / 2}));
  ws.RunUntilIdle();
  auto* list = dynamic_cast<CMovementsList*>(form.movements.frame->list);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(dynamic_cast<CSalesMovementsList*>(list), nullptr) << "the account enquiry's own kind";
  ASSERT_GT(list->Rows(), 0);
  auto columnOf = [&](std::int16_t field) {
    for (std::size_t c = 0; c < list->columns.columns.size(); ++c)
      if (list->columns.columns[c].field == field) return std::int16_t(c);
    return std::int16_t(-1);
  };
  const std::int16_t reference = columnOf(-TransactionFields::OurRef), account = columnOf(DetailFields::Account);
  const std::int16_t debit = columnOf(DetailFields::Debit), credit = columnOf(DetailFields::Credit);
  ASSERT_TRUE(reference >= 0 && account >= 0 && debit >= 0 && credit >= 0);
  ASSERT_TRUE(list->LoadRow(0));
  const std::uint32_t parent = RawField32(*list->Record(), DetailFields::ParentSeq);
  Owned<CSelection> parents(NewSelection(kTransactionTable));
  ASSERT_EQ(parents->Search(kSearchNew, TransactionFields::SequenceNumber, kRelationEqual, std::intptr_t(parent)), noErr);
  Owned<CRecord> transaction(NewRecordForTable(kTransactionTable));
  transaction->AttachSelection(parents.get());
  ASSERT_TRUE(transaction->LoadAt(0));
  EXPECT_EQ(list->GetText(0, reference), transaction->GetFieldString(TransactionFields::OurRef));
  const std::string code = list->GetText(0, account);
  EXPECT_FALSE(code.empty());
  EXPECT_NE(code.back(), '-') << code;

  // The line's amount made a negative debit for a moment: it shows as a credit.
  CRecord& line = *list->Record();
  const double wasDebit = line.GetNumber(DetailFields::Debit), wasCredit = line.GetNumber(DetailFields::Credit);
  auto store = [&](double d, double c) {
    line.ReadLocked();
    SetMoneyField(line, DetailFields::Debit, d);
    SetMoneyField(line, DetailFields::Credit, c);
    line.WriteUnlockAndEnd();
    list->ForgetLoadedRow();
  };
  store(-12.5, 0);
  EXPECT_DOUBLE_EQ(std::atof(list->GetText(0, debit).c_str()), 0) << list->GetText(0, debit);
  EXPECT_DOUBLE_EQ(std::atof(list->GetText(0, credit).c_str()), 12.5) << list->GetText(0, credit);
  store(wasDebit, wasCredit);
}

TEST_F(AccountEnquiryTest, TabsAreChosenByNameAndTheGraphChartsThePeriods) {
  CEnquiry& form = Open();
  Calculate(form, "6100");
  for (const char* name : {"Graph", "graph", "Account/Graph", "@rap@"}) {
    form.SelectTabByName("Balances");
    form.SelectTabByName(name);
    EXPECT_EQ(form.frontTab, kFirstTabCommand + 1) << name;
  }
  form.SelectTabByName("Budgets");
  EXPECT_EQ(form.frontTab, kFirstTabCommand + 1) << "no tab of that name: nothing changes";
  // The Graph tab widens a range of fewer than 4 periods to the last year.
  const GraphData& data = form.chart->Data();
  const CPeriods& periods = *CPeriods::Installed();
  ASSERT_EQ(data.labels.size(), std::size_t(periods.PeriodsPerYear() + 1));
  ASSERT_EQ(data.series.size(), 1u);
  // Wages are an expense: the chart shows each period's movement.
  EXPECT_NEAR(data.series[0].values.back(), form.grid->Figures()[0].movement, 0.005);
  EXPECT_NE(data.title.find("movements"), std::string::npos) << data.title;
}

TEST_F(AccountEnquiryTest, ReturnAndLeavingAnEditedCodeCalculate) {
  CEnquiry& form = Open();
  form.SetTextString(E_CODE, "6100");
  form.HitDefaultButton();  // Return
  EXPECT_TRUE(form.grid->Loaded());
  const std::string wages = form.GetTextString(T_BAL);
  // An untouched field left calculates nothing; an edited one does.
  form.SetTextString(E_CODE, "4200");
  EXPECT_TRUE(form.ValidateField(E_CODE));
  EXPECT_EQ(form.GetTextString(T_BAL), wages);
  auto* field = dynamic_cast<CXEditText*>(form.GetPane(E_CODE));
  ASSERT_NE(field, nullptr);
  field->changedSinceEntry = true;
  EXPECT_TRUE(form.ValidateField(E_CODE));
  EXPECT_NE(form.GetTextString(T_BAL), wages);
  // An emptied field left recalculates once some enquiry has calculated with a code.
  form.SetTextString(E_CODE, "");
  field->changedSinceEntry = false;
  EXPECT_TRUE(form.ValidateField(E_CODE));
  EXPECT_FALSE(form.grid->Loaded());
  EXPECT_EQ(form.GetTextString(T_BAL), "-");
}

TEST_F(AccountEnquiryTest, ARangeSumsItsLedgersAndNamesItself) {
  CEnquiry& form = Open();
  Calculate(form, "4200");
  ASSERT_FALSE(form.grid->Figures().empty());
  const double items = form.grid->Figures()[0].closing;
  form.range.codePattern = "4200";
  form.SetPopupItem(M_ACCOUNT, std::int16_t(AccountSet::kRange));
  form.Calculate();
  EXPECT_EQ(form.GetTextString(T_DESC), "Range: \"4200\"");
  EXPECT_NEAR(form.grid->Figures()[0].closing, items, 0.005);
  form.range.codePattern = "4@";
  form.range.type = "SA";
  form.Calculate();
  EXPECT_EQ(form.GetTextString(T_DESC), "Range: SA, \"4@\"");
  EXPECT_NEAR(form.grid->Figures()[0].closing, GetBalance("4@", CPeriods::Installed()->Current()) -
                                                   GetBalance("41@", CPeriods::Installed()->Current()) -
                                                   GetBalance("44@", CPeriods::Installed()->Current()),
              0.005)
      << "the sales accounts, not income";
}

// Print on the Movements tab prints the account movements report of the code over the
// period range: a block per department ledger whose closing balances and movements add up
// to the grid's figures, with the lines of the period below.
TEST_F(AccountEnquiryTest, PrintOnTheMovementsTabPrintsTheAccountMovementsReport) {
  if (!HaveTool("pdftotext")) GTEST_SKIP() << "poppler's tools are not installed";
  CEnquiry& form = Open();
  Calculate(form, "4200");
  ASSERT_FALSE(form.grid->Figures().empty());
  const PeriodFigures now = form.grid->Figures()[0];
  form.ShowPeriodMovements(now.period);
  ASSERT_EQ(form.frontTab, kFirstTabCommand + 2);
  // Print from the list itself, as the menu command reaches it when the list has the focus.
  const std::string path = DefaultListPrintPath(form.GetTitle());
  std::filesystem::remove(path);
  form.movements.frame->list->DoCommand(kPrintCommand);
  ASSERT_TRUE(std::filesystem::exists(path)) << path;
  const std::string text = RunOracle({"pdftotext", "-layout", path, "-"}).value_or("");
  std::filesystem::remove(path);
  EXPECT_NE(text.find("4200-WHOL : "), std::string::npos) << text;
  EXPECT_NE(text.find("4200-RETL : "), std::string::npos) << text;
  auto sum = [&](const std::string& label) {
    const std::regex figure(label + R"(\s*(\(?)([0-9,]+\.[0-9]{2}))");
    double total = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), figure); it != std::sregex_iterator(); ++it) {
      std::string digits = (*it)[2];
      digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
      total += ((*it)[1].length() ? -1 : 1) * std::stod(digits);
    }
    return total;
  };
  EXPECT_NEAR(sum("Close:"), now.closing, 0.005) << text;
  EXPECT_NEAR(sum("This Period:"), now.movement, 0.005) << text;
  EXPECT_NE(text.find("Debit"), std::string::npos) << "the period's lines follow: " << text;

  // The window's command does the same, into a file named by the caller.
  const std::string named = std::filesystem::temp_directory_path() / "account_movements_print.pdf";
  EXPECT_EQ(form.PrintMovements(named), named);
  std::filesystem::remove(named);
}

// Print on the other tabs prints what they show: on the Balances tab the grid's periods and
// figures, on the Graph tab the chart as a picture; Page Setup prints as Print does.
TEST_F(AccountEnquiryTest, PrintOnTheBalancesAndGraphTabsPrintsTheGridAndTheChart) {
  if (!HaveTool("pdftotext") || !HaveTool("pdfimages")) GTEST_SKIP() << "poppler's tools are not installed";
  CEnquiry& form = Open();
  Calculate(form, "4200");
  ASSERT_FALSE(form.grid->Figures().empty());
  const std::string path = DefaultListPrintPath(form.GetTitle());
  std::filesystem::remove(path);
  form.DoCommand(kPageSetupCommand);
  ASSERT_TRUE(std::filesystem::exists(path)) << "the Balances tab in front";
  const std::string text = RunOracle({"pdftotext", "-layout", path, "-"}).value_or("");
  std::filesystem::remove(path);
  Str255 period = {0};
  CPeriods::Installed()->GetPeriodName(form.grid->Figures()[0].period, period);
  EXPECT_NE(text.find(PStrToString(period)), std::string::npos) << text;
  char closing[32];
  std::snprintf(closing, sizeof closing, "%.2f", std::fabs(form.grid->Figures()[0].closing));
  std::string figure = closing;
  if (figure.size() > 6) figure.insert(figure.size() - 6, ",");
  EXPECT_NE(text.find(figure), std::string::npos) << "the closing balance " << figure << " in " << text;

  form.SelectTabByName("Graph");
  ASSERT_EQ(form.frontTab, kFirstTabCommand + 1);
  ASSERT_FALSE(form.chart->Data().labels.empty());
  const std::string chartPath = DefaultListPrintPath(form.GetTitle());
  std::filesystem::remove(chartPath);
  form.DoCommand(kPrintCommand);
  ASSERT_TRUE(std::filesystem::exists(chartPath)) << "the Graph tab in front " << chartPath;
  const std::string images = RunOracle({"pdfimages", "-list", chartPath}).value_or("");
  std::filesystem::remove(chartPath);
  EXPECT_NE(images.find("image"), std::string::npos) << "the chart drawn as a picture: " << images;
}

// The Ledger table's saved filters follow the Select popup's four sets, then "Edit...";
// choosing one sums the ledgers it selects. A ledger of the set deleted meanwhile is
// alerted at the next Calculate Now and the rest summed.
TEST_F(AccountEnquiryTest, ASavedFilterSumsItsLedgersAndADeletedOneIsAlerted) {
  OwnedRecord filter = NewRecordOnSelection(kFilterTable);
  filter->Clear();
  SetField16(*filter, FilterFields::File, kLedgerTable);
  SetField16(*filter, FilterFields::TabSet, 0xFFFF);
  SetField16(*filter, FilterFields::Tab, 0xFFFF);
  filter->SetTextFromString(FilterFields::Name, "Sales \"4200\"", 32);
  filter->SetTextFromString(FilterFields::FilterFunction, "Concat = `4200-@`", 255);
  ASSERT_EQ(filter->Write(), 0);
  CEnquiry& form = Open();
  auto* popup = dynamic_cast<CPopup*>(form.GetPane(M_ACCOUNT));
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(popup->LineCount(), 8);
  EXPECT_EQ(popup->GetItemText(6), "Sales \"4200\"");
  EXPECT_EQ(popup->GetItemText(8), "Edit...");
  const std::int16_t current = CPeriods::Installed()->Current();
  form.SetPopupItem(M_ACCOUNT, 6);
  Hit(form, M_ACCOUNT);
  ASSERT_TRUE(form.grid->Loaded());
  EXPECT_NEAR(form.grid->Figures()[0].closing, GetBalance("4200-@", current), 0.005);
  EXPECT_NE(form.GetTitle().find("Sales \"4200\""), std::string::npos) << form.GetTitle();
  EXPECT_FALSE(AlertShown("has been deleted"));

  OwnedRecord ledgers = NewRecordOnSelection(kLedgerTable);
  ledgers->Selection()->SelectAll();
  ASSERT_TRUE(RunSearchExpression("Concat = `4200-WHOL`", ledgers->Selection(), false, true, nullptr, false));
  ASSERT_EQ(ledgers->Selection()->Count(), 1);
  ASSERT_EQ(ledgers->Selection()->DeleteSelection(), 0);
  Hit(form, B_GO);
  EXPECT_TRUE(AlertShown("Account Enquiry: One of the accounts in the range has been deleted"))
      << ::testing::PrintToString(AlertTexts());
  ASSERT_TRUE(form.grid->Loaded());
  EXPECT_NEAR(form.grid->Figures()[0].closing, GetBalance("4200-@", current), 0.005) << "the rest is summed";
}

// The chart's style, budgets and average are the document's, as the last window left them.
TEST_F(AccountEnquiryTest, TheChartOptionsAreRememberedInTheDocument) {
  enum : std::int16_t { R_LINE = 12, C_BUDGETS = 13, R_BARS = 18, C_AVERAGE = 19 };
  {
    CEnquiry& form = Open();
    EXPECT_TRUE(form.IsSet(R_BARS));
    form.SelectRadio(R_LINE);
    form.SetChecked(C_BUDGETS, true);
    ASSERT_TRUE(form.Close(false));
    ws.RunUntilIdle();
  }
  EXPECT_EQ(RememberedChoice("accountEnquiryLines"), 1);
  CEnquiry& again = Open();
  EXPECT_TRUE(again.IsSet(R_LINE));
  EXPECT_FALSE(again.IsSet(R_BARS));
  EXPECT_TRUE(again.IsSet(C_BUDGETS));
  EXPECT_FALSE(again.IsSet(C_AVERAGE));
}

// Copy puts the chart on the clipboard as a picture on the Graph tab, and the grid's rows
// as text on the Balances tab.
TEST_F(AccountEnquiryTest, CopyTakesTheChartAsAPictureAndTheGridAsText) {
  CMemoryClipboard memory;
  SetListClipboard(&memory);
  struct Restore {
    ~Restore() { SetListClipboard(nullptr); }
  } restore;
  CEnquiry& form = Open();
  Calculate(form, "4200");
  MClipboard* clipboard = &memory;
  form.DoCommand(std::int32_t(kFirstTabCommand + 1));
  form.DoCommand(kCopyCommand);
  const std::string picture = clipboard->GetData(kPictureClipFormat).value_or("");
  ASSERT_GT(picture.size(), 8u);
  EXPECT_EQ(picture.substr(1, 3), "PNG");
  form.DoCommand(std::int32_t(kFirstTabCommand));
  form.grid->selection.SelectAll();
  form.DoCommand(kCopyCommand);
  const std::string text = clipboard->GetText().value_or("");
  EXPECT_NE(text.find(form.grid->GetText(0, 3)), std::string::npos) << text;
}

TEST(AccountRangeTypes, TypeEntriesMapBothWays) {
  struct Case {
    const char* type;
    const char* system;
    std::int16_t item;
  };
  for (const Case& c : {Case{"  ", "  ", 1}, Case{"IN", "  ", 3}, Case{"SF", "  ", 12}, Case{"SF", "PL", 14},
                        Case{"CA", "AR", 18}, Case{"CA", "BK", 19}, Case{"TA", "BK", 20}, Case{"CA", "ZZ", 1}}) {
    AccountRange range;
    range.type = c.type;
    range.systemType = c.system;
    EXPECT_EQ(RangeTypeItem(range), c.item) << c.type << c.system;
    std::string type, system;
    if (c.item == 1) continue;
    ASSERT_TRUE(RangeTypeOfItem(c.item, type, system));
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(system, c.system);
  }
  std::string type, system;
  EXPECT_FALSE(RangeTypeOfItem(2, type, system)) << "a separator";
  EXPECT_FALSE(RangeTypeOfItem(21, type, system));
}

// Every tip the chart can show, found by pointing at each place of the pane: a column or a
// line's point tells its series, period and value; budget points tell nothing; the columns
// of a breakdown add their period's total.
TEST_F(AccountEnquiryTest, PointingAtTheChartTellsThePointsValue) {
  CEnquiry& form = Open();
  Calculate(form, "6100");
  form.DoCommand(std::int32_t(kFirstTabCommand + 1));
  const auto tips = [&](GraphData data) {
    data.title = "Chart";
    data.labels = {"Jan", "Feb"};
    form.chart->SetData(std::move(data));
    std::set<std::string> found;
    Rect frame;
    form.chart->GetFrame(frame);
    for (std::int32_t y = frame.top; y < frame.bottom; y += 2)
      for (std::int32_t x = frame.left; x < frame.right; x += 2) {
        std::int32_t index = -1;
        const std::string tip = form.chart->TipAt({x, y}, index);
        EXPECT_EQ(tip.empty(), index < 0) << tip;
        if (!tip.empty()) found.insert(tip);
      }
    return found;
  };
  struct Case {
    const char* what;
    GraphData data;
    std::set<std::string> expected;
  };
  GraphData lines;
  lines.bars = false;
  lines.showBudgets = true;
  lines.series = {{"Actual", {40, 80}}};
  lines.budgets = {100, 20};
  GraphData breakdown;
  breakdown.series = {{"North", {30, 50}}, {"South", {60, 10}}};
  const Case cases[] = {
      {"lines with budgets", lines, {"Actual Jan = 40.00", "Actual Feb = 80.00"}},
      {"breakdown columns",
       breakdown,
       {"North Jan = 30.00, Total = 90.00", "North Feb = 50.00, Total = 60.00", "South Jan = 60.00, Total = 90.00",
        "South Feb = 10.00, Total = 60.00"}},
  };
  for (const Case& each : cases) EXPECT_EQ(tips(each.data), each.expected) << each.what;
  form.chart->SetData({});
  std::int32_t index = 0;
  EXPECT_EQ(form.chart->TipAt({10, 10}, index), "") << "no data";
  EXPECT_EQ(index, -1);
}

}  // namespace

// The pointer on the chart, as the window hands it on: a press (pane coordinates), moves
// and the release (window coordinates), the button held between.
class AccountChartClickTest : public AccountEnquiryTest {
 protected:
  CEnquiry& Charted(GraphData data) {
    CEnquiry& form = Open();
    Calculate(form, "6100");
    form.DoCommand(std::int32_t(kFirstTabCommand + 1));
    data.title = "Chart";
    data.labels = {"Jan", "Feb", "Mar"};
    form.chart->SetData(std::move(data));
    return form;
  }
  // The middle of where the tip of that text shows.
  static Point Where(CGraphPane& chart, const std::string& tip) {
    const Rect frame = chart.ChartArea();
    std::int32_t left = frame.right, right = frame.left, top = 0, bottom = 0, index = -1;
    for (std::int32_t y = frame.top; y < frame.bottom; ++y)
      for (std::int32_t x = frame.left; x < frame.right; ++x)
        if (chart.TipAt({x, y}, index) == tip) {
          if (x < left) left = x, top = y;
          if (x > right) right = x;
          bottom = y;
        }
    EXPECT_LE(left, right) << "no point tells " << tip;
    return {(left + right) / 2, (top + bottom) / 2};
  }
  static Point InWindow(CGraphPane& chart, Point where) {
    std::int32_t h = 0, v = 0;
    chart.GetOrigin(h, v);
    return {where.x - h, where.y - v};
  }
  static void Press(CGraphPane& chart, Point where) {
    gMouseButtonDown = true;
    chart.DoClick(where, CMachineEvent{});
  }
  static void Move(CGraphPane& chart, Point where) { chart.MouseMoved(InWindow(chart, where), nullptr); }
  static void Release(CGraphPane& chart, Point where) {
    Move(chart, where);
    gMouseButtonDown = false;
    CMachineEvent up;
    up.where = InWindow(chart, where);
    chart.DoMouseUp(up);
  }
};

// Pressed and released on February's column, the Movements tab shows February, the second
// period of the chart; released off it, or pressed on a budget point or on nothing, the
// window stays on the chart with its range.
TEST_F(AccountChartClickTest, ReleasingOnThePointPressedShowsItsPeriod) {
  GraphData columns;
  columns.series = {{"Actual", {40, 80, 20}}};
  GraphData lines;
  lines.bars = false;
  lines.showBudgets = true;
  lines.series = {{"Actual", {10, 20, 30}}};
  lines.budgets = {90, 90, 90};
  struct Case {
    const char* what;
    GraphData data;
    const char* pressed;   // the tip of the point pressed ("" the chart's top left corner)
    const char* released;  // where it is released ("" the same place)
    bool shows;
  };
  const Case cases[] = {
      {"released on the column", columns, "Actual Feb = 80.00", "", true},
      {"released on another column", columns, "Actual Feb = 80.00", "Actual Mar = 20.00", false},
      {"released on the line's point", lines, "Actual Feb = 20.00", "", true},
      {"pressed on nothing", columns, "", "", false},
  };
  for (const Case& each : cases) {
    CEnquiry& form = Charted(each.data);
    CGraphPane& chart = *form.chart;
    const std::int16_t from = form.FromPeriod(), to = form.ToPeriod();
    const Rect area = chart.ChartArea();
    const Point press = *each.pressed ? Where(chart, each.pressed) : Point{area.left + 20, area.top + 20};
    const Point release = *each.released ? Where(chart, each.released) : press;
    Press(chart, press);
    Release(chart, release);
    const std::int16_t february = CPeriods::Installed()->AddPeriods(from, 1);
    if (each.shows) {
      EXPECT_EQ(form.frontTab, kFirstTabCommand + 2) << each.what;
      EXPECT_EQ(form.FromPeriod(), february) << each.what;
      EXPECT_EQ(form.ToPeriod(), february) << each.what;
    } else {
      EXPECT_EQ(form.frontTab, kFirstTabCommand + 1) << each.what;
      EXPECT_EQ(form.FromPeriod(), from) << each.what;
      EXPECT_EQ(form.ToPeriod(), to) << each.what;
    }
    form.CancelAndClose();
    ws.RunUntilIdle();
  }
}

// The grip at the chart area's top right corner drags the area about its centre; a drag
// that would leave it under 200 by 160 keeps the last size allowed, and one past the pane
// keeps it inside. The chart's points follow the area.
TEST_F(AccountChartClickTest, TheGripResizesTheChartArea) {
  GraphData columns;
  columns.series = {{"Actual", {40, 80, 20}}};
  CEnquiry& form = Charted(columns);
  CGraphPane& chart = *form.chart;
  const Rect pane = chart.ChartArea();
  ASSERT_GT(pane.Width(), 300);
  ASSERT_GT(pane.Height(), 240);
  const Rect grip = chart.Grip();
  EXPECT_EQ(grip.right, pane.right);
  EXPECT_EQ(grip.top, pane.top);
  struct Case {
    const char* what;
    std::vector<Point> moves;  // from the grip, the last one released on
    Rect expected;
  };
  // The largest area: the pane less a pixel on each side; every drag starts from it.
  const Rect room{pane.left + 1, pane.top + 1, pane.right - 1, pane.bottom - 1};
  const Rect smaller{room.left + 40, room.top + 30, room.right - 40, room.bottom - 30};
  const Case cases[] = {
      {"past the pane", {{500, -500}}, room},
      {"narrower and lower", {{-40, 30}}, smaller},
      {"too small kept the last", {{-40, 30}, {-2000, 2000}}, smaller},
  };
  for (const Case& each : cases) {
    const Point at{chart.Grip().left + 2, chart.Grip().top + 2};
    Press(chart, at);
    for (std::size_t i = 0; i + 1 < each.moves.size(); ++i)
      Move(chart, {at.x + each.moves[i].x, at.y + each.moves[i].y});
    Release(chart, {at.x + each.moves.back().x, at.y + each.moves.back().y});
    EXPECT_EQ(chart.ChartArea(), each.expected) << each.what;
    EXPECT_TRUE(chart.ChartArea().Contains(Where(chart, "Actual Feb = 80.00"))) << each.what;
    const Point back{chart.Grip().left + 2, chart.Grip().top + 2};
    Press(chart, back);
    Release(chart, {back.x + 500, back.y - 500});
  }
}
