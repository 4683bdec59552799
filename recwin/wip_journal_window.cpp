/*
 * Makes a work-in-progress journal for an open period the user picks, shows it for review and
 * removes it again if the review is cancelled. Before fills the period popup and the dates shown;
 * After creates the journal from the chosen period and runs Review on it. The journal is already
 * in the document while it is reviewed, so cancelling has to delete records, not just drop them.
 * The form's journal field holds the transaction's number, or 0 when none was made or kept.
 */
#include "recwin/wip_journal_window.h"

#include "accounting/allocation_records.h"
#include "accounting/periods.h"
#include "accounting/wip_journal.h"
#include "controls/popup.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "dialogs/record_window_request.h"
#include "platform/ui_port.h"
#include "records/change_notices.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window_factory.h"

namespace {

// Dates count seconds, so a day is 24 x 60 x 60.
constexpr Date1904 kOneDay = 86400;

std::string DateText(Date1904 date) {
  Str255 text = {0};
  return PStrToString(StartNumFormatter().FormatDate(0, date, text));
}

// Deletes the records of the table whose field holds value.
void DeleteWhere(std::int16_t table, std::int16_t field, std::int32_t value) {
  Owned<CSelection> doomed(NewSelection(table));
  // A failed search or an empty result leaves the table as it is.
  if (doomed->Search(kSearchNew, field, kRelationEqual, std::intptr_t(value)) == noErr && doomed->Count() > 0)
    doomed->DeleteSelection();
}

}  // namespace

bool CJobWIPForm::Before(void* parameter) {
  if (CPeriods* periods = CPeriods::Installed()) {
    if (auto* popup = dynamic_cast<CPopup*>(GetPane(kPeriod))) {
      PeriodPopupItems items;
      periods->FillOpenPeriodPopup(items, true, false);
      popup->DeleteAllItems();
      for (const PeriodPopupItem& item : items) popup->AppendLiteralItem(item.text);
      // Popup items count from 1 and the vector from 0, so items[0] is popup item 1. Disabled
      // periods stay in the list to keep both numberings in step.
      for (std::size_t i = 0; i < items.size(); ++i)
        if (!items[i].enabled) popup->DisableItem(std::int16_t(i + 1));
      // Today's period is preselected; when it has no place among the open ones the last item is
      // taken, so with 12 items the popup shows the twelfth.
      const int today = periods->PeriodToOpenIndex(periods->DateToPeriod(DateToday(), true));
      SetPopupItem(kPeriod, std::int16_t(today > 0 ? today : int(items.size())));
    }
  }
  // Must follow the filling of the popup, as the dates are worked out from its value.
  ShowDates();
  return CForm::Before(parameter);
}

// Turns the popup's position back into a period number, the reverse of the lookup in Before; 0
// means no period can be told.
std::int16_t CJobWIPForm::ChosenPeriod() const {
  CPeriods* periods = CPeriods::Installed();
  auto* popup = dynamic_cast<CPopup*>(GetPane(kPeriod));
  return periods && popup ? periods->OpenIndexToPeriod(popup->GetValue()) : 0;
}

void CJobWIPForm::ShowDates() {
  CPeriods* periods = CPeriods::Installed();
  const std::int16_t period = ChosenPeriod();
  if (!periods || period == 0) return;
  // The reversal falls on the day after the period ends: for an end of 30 June the text names 1
  // July.
  const Date1904 end = periods->EndDate(period);
  SetTextString(kFeedback, "Journal will be dated " + DateText(end) + ". Reversal will be dated " + DateText(end + kOneDay));
}

void CJobWIPForm::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (item == kPeriod) ShowDates();
}

bool CJobWIPForm::Review(std::int32_t made) {
  auto* window = dynamic_cast<CForm*>(new_by_enum(kTransactionWindowKind));
  if (!window) return true;  // no transaction window: the journal stays for the list
  RecordWindowRequest request;
  // release() hands the selection over to the request, so it must be disposed of by hand below,
  // once the modal window is done with it.
  request.selection = TransactionSelectionOf(made).release();
  request.selection->GoToFirst();
  const bool accepted = RunModalForm(window, kTransactionForm, &request, this);
  if (request.record) request.record->Dispose();
  if (request.selection) request.selection->Dispose();
  return accepted;
}

void CJobWIPForm::After() {
  journal = CreateWIPJournal(ChosenPeriod());
  if (journal == 0) {
    DoAlert("There is no work in progress to journal",
            "No pending job sheet item of the period has both an expense and a work-in-progress account.", 1, nullptr,
            kDefaultButtons, nullptr, nullptr, 0);
    valid = false;
    return;
  }
  // Sent before the review, since the new transaction is already stored; a cancelled review sends
  // its own notice through DeleteWIPJournal.
  NotifyTablesChanged({kTransactionTable});
  if (!Review(journal)) {
    // Cancelled in review: nothing of the journal stays behind, its reversal included.
    DeleteWIPJournal(journal);
    journal = 0;
    valid = false;
    return;
  }
  CForm::After();
}

void DeleteWIPJournal(std::int32_t made) {
  if (made == 0) return;
  {
    // The three deletions share one session transaction. Its block ends before the notice goes
    // out, so listeners are told only after it has closed.
    StSessionTransaction transaction(kTransWorkInProgress);
    DeleteWhere(kMessageTable, MessageFields::Ref, made);
    DeleteWhere(kDetailTable, DetailFields::ParentSeq, made);
    DeleteWhere(kTransactionTable, TransactionFields::SequenceNumber, made);
  }
  NotifyTablesChanged({kTransactionTable, kMessageTable});
}

// True only when the form was accepted.
bool RunWIPJournalWindow() {
  auto* form = new CJobWIPForm;
  return RunModalForm(form, kWIPJournalForm, nullptr, nullptr);
}
