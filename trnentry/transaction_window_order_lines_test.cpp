// A document script splits and merges the lines of an open transaction window through
// SplitOrderLine and MergeOrderLines, run by the program's script host with the window as
// its reference: each call answers the window's result code (the script puts it on the
// clipboard) in the order the refusals are checked, and the lines and totals follow the calls
// that were done. A posted transaction answers 3, and a split asked for by a script while
// another script sets a cell of the grid answers 7.
#include "trnentry/transaction_window_order_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/helper_script.h"
#include "dialogs/list_script_windows.h"
#include "platform/window/clipboard.h"
#include "script/builtins/alert_builtins.h"
#include "script/builtins/script_windows.h"
#include "script/compiler/document_scripts.h"
#include "script/compiler/script_host_services.h"
#include "trnentry/scripted_transaction_window_test_fixture.h"

namespace {

using Item = CTrnForm::Item;

class OrderLinesScriptTest : public ScriptedTransactionWindowTest {
 protected:
  // Stores the script "Lines" and loads the document's scripts.
  void LoadLinesScript(const std::string& text) { LoadScript("Lines", text); }
  // Runs the handler with the window; the text it put on the clipboard ("" none).
  std::string Run(CTrnForm& w, const std::string& handler) {
    MClipboard* clipboard = ProgramClipboard();
    if (!clipboard) return "<no clipboard>";
    clipboard->SetText("");
    gHelperScript->RunWindowHandler(w, "Lines:" + handler);
    return clipboard->GetText().value_or("");
  }
  static double Quantity(CTrnForm& w, std::int32_t row, std::int16_t field) { return w.grid->Line(row)->GetNumber(field); }
};

TEST_F(OrderLinesScriptTest, AScriptSplitsAndMergesTheLinesOfASalesOrder) {
  const struct {
    const char* call;
    const char* shown;
    std::int32_t rows;  // after the call
  } cases[] = {
      {"SplitOrderLine(w, 0, 4)", "code 0", 3},   // W100 10 -> 4 and 6
      {"SplitOrderLine(w, 0, 4)", "code 5", 3},   // not below the line's 4
      {"SplitOrderLine(w, 7, 1)", "code 2", 3},   // no such line
      {"SplitOrderLine(w, -1, 1)", "code 2", 3},
      {"MergeOrderLines(w, 1)", "code 7", 3},     // W100 then W150
      {"MergeOrderLines(w, 0)", "code 0", 2},     // 4 + 6
      {"MergeOrderLines(w, 1)", "code 2", 2},     // the last line has no next one
  };
  std::string script;
  for (std::size_t i = 0; i < std::size(cases); ++i)
    script += "on C" + std::to_string(i) + "(w)\n  PutClipboardText(\"code \" + " + cases[i].call + ")\nend\n";
  script += "on Empty(w)\n  PutClipboardText(\"code \" + SplitOrderLine(w, 2, 1))\nend\n"
            "on NextEmpty(w)\n  PutClipboardText(\"code \" + MergeOrderLines(w, 1))\nend\n";
  ASSERT_NO_FATAL_FAILURE(LoadLinesScript(script));

  CTrnForm* w = NewOrder(kTransSO, "ALPINE", "Split by a script", {{"W100", "10"}, {"W150", "3"}});
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->grid->CommitCell());
  ASSERT_EQ(w->grid->rowCount, 2);
  const double total = w->totals.orderTotal;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].call);
    EXPECT_EQ(Run(*w, "C" + std::to_string(i)), cases[i].shown);
    EXPECT_EQ(w->grid->rowCount, cases[i].rows);
    if (i == 0) {
      EXPECT_NEAR(Quantity(*w, 0, DetailFields::OrderQty), 4, 1e-9);
      EXPECT_NEAR(Quantity(*w, 1, DetailFields::OrderQty), 6, 1e-9);
      EXPECT_NEAR(w->totals.orderTotal, total, 0.005) << "a split keeps the order's total";
    }
  }
  EXPECT_NEAR(Quantity(*w, 0, DetailFields::OrderQty), 10, 1e-9);
  EXPECT_NEAR(w->totals.orderTotal, total, 0.005);
  // A line without an item, and an item line followed by it.
  Hit(*w, Item::kAdd);
  ASSERT_EQ(w->grid->rowCount, 3);
  EXPECT_EQ(Run(*w, "Empty"), "code 4");
  EXPECT_EQ(Run(*w, "NextEmpty"), "code 7");
  Discard(*w);
}

TEST_F(OrderLinesScriptTest, APostedTransactionIsNotSplit) {
  ASSERT_NO_FATAL_FAILURE(LoadLinesScript("on Split(w)\n  PutClipboardText(\"code \" + SplitOrderLine(w, 0, 1))\nend\n"
                                          "on Merge(w)\n  PutClipboardText(\"code \" + MergeOrderLines(w, 0))\nend\n"));
  CTrnForm* w = OpenRef("INV1002");
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->posted);
  const std::int32_t rows = w->grid->rowCount;
  EXPECT_EQ(Run(*w, "Split"), "code 3");
  EXPECT_EQ(Run(*w, "Merge"), "code 3");
  EXPECT_EQ(w->grid->rowCount, rows);
  w->CancelAndClose();
}

// The program's windows, but with the detail grid as a list whose cell setting runs the
// script handler a cell's change would run.
class CCellHandlerWindows : public CFormScriptWindows {
 public:
  CTrnForm* window = nullptr;
  std::string cellHandler;
  CListPane* Lines() { return reinterpret_cast<CListPane*>(window->detailList); }
  CListPane* FindListForHandle(ScriptHandle handle) override { return handle == 9 ? Lines() : nullptr; }
  ScriptHandle HandleForList(CListPane&) override { return 9; }
  CForm* ListWindow(CListPane&) override { return window; }
  CListPane* FindItemPane(CForm&, const std::string& name) override { return name == "Lines" ? Lines() : nullptr; }
  bool IsEditable(CListPane&) override { return true; }
  std::int32_t RowCount(CListPane&) override { return window->grid->rowCount; }
  std::int32_t ColumnCount(CListPane&) override { return 4; }
  OSErr SetCellText(CListPane&, std::int32_t, std::int32_t, const std::string&) override {
    gHelperScript->RunWindowHandler(*window, cellHandler);
    return noErr;
  }
};

TEST_F(OrderLinesScriptTest, NoSplitWhileAScriptSetsACell) {
  ASSERT_NO_FATAL_FAILURE(LoadLinesScript("on Set(w)\n  SetListField(GetListHandle(w, \"Lines\"), 0, 1, \"5\")\nend\n"
                                          "on Split(w)\n  PutClipboardText(\"code \" + SplitOrderLine(w, 0, 1))\nend\n"));
  CTrnForm* w = NewOrder(kTransSO, "ALPINE", "Split while set", {{"W100", "3"}});
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->grid->CommitCell());
  CCellHandlerWindows windows;
  windows.window = w;
  windows.cellHandler = "Lines:Split";
  SetScriptWindows(&windows);
  EXPECT_EQ(Run(*w, "Set"), "code 7");
  EXPECT_EQ(w->grid->rowCount, 1);
  // Once the setting is over the same split is done.
  EXPECT_EQ(Run(*w, "Split"), "code 0");
  EXPECT_EQ(w->grid->rowCount, 2);
  InstallListScriptWindows();
  Discard(*w);
}

}  // namespace
