#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/helper_script.h"
#include "script/compiler/native_helper_script.h"
#include "script/compiler/script_host_test_util.h"

namespace {

using script_host_test::Handler;
using script_host_test::HostTest;
using Lines = std::vector<std::string>;

// Windows and lists stand for themselves by address only; their names come from here.
struct FakeWindow {
  std::string name, subtype;
  bool visible = true;
  std::vector<std::string> items;         // item 1 first
  std::vector<std::int16_t> kinds;
};
struct FakeList {
  std::string name;
  std::vector<std::string> columns;
  bool editable = false;
  std::int32_t row = 0, column = 0;
};

CForm& AsForm(FakeWindow& window) { return *reinterpret_cast<CForm*>(&window); }
CListPane& AsPane(FakeList& list) { return *reinterpret_cast<CListPane*>(&list); }
FakeWindow& Of(CForm& window) { return *reinterpret_cast<FakeWindow*>(&window); }
FakeList& Of(CListPane& pane) { return *reinterpret_cast<FakeList*>(&pane); }

class FakeQueries : public MWindowEventQueries {
 public:
  std::string WindowName(CForm& w) override { return Of(w).name; }
  std::string WindowSubtype(CForm& w) override { return Of(w).subtype; }
  std::string ItemName(CForm& w, std::int16_t item) override {
    return item >= 1 && std::size_t(item) <= Of(w).items.size() ? Of(w).items[std::size_t(item - 1)] : "";
  }
  std::int16_t ItemCount(CForm& w) override { return std::int16_t(Of(w).items.size()); }
  std::int16_t ItemKind(CForm& w, std::int16_t item) override { return Of(w).kinds[std::size_t(item - 1)]; }
  CListPane* ItemList(CForm&, std::int16_t) override { return list; }
  std::string ListName(CForm&, CListPane& pane, bool) override { return Of(pane).name; }
  std::string ColumnName(CListPane& pane, std::int32_t column) override {
    return Of(pane).columns[std::size_t(column - 1)];
  }
  bool IsEditableList(CListPane& pane) override { return Of(pane).editable; }
  void CurrentCell(CListPane& pane, std::int32_t& row, std::int32_t& column) override {
    row = Of(pane).row;
    column = Of(pane).column;
  }
  bool ShowsBeforeEvents(CForm& w) override { return Of(w).visible || Of(w).name == "F_NAVIGATOR"; }
  CListPane* list = nullptr;
};

class ChainedValidator : public MHelperScript {
 public:
  void Before(CForm&) override { calls.push_back("Before"); }
  bool ValidateField(CForm&, std::int16_t item, const std::string&) override {
    calls.push_back("ValidateField " + std::to_string(item));
    return answer;
  }
  Lines calls;
  bool answer = true;
};

class WindowEventsTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    SetWindowEventQueries(&queries);
    trans = {"F_TRANS", "IN", true, {"Amount", "Code", "Lines", "OK"}, {8, 8, 11, 4}};
    lines = {"Detail Lines", {"Account", "Net Amount"}, true, 3, 2};
    queries.list = &AsPane(lines);
  }
  FakeQueries queries;
  FakeWindow trans;
  FakeList lines;
};

TEST_F(WindowEventsTest, BeforeRunsForVisibleWindowsAndTheNavigatorAndTellsTheChainedHostFirst) {
  ChainedValidator chained;
  head.mChained = &chained;
  ASSERT_NE(Load(head, "S", Handler("Before:F_TRANS:IN", "trans") + Handler("Before:F_NAVIGATOR", "navigator")),
            nullptr);
  FakeWindow hidden{"F_TRANS", "IN", false, {}, {}};
  FakeWindow navigator{"F_NAVIGATOR", "Sales", false, {}, {}};
  head.Before(AsForm(hidden));
  head.Before(AsForm(trans));
  head.Before(AsForm(navigator));
  EXPECT_EQ(Traces(), (Lines{"trans", "navigator"}));
  EXPECT_EQ(head.beforeCount, 2);
  EXPECT_EQ(chained.calls, (Lines{"Before", "Before"}));
  EXPECT_EQ(gEventInProgress, nullptr);
}

