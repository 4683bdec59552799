/*
 * Gives the enquiry windows their common behaviour: a tab strip filled from a table, paging keys
 * sent to the display pane, and recalculation on leaving an edited code field. OpenEnquiryWindow
 * reuses or makes a window and then has it show what its opener requested. Leaving the code field
 * ends in HitDefaultButton, which passes the default item to ItemHit. The free functions carry
 * highlighted records from a list into an enquiry, and from detail lines on to the transaction
 * window; they work on clones, so the caller's selection is not the one searched or loaded from.
 */
#include "enquiry/windows/enquiry_base.h"

#include <algorithm>

#include "controls/edit_text.h"
#include "documents/privileges.h"
#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "dialogs/record_window_request.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"
#include "ui/framework/window_factory.h"
#include "enquiry/windows/data/enquiry_tabs_table.h"
#include "dialogs/file_list.h"
#include "records/owned_record.h"
#include "records/selection.h"
#include "controls/tab_pane.h"
#include "controls/toolbar.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/tsv_table.h"
#include "storage/working_copy.h"
#include "ui/framework/desktop.h"
#include "ui/framework/machine_event.h"

using enquiry_windows_data::kEnquiryTabsTable;

namespace {

// One flag for all enquiry windows, not one per window; a reset of the process state puts it back
// to false.
bool sCalculatedWithCode = false;
const ProcessStateReset kReset([] { sCalculatedWithCode = false; });

}  // namespace

std::vector<EnquiryTab> EnquiryTabs(const std::string& kind) {
  const TsvTable& table = kEnquiryTabsTable;
  std::vector<EnquiryTab> tabs;
  for (std::size_t row = 0; row < table.rows; ++row) {
    if (kind != table.Cell(row, 0)) continue;
    // Table order becomes tab order, and an unknown kind gives an empty list. Columns 2 and 3 must
    // start with a number, since std::stoul throws otherwise.
    tabs.push_back({table.Cell(row, 1), std::uint32_t(std::stoul(table.Cell(row, 2))),
                    std::uint16_t(std::stoul(table.Cell(row, 3)))});
  }
  return tabs;
}

std::uint32_t TabCommandByName(const std::vector<EnquiryTab>& tabs, const std::string& name) {
  // Only the first slash cuts: "Account/Orders" looks for "Orders", "a/b/c" for "b/c", and a name
  // without a slash is used whole.
  const std::size_t slash = name.find('/');
  const std::string wanted = slash == std::string::npos ? name : name.substr(slash + 1);
  Str255 pattern;
  StringToPStr(wanted, pattern);
  for (const EnquiryTab& tab : tabs) {
    Str255 title;
    StringToPStr(tab.title, title);
    // PStrMatch answers 0 for a match; the first matching tab wins.
    if (PStrMatch(title, pattern) == 0) return tab.command;
  }
  return 0;
}

bool CalculatedWithCode() { return sCalculatedWithCode; }
void SetCalculatedWithCode(bool on) { sCalculatedWithCode = on; }

CPane* CEnquiryBase::InstallTabs(const FormItemSpec& spec, std::int16_t item, const std::string& kind) {
  // Loaded before Init, which takes the number of tabs from it.
  mTabs = EnquiryTabs(kind);
  tabs = new CTabPane;
  tabs->Init(window, this, std::int16_t(spec.bounds.Width()), std::int16_t(spec.bounds.Height()),
             std::int16_t(spec.bounds.left), std::int16_t(spec.bounds.top), item, std::int16_t(mTabs.size()));
  tabs->shown = tabs->active = tabs->activeLook = true;
  RetitleTabs(kind);
  return tabs;
}

void CEnquiryBase::RetitleTabs(const std::string& kind) {
  mTabs = EnquiryTabs(kind);
  if (!tabs) return;
  // The strip keeps the number of tabs it was built with: titles beyond it are not shown, and with
  // a shorter kind the last tabs keep what they had.
  for (std::size_t tab = 0; tab < mTabs.size() && tab < tabs->titles.size(); ++tab) {
    tabs->titles[tab] = mTabs[tab].title;
    tabs->commands[tab] = mTabs[tab].command;
    tabs->icons[tab] = mTabs[tab].picture;
  }
  tabs->Refresh();
}

void CEnquiryBase::DoKeyDown(std::int16_t character, const CMachineEvent& event) {
  const NavigationCode key = MapKeyEvent(event);
  if (displayPane && (key == kHomeKey || key == kEndKey || key == kPageUpKey || key == kPageDownKey)) {
    displayPane->DoKeyDown(character, event);
    return;
  }
  CForm::DoKeyDown(character, event);
}

bool CEnquiryBase::ConfirmClose(bool quitting) {
  // Cleared first, so that the base class finds no change to ask about.
  modified = false;
  return CForm::ConfirmClose(quitting);
}

bool CEnquiryBase::ValidateField(std::int16_t item) {
  bool recalculate = false;
  // Item 0 is excluded because CodeItem() answers 0 for a window without a code field.
  if (item != 0 && item == CodeItem()) {
    if (auto* field = dynamic_cast<CXEditText*>(GetPane(item)))
      recalculate = field->changedSinceEntry || (GetTextString(item).empty() && CalculatedWithCode());
  }
  // The need to recalculate is decided above, before the base class validates, so it rests on the
  // field as the user left it. A field that fails validation calculates nothing.
  const bool ok = CForm::ValidateField(item);
  if (ok && recalculate) HitDefaultButton();
  return ok;
}

