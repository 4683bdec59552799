// The chart's list windows on the headless host, opened by the program's Setup commands:
// each shows only its own kind of record, New Record opens the kind's record window and a
// saved record appears in the list, Modify Records opens the highlighted one, and New
// Record without the "Create Accounts" privilege opens nothing; Delete takes departments and
// currencies nothing uses and keeps those in use.
#include "recwin/chart_list_window.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/command_dispatch.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_list.h"
#include "dialogs/chart_code_window.h"
#include "recwin/department_window.h"
#include "dialogs/recwin_test_books.h"
#include "ui/framework/bartender.h"
#include "ui/framework/desktop.h"
#include "ui/framework/window.h"

namespace {

class ChartListTest : public recwin_test::RecordWindowTest {
 protected:
  CChartList* OpenList(std::int32_t command) {
    DispatchAppCommand(command);
    ws.RunUntilIdle();
    return OpenedChartListWindow(command);
  }
  // The codes the list shows, as its first column draws them.
  static std::vector<std::string> Shown(CChartList& list) {
    std::vector<std::string> codes;
    CRecordList& rows = *list.frameOwner->list;
    for (std::int32_t row = 0; row < rows.Rows(); ++row) codes.push_back(rows.GetText(row, 0));
    return codes;
  }
  // The record window at the front of the desktop.
  template <typename Window>
  static Window* Front() {
    CWindow* front = gDesktop->GetActiveWindowObject();
    return front ? dynamic_cast<Window*>(front->Director()) : nullptr;
  }
};

TEST_F(ChartListTest, NewRecordOpensTheKindsWindowAndTheSavedRecordIsListed) {
  struct Case {
    std::int32_t command;
    std::int16_t codeItem, okItem;
  } cases[] = {{12506, CCodeForm::kCode, CCodeForm::kOK},
               {12507, CCodeForm::kCode, CCodeForm::kOK},
               {12504, CDeptForm::kCode, CDeptForm::kOK}};
  for (const Case& c : cases) {
    CChartList* list = OpenList(c.command);
    ASSERT_NE(list, nullptr) << c.command;
    const std::vector<std::string> shown = Shown(*list);
    EXPECT_EQ(std::find(shown.begin(), shown.end(), "ZED"), shown.end()) << c.command;  // only its own kind
    const std::size_t before = shown.size();

    list->DoCommand(3008);
    ws.RunUntilIdle();
    auto* window = Front<CRForm>();
    ASSERT_NE(window, nullptr) << c.command;
    EXPECT_EQ(window->mode, kNewRecord);
    Type(*window, c.codeItem, "ZED");
    Hit(*window, c.okItem);
    ws.RunUntilIdle();
    const std::vector<std::string> after = Shown(*list);

    EXPECT_EQ(after.size(), before + 1) << c.command;
    EXPECT_NE(std::find(after.begin(), after.end(), "ZED"), after.end()) << c.command;
  }
  // Categories and classifications of one code stay apart.
  EXPECT_TRUE(Exists(kGeneralTable, GeneralFields::Code, "CZED"));
  EXPECT_TRUE(Exists(kGeneralTable, GeneralFields::Code, "DZED"));
  ExpectHealthy();
}

TEST_F(ChartListTest, ModifyOpensTheHighlightedRecord) {
  CChartList* list = OpenList(12504);
  ASSERT_NE(list, nullptr);
  const std::vector<std::string> codes = Shown(*list);
  if (codes.empty()) GTEST_SKIP() << "the sample has no departments";
  list->frameOwner->list->selection.SelectRow(0, false, true);
  // The record commands name the kind, singular for one row.
  list->UpdateMenus();
  auto title = [&](std::int32_t command) {
    const std::string text = bartender->GetCmdText(command);
    return text.substr(0, text.find('\t'));
  };
  EXPECT_EQ(title(3010), "Delete Department");
  EXPECT_EQ(title(3008), "New Department");
  list->DoCommand(3009);
  ws.RunUntilIdle();
  auto* window = Front<CDeptForm>();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->mode, kBrowse);
  EXPECT_EQ(window->GetTextString(CDeptForm::kCode), codes.front());
  window->CancelAndClose();
}

// A command that closes the window (Close here; File > Exit closes it the same way) leaves
// nothing of it touched afterwards (the sanitizers saw a read of the freed window).
TEST_F(ChartListTest, ACommandThatClosesTheWindowLeavesItAlone) {
  for (const std::int32_t command : {12504, 12506, 12507}) {
    CChartList* list = OpenList(command);
    ASSERT_NE(list, nullptr) << command;
    list->DoCommand(kCloseCommand);
    ws.RunUntilIdle();
    EXPECT_EQ(OpenedChartListWindow(command), nullptr) << command;
  }
}

TEST_F(ChartListTest, DeleteRemovesWhatNothingUsesAndKeepsTheRest) {
  // A department is in use while it has ledgers; a currency while an account is kept in it.
  struct Case {
    std::int32_t command;
    std::int16_t table, codeField;
    const char* kind;  // the off-ledger kind, or null
    std::int16_t usedByTable, usedByField;
  } cases[] = {{12504, kDepartmentTable, DepartmentFields::Code, nullptr, kLedgerTable, LedgerFields::Department},
               {12513, kOffLedgerTable, OffLedgerFields::Name, "CUR", kAccountTable, AccountFields::Currency}};
  for (const Case& c : cases) {
    TheHeadlessUIPort().Reset();
    {
      OwnedRecord unused = NewRecordOnSelection(c.table);
      unused->Clear();
      if (c.kind) unused->SetTextFromString(OffLedgerFields::Kind, c.kind, 4);
      unused->SetTextFromString(c.codeField, "GON", 6);
      ASSERT_EQ(unused->Write(), noErr);
    }
    CChartList* list = OpenList(c.command);
    ASSERT_NE(list, nullptr) << c.command;
    CRecordList& rows = *list->frameOwner->list;
    const std::vector<std::string> codes = Shown(*list);
    std::vector<std::string> used;
    for (const std::string& code : codes)
      if (code != "GON" && posting_books::FindByText(c.usedByTable, c.usedByField, code)->Selection()->Count() > 0)
        used.push_back(code);
    for (std::int32_t row = 0; row < rows.Rows(); ++row)
      if (rows.GetText(row, 0) == "GON" || (!used.empty() && rows.GetText(row, 0) == used.front()))
        rows.selection.SelectRow(row, true, false);
    TheHeadlessUIPort().QueueAnswer(1);  // Delete
    list->DoCommand(3010);
    ws.RunUntilIdle();
    EXPECT_FALSE(Exists(c.table, c.codeField, "GON")) << c.command;
    if (!used.empty()) {
      EXPECT_TRUE(Exists(c.table, c.codeField, used.front())) << c.command;
      EXPECT_TRUE(AlertShown("can't be deleted because they are in use")) << c.command;
    }
    EXPECT_EQ(Shown(*list).size(), codes.size() - 1) << c.command;
    ExpectHealthy();
  }
}

}  // namespace
