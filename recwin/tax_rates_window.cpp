/*
 * Runs the modal list of tax codes and afterwards brings the document's table gTaxTab into line
 * with the outcome. RunTaxRates opens CTaxForm, whose Setup tries for the single-user hold and
 * records the result in a TaxRatesOutcome that outlives the form. While the window is open its
 * cells are computed from a CTaxTab of its own, so gTaxTab keeps the earlier codes and can be
 * saved back when the window is not accepted.
 */
#include "recwin/tax_rates_window.h"

#include "accounting/shared_locks.h"
#include "books/tax_code_window_rules.h"
#include "documents/periods_and_tax.h"
#include "foundation/app_flags.h"
#include "foundation/log.h"
#include "dialogs/rec_list.h"
#include "records/change_notices.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"
#include "records/tax_rate.h"
#include "recwin/tax_code_window.h"
#include "storage/file_system.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/framework_tables.h"
#include "ui/framework/item_help.h"
#include "ui/framework/modal_forms.h"

std::string CTaxRecList::GetText(std::int32_t row, std::int16_t column) {
  // LoadRow is tested last, so a row is loaded just for a valid column; Record() below depends on
  // that load.
  if (column < 0 || column >= static_cast<std::int16_t>(columns.columns.size()) || !LoadRow(row))
    return CRecordList::GetText(row, column);
  auto* rate = dynamic_cast<CTaxRate*>(Record());
  if (!rate) {
    LogMessage("[FAIL] no line item (CTaxRecList::GetText)");
    return {};
  }
  bool handled = false;
  // A null taxTable falls back to the document's table and a zero today to DateToday(). Fields
  // that leave handled false get the base class text.
  const std::string text = TaxListCellText(*rate, columns.columns[static_cast<std::size_t>(column)].field,
                                           taxTable ? *taxTable : DocumentTaxTable(),
                                           today ? today : DateToday(), handled);
  return handled ? text : CRecordList::GetText(row, column);
}

CTaxForm::CTaxForm(const ListWindowKind& kind, TaxRatesOutcome& outcome) : CFileList(kind), mOutcome(outcome) {
  listItem = L_LIST;
}

CRecordList* CTaxForm::MakeRecordList() { return new CTaxRecList; }

CTaxRecList* CTaxForm::RateList() const { return frameOwner ? dynamic_cast<CTaxRecList*>(frameOwner->list) : nullptr; }

void CTaxForm::Setup(void* parameter) {
  mOutcome.heldSingleUser = BeginSingleUserOperation(false, false);
  if (!mOutcome.heldSingleUser) {
    DisableItem(B_OK);
    if (!HeadlessFlag) ShowCoachTip("Modifying tax codes requires that you are the only logged-in user", 0);
  }
  // Without the single-user hold other users may be changing the codes: look only.
  readOnly = !mOutcome.heldSingleUser || (gFileSys && gFileSys->readOnly);
  // Copied out because RunTaxRates reads it after the form has gone.
  mOutcome.readOnly = readOnly;
  CFileList::Setup(parameter);
  taxTable.reset(new CTaxTab);
  taxTable->Load();
  if (CTaxRecList* list = RateList()) list->taxTable = taxTable.get();
}

void CTaxForm::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if (command == kRefreshCommand && taxTable) taxTable->Load();
  CFileList::DoCommand(command, a, b);
}

void CTaxForm::UpdateMenus() {
  CFileList::UpdateMenus();
  // The flag is true for 0 or 3 selected rows and false for exactly 1.
  SetListButtonTitles("Tax Code", frameOwner && frameOwner->list->selection.Count() != 1);
}

void CTaxForm::Dispose() {
  // Ends just a hold that Setup obtained; the flag stays set for RunTaxRates to test.
  if (mOutcome.heldSingleUser) EndSingleUserOperation();
  taxTable.reset();
  CFileList::Dispose();
}

const ListWindowKind& TaxRatesListKind() {
  static const ListWindowKind kind = [] {
    ListWindowKind made;
    made.command = kTaxRatesCommand;
    made.form = kTaxRatesForm;
    made.table = kTaxRateTable;
    made.declaration = kTaxRatesColumns;
    made.noticeForm = "F_TAXTAB";
    made.recordKind = kTaxCodeWindowType;
    made.recordForm = kTaxCodeForm;
    return made;
  }();
  return kind;
}

bool RunTaxRates() {
  const ListWindowKind* kind = &TaxRatesListKind();
  if (HeadlessFlag || !gWindowSystem || !gFileSys || !gTaxTab) return false;
  if (ModalDepth() >= kMaxModalLevels) {
    LogMessage("[ERROR] maximum modal windows reached. cancelling");
    return false;
  }
  TaxRatesOutcome outcome;
  // The window holds the outcome: it goes with this call even when the program quits under it.
  const bool accepted = RunModalFormInCall(new CTaxForm(*kind, outcome), kind->form, nullptr, nullptr);
  // The document's table can be gone by now; the window did open, so the answer is still true.
  if (!gTaxTab) return true;
  if (accepted) {
    gTaxTab->Load();
  } else if (outcome.heldSingleUser && !outcome.readOnly) {
    // The table still holds the codes as they were before the window.
    gTaxTab->SetChanged();
    gTaxTab->Save();
  }
  // Sent after a cancel too, since saving the old table rewrites the records.
  NotifyTablesChanged({kTaxRateTable});
  return true;
}
