// The generic record window over the sample, opened from a table's own list (command 10000
// + table): the record details of the shown record, an edited value written on OK, Next
// moving to the next record with its details, and a table without records showing zeros.
#include "recwin/generic_record_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "app/command_dispatch.h"
#include "lists/edit_cell_list.h"
#include "lists/rec_list.h"
#include "lists/record_list.h"
#include "ui/framework/ad_hoc_text.h"
#include "lists/file_list.h"
#include "lists/tabbed_file_list.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "recwin/recwin_test_books.h"
#include "ui/framework/desktop.h"
#include "ui/framework/window.h"

namespace {

class GenericRecordWindowTest : public recwin_test::RecordWindowTest {
 protected:
  // Opens the table's list with its first record highlighted as a double click opens it;
  // the window, modal, gets the action inside its loop.
  bool OpenFromTableList(std::int16_t table, std::function<void(CRecForm&)> action) {
    if (!DispatchAppCommand(kTableListCommand + table).ran) return false;
    ws.RunUntilIdle();
    // Table lists are not remembered: the list is the front window.
    CWindow* front = gDesktop->GetActiveWindowObject();
    auto* list = front ? dynamic_cast<CTabbedFileList*>(front->Director()) : nullptr;
    if (!list || list->frameOwner->list->Rows() == 0) return false;
    list->frameOwner->list->selection.SelectRow(0, false, true);
    bool opened = false;
    ws.SetTimer(frame, 7, 10, [&](CWindowSystem& w, Hwnd, std::uintptr_t, std::uint32_t) {
      CRecForm* form = nullptr;
      for (CBureaucrat* b = gGopher; b && !form; b = b->supervisor) form = dynamic_cast<CRecForm*>(b);
      if (!form) return;
      w.KillTimer(frame, 7);
      opened = true;
      action(*form);
    });
    list->OpenSelection();
    ws.KillTimer(frame, 7);
    return opened;
  }
  static std::string Value(CRecForm& window, std::int16_t field) { return window.grid->GetText(field - 4, 1); }
  static void Edit(CRecForm& window, std::int16_t field, const std::string& text) {
    ASSERT_TRUE(window.grid->ActivateCell({1, field - 4}));
    window.grid->editor->SetText(text);
  }
  static std::string SlotText(CRecForm& window) { return window.GetTextString(CRecForm::kSlot); }
};

TEST_F(GenericRecordWindowTest, ARecordOpenedFromItsTableListShowsItsDetailsAndOKWritesAnEdit) {
  std::string code;
  const bool opened = OpenFromTableList(kGeneralTable, [&](CRecForm& window) {
    ASSERT_NE(window.grid, nullptr);
    EXPECT_EQ(window.mode, kBrowse);
    EXPECT_FALSE(window.readOnly);
    EXPECT_EQ(window.grid->GetText(GeneralFields::Code - 4, 0), "Code");
    code = Value(window, GeneralFields::Code);
    auto stored = posting_books::FindByText(kGeneralTable, GeneralFields::Code, code);
    EXPECT_EQ(window.GetTextString(CRecForm::kSeq), std::to_string(RawField32(*stored, GeneralFields::SequenceNumber)));
    EXPECT_NE(SlotText(window), "0");
    EXPECT_NE(window.GetTextString(CRecForm::kMod), "0");
    Edit(window, GeneralFields::Description, "Edited field by field");
    Hit(window, CRecForm::kOK);
  });
  ASSERT_TRUE(opened);
  EXPECT_EQ(TextOf(kGeneralTable, GeneralFields::Code, code, GeneralFields::Description), "Edited field by field");
  ExpectHealthy();
}

TEST_F(GenericRecordWindowTest, NextSavesTheEditAndShowsTheNextRecordsDetails) {
  auto* window = new CRecForm;
  ASSERT_TRUE(recwin_test::OpenOn(*window, kGenericRecordForm, FirstOf(kDepartmentTable, DepartmentFields::Code, 2)));
  ws.RunUntilIdle();
  const std::vector<std::string> codes = Texts(kDepartmentTable, DepartmentFields::Code);
  ASSERT_GE(codes.size(), 2u) << "the sample has departments";
  EXPECT_EQ(Value(*window, DepartmentFields::Code), codes[0]);
  const std::string firstSlot = SlotText(*window), firstSeq = window->GetTextString(CRecForm::kSeq);
  Edit(*window, DepartmentFields::Description, "Renamed in the record window");
  Hit(*window, CRecForm::kNext);
  EXPECT_EQ(TextOf(kDepartmentTable, DepartmentFields::Code, codes[0], DepartmentFields::Description),
            "Renamed in the record window");
  EXPECT_EQ(Value(*window, DepartmentFields::Code), codes[1]);
  EXPECT_NE(SlotText(*window), firstSlot);
  EXPECT_NE(window->GetTextString(CRecForm::kSeq), firstSeq);
  window->CancelAndClose();
  ws.RunUntilIdle();
  ExpectHealthy();
}

TEST_F(GenericRecordWindowTest, ATableWithoutRecordsShowsZeroDetails) {
  CSelection* none = NewSelection(kFilterTable);
  auto* window = new CRecForm;
  ASSERT_TRUE(recwin_test::OpenOn(*window, kGenericRecordForm, none));
  ws.RunUntilIdle();
  EXPECT_EQ(window->mode, kNewRecord);
  for (const std::int16_t item : {CRecForm::kSlot, CRecForm::kSeq, CRecForm::kMod, CRecForm::kAddr})
    EXPECT_EQ(window->GetTextString(item), "0") << item;
  window->CancelAndClose();
  ws.RunUntilIdle();
}

TEST_F(GenericRecordWindowTest, ARequestWithoutASelectionOpensNothing) {
  auto* window = new CRecForm;
  EXPECT_FALSE(window->InitForm(kGenericRecordForm, nullptr, nullptr));
  delete window;
}

}  // namespace