TEST_F(WindowEventsTest, AFieldHandlerRefusesOnlyItsFieldWhileTheBareOneSeesEveryField) {
  ChainedValidator chained;
  head.mChained = &chained;
  ASSERT_NE(Load(head, "S",
                 "on ValidateField:F_TRANS:Amount(w, item, text)\n  SysLog(\"ran amount \" + text)\n  return 0\nend\n"
                 "on ValidateField(w, item, text)\n  SysLog(\"ran any \" + item + \" \" + TypeOf(w))\nend\n"),
            nullptr);
  EXPECT_FALSE(head.ValidateField(AsForm(trans), 1, "12.50"));
  EXPECT_TRUE(head.ValidateField(AsForm(trans), 2, "X1"));
  chained.answer = false;
  EXPECT_FALSE(head.ValidateField(AsForm(trans), 2, "X1"));
  EXPECT_EQ(Traces(), (Lines{"amount 12.50", "any Code 12"}));
  EXPECT_EQ(chained.calls, (Lines{"ValidateField 1", "ValidateField 2", "ValidateField 2"}));
}

TEST_F(WindowEventsTest, CellKeysJoinTheWordsOfListAndColumnNamesWithUnderscores) {
  ASSERT_NE(Load(head, "S",
                 "on ValidateCell:F_TRANS:Detail_Lines:Net_Amount(w, l, row, column, text)\n"
                 "  SysLog(\"ran cell \" + row + \",\" + column + \" \" + text)\n  return 0\nend\n"
                 "on EnterCell:F_TRANS:Detail_Lines(w, l, row, column, text)\n  SysLog(\"ran enter \" + text)\nend\n"),
            nullptr);
  EXPECT_FALSE(head.ValidateCell(AsForm(trans), AsPane(lines), 3, 2, "99"));
  EXPECT_TRUE(head.ValidateCell(AsForm(trans), AsPane(lines), 3, 1, "4000"));
  head.EnterCell(AsForm(trans), AsPane(lines), 4, 1, "new");
  EXPECT_EQ(Traces(), (Lines{"cell 3,2 99", "enter new"}));
}

TEST_F(WindowEventsTest, ItemHitOnAnEditableListAddsTheColumnAndTheCurrentCell) {
  ASSERT_NE(Load(head, "S",
                 "on ItemHit:F_TRANS:Lines:IN:Net_Amount(w, item, l, row, column)\n"
                 "  SysLog(\"ran column \" + row + \",\" + column)\nend\n"
                 "on ItemHit:F_TRANS:Lines(w, item, l, row, column)\n"
                 "  SysLog(\"ran list \" + item + \" \" + row)\nend\n"
                 "on ItemHit:F_TRANS:OK(w, item)\n  SysLog(\"ran button \" + item)\nend\n"),
            nullptr);
  head.ItemHit(AsForm(trans), 3);
  lines.editable = false;
  head.ItemHit(AsForm(trans), 3);
  head.ItemHit(AsForm(trans), 4);
  EXPECT_EQ(Traces(), (Lines{"column 3,2", "list Lines 3", "list Lines 0", "button OK"}));
}

TEST_F(WindowEventsTest, TweakColumnListAndNonVetoEventsReportTrue) {
  ASSERT_NE(Load(head, "S", Handler("TweakColumnList", "tweak", "0") + Handler("Dawdle", "dawdle", "0") +
                                Handler("ConfirmClose:F_TRANS", "confirm", "0")),
            nullptr);
  EXPECT_TRUE(head.TweakColumnList(AsForm(trans), AsPane(lines)));
  head.Dawdle(AsForm(trans));
  EXPECT_FALSE(head.ConfirmClose(AsForm(trans)));
  EXPECT_EQ(Traces(), (Lines{"tweak", "dawdle", "confirm"}));
}

}  // namespace