void CEnquiryBase::HitDefaultButton() {
  if (defaultItem != 0) ItemHit(defaultItem);
}

void CEnquiryBase::SelectTabByName(const std::string& name) {
  if (!tabs) return;
  if (const std::uint32_t command = TabCommandByName(mTabs, name)) tabs->SelectTab(command);
}

CToolbar* CEnquiryBase::InstallToolbar(const FormItemSpec& spec) {
  auto* toolbar = new CToolbar;
  // The height is always 28; only the place and width come from the FORM item.
  toolbar->Init(window, this, std::int16_t(spec.bounds.Width()), std::int16_t(28), spec.bounds.left, spec.bounds.top,
                1.0);
  return toolbar;
}

CEnquiryBase* OpenEnquiryWindow(CEnquiryBase* open, CEnquiryBase* (*make)(), std::int16_t formId, bool forceNew) {
  if (!CurrentDocumentFile) return nullptr;
  if (open && !forceNew) {
    if (open->window && gDesktop) gDesktop->SelectWindow(open->window);
    // Both paths end in ShowRequested; a new window gets it only after InitForm has succeeded.
    open->ShowRequested();
    return open;
  }
  CEnquiryBase* form = make();
  if (!form->InitForm(formId, nullptr, nullptr)) return nullptr;
  form->ShowRequested();
  return form;
}

Owned<CSelection> FrontListHighlighted(std::initializer_list<std::int16_t> tables, std::int16_t& table) {
  CWindow* active = gDesktop ? gDesktop->GetActiveWindowObject() : nullptr;
  auto* list = active ? dynamic_cast<CFileList*>(active->supervisor) : nullptr;
  if (!list || std::find(tables.begin(), tables.end(), list->Kind().table) == tables.end()) return nullptr;
  Owned<CSelection> highlighted(list->HighlightedClone());
  if (!highlighted || highlighted->Count() == 0) return nullptr;
  // Written on success only; when null is returned the caller's value is unchanged.
  table = list->Kind().table;
  return highlighted;
}

std::string OneHighlightedText(CSelection& highlighted, std::int16_t table, std::int16_t field) {
  if (highlighted.Count() != 1) return {};
  OwnedRecord record = NewRecordOnSelection(table);
  record->Selection()->UseSelection(dynamic_cast<CSelection*>(highlighted.Clone()), true);
  return record->LoadAt(0) ? record->GetFieldString(field) : std::string();
}

// Only the first line decides: its parent sequence number finds the transaction, however many
// lines are passed.
Owned<CSelection> ParentTransactionOf(CSelection& lines) {
  OwnedRecord line = NewRecordOnSelection(kDetailTable);
  line->Selection()->UseSelection(dynamic_cast<CSelection*>(lines.Clone()), true);
  Owned<CSelection> transactions(NewSelection(kTransactionTable));
  if (!line->LoadAt(0) ||
      transactions->Search(kSearchNew, TransactionFields::SequenceNumber, kRelationEqual,
                           std::intptr_t(RawField32(*line, DetailFields::ParentSeq))) != noErr)
    return nullptr;
  // Narrows the result already found: below master level, a user at level 2 keeps a transaction of
  // level 2 but loses one of level 3, which leaves a count of 0 and so null.
  if (CurrentSecurityLevel < kMasterSecurityLevel)
    transactions->Search(kSearchNarrow, TransactionFields::SecurityLevel, kRelationAtMost,
                         std::intptr_t(CurrentSecurityLevel));
  if (transactions->Count() != 1) return nullptr;
  transactions->GoToFirst();
  return transactions;
}

bool OpenTransactionWindowOn(Owned<CSelection> transaction) {
  if (!transaction || transaction->Count() != 1) {
    if (!HeadlessFlag) SysBeep();
    return false;
  }
  RecordWindowRequest request;
  request.record = NewRecordForTable(kTransactionTable);
  request.record->AttachSelection(transaction.get());
  // A transaction already open is not opened twice: the record made here is given up and the
  // existing window comes forward, unless a modal form is active, which gives false.
  if (request.record->LoadAt(0) && request.record->IsOpenInWindow()) {
    request.record->Dispose();
    if (CForm* open = FindOpenFormWindow(kTransactionForm); open && open->window && NoModalFormActive()) {
      gDesktop->SelectWindow(open->window);
      return true;
    }
    return false;
  }
  auto* form = dynamic_cast<CForm*>(new_by_enum(kTransactionWindowKind));
  if (!form) {
    request.record->Dispose();
    return false;
  }
  // Released only once the form exists, so on the earlier returns the Owned pointer still frees
  // the selection.
  request.selection = transaction.release();
  if (UseModelessRecordWindow(kTransactionForm))
    form->InitForm(kTransactionForm, &request, nullptr);
  else
    RunModalForm(form, kTransactionForm, &request, nullptr);
  // Whatever is still in the request is disposed here, so a form that keeps the record or the
  // selection has to null that field of the request.
  if (request.record) request.record->Dispose();
  if (request.selection) request.selection->Dispose();
  return true;
}
