// Test support for the windows of every folder that open records: the sample document on the headless host with the
// program's services, menus and application object, selections of a table's records by code, the text
// of a record's field, and the health of the books (diagnose and trial balance).
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "accounting/ledger_posting_records.h"
#include "accounting/periods.h"
#include "accounting/posting_test_util.h"
#include "admin/diagnostic_test_util.h"
#include "admin/ledger_integrity_check.h"
#include "admin/transaction_integrity_check.h"
#include "app/sample_app_test_fixture.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "documents/privileges_test_util.h"
#include "records/privileges.h"
#include "dialogs/choice_list.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_list.h"
#include "dialogs/record_window_request.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "ui/framework/pane.h"

namespace recwin_test {

// Opens a record window on a selection (which it takes over) as a list window does.
inline bool OpenOn(CForm& window, std::int16_t form, CSelection* selection, const std::string& newType = "") {
  RecordWindowRequest request;
  request.selection = selection;
  request.newType = newType;
  const bool opened = window.InitForm(form, &request, nullptr);
  if (request.selection) request.selection->Dispose();
  return opened;
}

// The program's services (record window types included) and application object over the
// sample, with no alert logged yet.
class RecordWindowTest : public SampleAppTest {
 protected:
  void SetUp() override {
    SampleAppTest::SetUp();
    TheHeadlessUIPort().Reset();
  }

  // A hit on an item, as a click or a change of a field sends it.
  static void Hit(CForm& form, std::int16_t item) { form.DoCommand(std::int32_t(kItemHitBit | std::uint32_t(item))); }
  // Types a text into an item as a change the window hears.
  static void Type(CForm& form, std::int16_t item, const std::string& text) {
    form.SetTextString(item, text);
    Hit(form, item);
  }
  // The records of the table sorted by the field, the cursor on the first.
  static CSelection* Sorted(std::int16_t table, std::int16_t field) {
    CSelection* selection = NewSelection(table);
    selection->SelectAll();
    selection->SortByField(1, field, kDirectionAscending);
    selection->GoToFirst();
    return selection;
  }
  // The first n records of a sorted selection, the cursor on the first.
  static CSelection* FirstOf(std::int16_t table, std::int16_t field, std::int32_t n) {
    CSelection* selection = Sorted(table, field);
    while (selection->Count() > n) {
      selection->GoToLast();
      selection->RemoveCurrentRecordFromSelection();
    }
    selection->GoToFirst();
    return selection;
  }
  // The records whose text field equals text, the cursor on the first.
  static CSelection* ByText(std::int16_t table, std::int16_t field, const std::string& text) {
    CSelection* selection = NewSelection(table);
    Str255 key;
    CToPStr(text.c_str(), key);
    selection->Search(kSearchNew, field, kRelationEqual, std::intptr_t(key));
    selection->GoToFirst();
    return selection;
  }
  // The text of a field of every record of the table, in the selection's order.
  static std::vector<std::string> Texts(std::int16_t table, std::int16_t field) {
    OwnedRecord record = NewRecordOnSelection(table);
    record->Selection()->SelectAll();
    record->Selection()->SortByField(1, field, kDirectionAscending);
    std::vector<std::string> texts;
    for (std::int32_t i = 0; i < record->Selection()->Count(); ++i)
      if (record->LoadAt(i)) texts.push_back(posting_records::ShortText(*record, field));
    return texts;
  }
  static std::string TextOf(std::int16_t table, std::int16_t keyField, const std::string& key, std::int16_t field) {
    Owned<CRecord> record = posting_books::FindByText(table, keyField, key);
    if (record->Selection()->Count() < 1) return "<none>";
    return posting_records::ShortText(*record, field);
  }
  static bool Exists(std::int16_t table, std::int16_t keyField, const std::string& key) {
    return posting_books::FindByText(table, keyField, key)->Selection()->Count() > 0;
  }
  // The books are sound: the ledger and transaction checks of diagnose pass and the trial
  // balance of the current period is zero.
  static void ExpectHealthy() {
    EXPECT_EQ(diagnostic_test::CheckLines(&CheckChartStructure).back(), "Ledgers OK");
    EXPECT_EQ(diagnostic_test::CheckLines(&CrossCheckTransactions).back(), "Transactions OK");
    EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  }
  // The messages of the alerts shown so far.
  static std::vector<std::string> AlertTexts() {
    std::vector<std::string> texts;
    for (const AlertRequest& alert : TheHeadlessUIPort().Alerts()) texts.push_back(alert.message);
    return texts;
  }
  static bool AlertShown(const std::string& text) {
    for (const std::string& shown : AlertTexts())
      if (shown.find(text) != std::string::npos) return true;
    return false;
  }
  // Each chooser (a choice list window) that opens gets the next pick: the rows whose code
  // is in it are highlighted and its confirming button clicked; an empty pick, or none
  // left, cancels it. Seen: the FORM and the codes listed of each chooser that opened.
  struct ChooserSeen {
    std::int16_t form = 0;
    std::vector<std::string> rows;
  };
  std::vector<ChooserSeen> choosersSeen;
  void AnswerChoosers(std::deque<std::vector<std::string>> picks) {
    picks_ = std::move(picks);
    ArmChooser();
  }

  // Privileges in force, every one held but the one left out; DropPrivileges ends that.
  static void HoldAllPrivilegesBut(std::int16_t missing) { privileges_test::HoldAllPrivilegesBut(missing); }
  static void DropPrivileges() { privileges_test::DropPrivileges(); }

 private:
  void ArmChooser() {
    ws.SetTimer(frame, 8, 10, [this](CWindowSystem& w, Hwnd, std::uintptr_t, std::uint32_t) {
      CEscapeList* chooser = nullptr;
      for (CBureaucrat* b = gGopher; b && !chooser; b = b->supervisor) chooser = dynamic_cast<CEscapeList*>(b);
      if (!chooser) return;  // not open yet
      w.KillTimer(frame, 8);
      ChooserSeen seen{chooser->GetFormID(), {}};
      for (std::int32_t row = 0; row < chooser->RowCount(); ++row) seen.rows.push_back(chooser->RowText(row, 0));
      choosersSeen.push_back(seen);
      std::vector<std::string> pick;
      if (!picks_.empty()) {
        pick = picks_.front();
        picks_.pop_front();
        ArmChooser();
      }
      bool any = false;
      for (std::int32_t row = 0; row < chooser->RowCount(); ++row)
        for (const std::string& code : pick)
          if (chooser->RowText(row, 0) == code) {
            chooser->frameOwner->list->selection.SelectRow(row, any, !any);
            any = true;
          }
      chooser->ItemHit(kChoiceList);
      chooser->ClickItem(any ? kChoiceUse : kChoiceCancel, false);
    });
  }
  std::deque<std::vector<std::string>> picks_;
};

}  // namespace recwin_test
