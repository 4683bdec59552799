// The generic record window over the sample, opened from a table's own list (command 10000
// + table): the record details of the shown record, an edited value written on OK, Next
// moving to the next record with its details, a table without records showing zeros; values
// shown in their display form, never as stored bytes; the records of a table the books keep
// shown read-only; secret fields shown empty and left as they were.
#include "recwin/generic_record_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "app/command_dispatch.h"
#include "dialogs/edit_cell_list.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_list.h"
#include "ui/framework/ad_hoc_text.h"
#include "dialogs/file_list.h"
#include "dialogs/tabbed_file_list.h"
#include "foundation/dates.h"
#include "foundation/pstring.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "recwin/generic_record_tables.h"
#include "dialogs/recwin_test_books.h"
#include "records/table_lookup.h"
#include "records/table_lookup.h"
#include "storage/session.h"
#include "ui/framework/desktop.h"
#include "ui/framework/window.h"

namespace {

class GenericRecordWindowTest : public recwin_test::RecordWindowTest {
 protected:
  // Opens the table's plain list; the list, or null.
  CTabbedFileList* OpenTableList(std::int16_t table) {
    if (!DispatchAppCommand(kTableListCommand + table).ran) return nullptr;
    ws.RunUntilIdle();
    // Table lists are not remembered: the list is the front window.
    CWindow* front = gDesktop->GetActiveWindowObject();
    return front ? dynamic_cast<CTabbedFileList*>(front->Director()) : nullptr;
  }
  // Runs the list's command, which opens the Record window modally; the window gets the
  // action inside its loop. Whether it opened.
  bool InRecordWindow(CTabbedFileList& list, std::int32_t command, std::function<void(CRecForm&)> action) {
    bool opened = false;
    ws.SetTimer(frame, 7, 10, [&](CWindowSystem& w, Hwnd, std::uintptr_t, std::uint32_t) {
      CRecForm* form = nullptr;
      for (CBureaucrat* b = gGopher; b && !form; b = b->supervisor) form = dynamic_cast<CRecForm*>(b);
      if (!form) return;
      w.KillTimer(frame, 7);
      opened = true;
      action(*form);
    });
    list.DoCommand(command, 0, 0);
    ws.KillTimer(frame, 7);
    ws.RunUntilIdle();
    return opened;
  }
  // Opens the table's list with its first record highlighted as a double click opens it.
  bool OpenFromTableList(std::int16_t table, std::function<void(CRecForm&)> action) {
    CTabbedFileList* list = OpenTableList(table);
    if (!list || list->frameOwner->list->Rows() == 0) return false;
    list->frameOwner->list->selection.SelectRow(0, false, true);
    return InRecordWindow(*list, kModifyRecordsCommand, std::move(action));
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

// Every Value cell of the first record of each table of the Tables menu is text: a number,
// a date or a code in its display form, never the stored bytes of a non-text field.
TEST_F(GenericRecordWindowTest, ValuesShowInTheirDisplayFormNeverAsStoredBytes) {
  int shown = 0;
  for (const std::string& name : TablesMenuNames()) {
    SCOPED_TRACE(name);
    Str255 text;
    CToPStr(name.c_str(), text);
    CSelection* records = NewSelection(FindTableByName(text));
    records->SelectAll();
    records->GoToFirst();
    if (records->Count() == 0) {
      records->Dispose();
      continue;
    }
    auto* window = new CRecForm;
    ASSERT_TRUE(recwin_test::OpenOn(*window, kGenericRecordForm, records));
    ws.RunUntilIdle();
    for (std::int32_t row = 0; row < window->grid->rowCount; ++row) {
      const std::string value = window->grid->GetText(row, 1);
      const bool text = std::all_of(value.begin(), value.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 32 || c == '\t' || c == '\r' || c == '\n';
      });
      EXPECT_TRUE(text) << window->grid->GetText(row, 0) << " shows stored bytes";
    }
    window->CancelAndClose();
    ws.RunUntilIdle();
    ++shown;
  }
  EXPECT_GE(shown, 4) << "the sample has ledgers, details, contacts and payments";
}

// A record of the table kept for users' own data: its numbers and date show as the user
// reads them, and values typed into number and text cells are stored as typed.
TEST_F(GenericRecordWindowTest, TypedValuesShowReadablyAndEditedValuesAreStored) {
  const Date1904 date = MakeDate(31, 1, 2025);
  {
    OwnedRecord data = NewRecordOnSelection(kUser2Table);
    data->Clear();
    data->SetTextFromString(User2Fields::Key, "Widget", 28);
    const std::int32_t number = 42;
    const double amount = 2.5;
    data->SetField(User2Fields::Int1, &number);
    data->SetField(User2Fields::Float1, &amount);
    data->SetField(User2Fields::Date1, &date);
    StSessionTransaction write(kTransAddRecord);
    ASSERT_EQ(data->Write(), noErr);
  }
  auto* window = new CRecForm;
  ASSERT_TRUE(recwin_test::OpenOn(*window, kGenericRecordForm, ByText(kUser2Table, User2Fields::Key, "Widget")));
  ws.RunUntilIdle();
  EXPECT_FALSE(window->readOnly);
  EXPECT_EQ(Value(*window, User2Fields::Int1), "42");
  EXPECT_DOUBLE_EQ(std::stod(Value(*window, User2Fields::Float1)), 2.5);
  Str255 shown;
  EXPECT_EQ(Value(*window, User2Fields::Date1), PStrToString(FormatDateDefault(date, shown)));
  Edit(*window, User2Fields::Int2, "7");
  Edit(*window, User2Fields::Text1, "Edited field by field");
  Hit(*window, CRecForm::kOK);
  ws.RunUntilIdle();
  Owned<CRecord> stored = posting_books::FindByText(kUser2Table, User2Fields::Key, "Widget");
  ASSERT_TRUE(stored->LoadAt(0));
  EXPECT_EQ(RawField32(*stored, User2Fields::Int2), 7u);
  EXPECT_EQ(RawField32(*stored, User2Fields::Int1), 42u);
  EXPECT_EQ(posting_records::ShortText(*stored, User2Fields::Text1), "Edited field by field");
  ExpectHealthy();
}

// A detail line, read-only, shows its whole numbers as digits.
TEST_F(GenericRecordWindowTest, ADetailLinesWholeNumbersShowAsDigits) {
  auto* window = new CRecForm;
  ASSERT_TRUE(recwin_test::OpenOn(*window, kGenericRecordForm, FirstOf(kDetailTable, DetailFields::ParentSeq, 1)));
  ws.RunUntilIdle();
  EXPECT_TRUE(window->readOnly);
  EXPECT_EQ(Value(*window, DetailFields::ParentSeq), std::to_string(RawField32(*window->record, DetailFields::ParentSeq)));
  std::int16_t period = 0;
  window->record->GetRawField(DetailFields::Period, &period);
  EXPECT_EQ(Value(*window, DetailFields::Period), std::to_string(period));
  window->CancelAndClose();
  ws.RunUntilIdle();
}

TEST_F(GenericRecordWindowTest, ARecordTheBooksKeepIsShownReadOnlyAndNothingIsWritten) {
  ASSERT_TRUE(IsBooksKeptTable(kLedgerTable));
  auto* window = new CRecForm;
  ASSERT_TRUE(recwin_test::OpenOn(*window, kGenericRecordForm, FirstOf(kLedgerTable, LedgerFields::AccountCode, 1)));
  ws.RunUntilIdle();
  EXPECT_TRUE(window->readOnly);
  EXPECT_FALSE(window->grid->IsCellEditable({1, 0}));
  EXPECT_FALSE(window->grid->ActivateCell({1, LedgerFields::Department - 4}));
  const std::string before = window->record->AsText(true);
  const std::string code = posting_records::ShortText(*window->record, LedgerFields::AccountCode),
                    department = posting_records::ShortText(*window->record, LedgerFields::Department);
  Hit(*window, CRecForm::kOK);
  ws.RunUntilIdle();
  Owned<CRecord> after = posting_books::FindByText(kLedgerTable, LedgerFields::AccountCode, code);
  bool found = false;
  for (std::int32_t i = 0; i < after->Selection()->Count(); ++i) {
    if (!after->LoadAt(i) || posting_records::ShortText(*after, LedgerFields::Department) != department) continue;
    found = true;
    EXPECT_EQ(after->AsText(true), before);
  }
  EXPECT_TRUE(found);
  ExpectHealthy();
}

TEST_F(GenericRecordWindowTest, ASecretFieldShowsEmptyAndKeepsItsValue) {
  {
    OwnedRecord login = NewRecordOnSelection(kLoginTable);
    login->Clear();
    login->SetTextFromString(LoginFields::Name, "Secret Keeper", 32);
    login->SetTextFromString(LoginFields::Password, "0123456789abcdef0123456789abcdef", 34);
    StSessionTransaction write(kTransAddRecord);
    ASSERT_EQ(login->Write(), noErr);
  }
  // A user who is no administrator, outside an elevated handler.
  StMayReadSecretFields notAllowed([] { return false; });
  auto* window = new CRecForm;
  ASSERT_TRUE(recwin_test::OpenOn(*window, kGenericRecordForm, ByText(kLoginTable, LoginFields::Name, "Secret Keeper")));
  ws.RunUntilIdle();
  EXPECT_EQ(Value(*window, LoginFields::Name), "Secret Keeper");
  EXPECT_EQ(Value(*window, LoginFields::Password), "");
  EXPECT_FALSE(window->grid->IsCellEditable({1, LoginFields::Password - 4}));
  window->grid->SetText(LoginFields::Password - 4, 1, "");
  Edit(*window, LoginFields::Email, "keeper@example.com");
  Hit(*window, CRecForm::kOK);
  ws.RunUntilIdle();
  EXPECT_EQ(TextOf(kLoginTable, LoginFields::Name, "Secret Keeper", LoginFields::Password), "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(TextOf(kLoginTable, LoginFields::Name, "Secret Keeper", LoginFields::Email), "keeper@example.com");
}

// New Record in a table's plain list opens the Record window on a new record; OK adds it,
// and the list shows it, the first record of its table too (slot 0).
TEST_F(GenericRecordWindowTest, ARecordAddedFromATablesListShowsInTheList) {
  CTabbedFileList* list = OpenTableList(kUser2Table);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->frameOwner->list->Rows(), 0);
  ASSERT_TRUE(InRecordWindow(*list, kNewRecordCommand, [&](CRecForm& form) {
    EXPECT_EQ(form.mode, kNewRecord);
    Edit(form, User2Fields::Key, "Added");
    Hit(form, CRecForm::kOK);
  }));
  EXPECT_TRUE(Exists(kUser2Table, User2Fields::Key, "Added"));
  EXPECT_EQ(list->frameOwner->list->Rows(), 1);
}

TEST_F(GenericRecordWindowTest, ARequestWithoutASelectionOpensNothing) {
  // Refused as a form that cannot be built is: the window is disposed of, nothing left
  // for the caller (the sanitized run finds a leak or a second disposal).
  auto* window = new CRecForm;
  EXPECT_FALSE(window->InitForm(kGenericRecordForm, nullptr, nullptr));
}

}  // namespace
