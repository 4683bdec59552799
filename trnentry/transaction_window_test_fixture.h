// The transaction window on the headless host over a fresh copy of the sample: opening a
// stored transaction by reference, reading grid cells and footers, and typing into cells.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounting/detail_lines.h"
#include "dialogs/recwin_test_books.h"
#include "controls/edit_text.h"
#include "controls/tab_control.h"
#include "ui/framework/ad_hoc_text.h"
#include "trnentry/transaction_window.h"
#include "trnentry/transaction_window_types.h"

class TransactionWindowTest : public recwin_test::RecordWindowTest {
 protected:
  void SetUp() override {
    RecordWindowTest::SetUp();
    InstallTransactionWindowType();
  }
  // The window on the transactions whose OurRef is ref.
  CTrnForm* OpenRef(const std::string& ref) {
    auto* window = new CTrnForm;
    if (!recwin_test::OpenOn(*window, kTransactionForm, ByText(kTransactionTable, TransactionFields::OurRef, ref)))
      return nullptr;
    ws.RunUntilIdle();
    return window;
  }
  static bool Shown(CForm& form, std::int16_t item) { return form.GetPane(item)->shown; }
  static std::string Cell(CTrnForm& w, std::int32_t row, std::int32_t column) { return w.grid->GetText(row, column); }
  // The footer text of a column's footer line (from 1).
  static std::string Footer(CTrnForm& w, std::int32_t column, std::int32_t line) {
    const std::string& all = w.grid->columns[std::size_t(column)].footer;
    std::size_t start = 0;
    for (std::int32_t i = 1; i < line; ++i) start = all.find(';', start) + 1;
    return all.substr(start, all.find(';', start) - start);
  }
  // Types text into a cell and leaves it; false when the cell refused it.
  static bool Enter(CTrnForm& w, std::int32_t row, std::int32_t column, const std::string& text) {
    if (!w.grid->ActivateCell({column, row}) || !w.grid->editor) return false;
    w.grid->editor->SetText(text);
    return w.grid->CommitCell();
  }
  // The text typed into the item and left, as its exit check hears it.
  static void Leave(CTrnForm& w, std::int16_t item, const std::string& text) {
    w.SetTextString(item, text);
    if (auto* field = dynamic_cast<CXEditText*>(w.GetPane(item))) field->changedSinceEntry = true;
    w.ValidateField(item);
  }
  // Shows the tab (by item, or the journal kind's tab) as a click on it would.
  void ChooseTab(CTrnForm& w, std::int16_t tab) {
    dynamic_cast<CTabControl*>(w.GetPane(CTrnForm::kTabs))->SetValue(tab);
    Hit(w, CTrnForm::kTabs);
  }
  // An item line: its code and, unless empty, the quantity typed after it.
  struct ItemLine {
    const char* code;
    const char* quantity = "";
  };
  // Adds a line per item after the lines there are.
  static void EnterItems(CTrnForm& w, const std::vector<ItemLine>& items) {
    std::int32_t row = w.grid->rowCount;
    for (const ItemLine& item : items) {
      Hit(w, CTrnForm::kAdd);
      EXPECT_TRUE(Enter(w, row, 0, item.code)) << item.code;
      if (*item.quantity) EXPECT_TRUE(Enter(w, row, 1, item.quantity)) << item.code;
      ++row;
    }
  }
  // A new sales invoice to ALPINE for department RETL on item lines, one line per item.
  CTrnForm* NewItemInvoice(const std::vector<ItemLine>& items) {
    CTrnForm* w = OpenNewTransactionWindow(kTransDI);
    if (!w) return nullptr;
    ws.RunUntilIdle();
    Type(*w, CTrnForm::kName, "ALPINE");
    ChooseTab(*w, 2);
    w->SetTextString(CTrnForm::kDept, "RETL");
    EnterItems(*w, items);
    return w;
  }
  // A new order of the type (SO or PO) to the name for department RETL with the description
  // and the items.
  CTrnForm* NewOrder(std::uint16_t type, const std::string& name, const std::string& description,
                     const std::vector<ItemLine>& items) {
    CTrnForm* w = OpenNewTransactionWindow(type);
    if (!w) return nullptr;
    ws.RunUntilIdle();
    Type(*w, CTrnForm::kName, name);
    w->SetTextString(CTrnForm::kDept, "RETL");
    Type(*w, CTrnForm::kDesc, description);
    EnterItems(*w, items);
    return w;
  }
  // Closes the window without saving or asking.
  static void Discard(CTrnForm& w) {
    w.modified = false;
    w.CancelAndClose();
  }
};
