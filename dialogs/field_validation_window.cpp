#include "dialogs/field_validation_window.h"

#include "accounting/ledger_posting_records.h"
#include "controls/edit_rules.h"
#include "dialogs/record_fields.h"
#include "foundation/pstring.h"
#include "dialogs/rec_list.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "dialogs/validation_list_window.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"
#include "ui/framework/modal_forms.h"

namespace {

using posting_records::SelectText;
using posting_records::ShortText;

constexpr std::int16_t kListNamesColumns = 1998;
constexpr char kListPrefix[] = "List:", kFormulaPrefix[] = "Expr:";
constexpr std::size_t kPrefixLength = 5, kListItemBytes = 15;

// The items of each mode; the others are hidden.
constexpr CCustomValidate::Item kListGroup[] = {CCustomValidate::kMode, CCustomValidate::kList, CCustomValidate::kMakeNew};
constexpr CCustomValidate::Item kNewListGroup[] = {CCustomValidate::kName,    CCustomValidate::kNameLabel,
                                                   CCustomValidate::kValues,  CCustomValidate::kNewListLabel,
                                                   CCustomValidate::kPrompt,  CCustomValidate::kBack};
constexpr CCustomValidate::Item kFormulaGroup[] = {CCustomValidate::kMode, CCustomValidate::kExpr,
                                                   CCustomValidate::kFormulaHelp};

bool BeginsCaseless(const std::string& text, const char* prefix) {
  return text.size() >= kPrefixLength && SameIgnoringCase(text.substr(0, kPrefixLength), prefix);
}

bool WriteListRecord(const std::string& list, const std::string& item) {
  OwnedRecord entry = NewRecordOnSelection(kListsTable);
  entry->Clear();
  entry->SetTextFromString(ListsFields::ListID, list, 16);
  entry->SetTextFromString(ListsFields::Item, item, 16);
  entry->SetTextFromString(ListsFields::Comment, "", 68);
  return entry->Write() == noErr;
}

// A typed line as a list item: its first 15 bytes (a character cut there is dropped), cleaned.
std::string LineItem(const std::string& line) {
  std::size_t end = std::min(line.size(), kListItemBytes);
  if (end < line.size())
    while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) --end;
  return CleanListText(line.substr(0, end));
}

}  // namespace

CPane* CCustomValidate::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item != kList) return CForm::InstallListPane(spec, item);
  CRecList* frame = mLists.Install(this, window, kListsTable, kListNamesColumns, spec.bounds, item);
  SelectText(*mLists.records, ListsFields::ListID, kListsListName);
  mLists.records->Selection()->SortByField(1, ListsFields::Item, kDirectionAscending);
  if (frame->list) {
    frame->list->selection.flags |= kListSingle;
    frame->list->ReloadRows();
  }
  return frame;
}

void CCustomValidate::Dispose() {
  OwnedRecord lists = mLists.Release();  // outlives the list that shows it
  CForm::Dispose();
}

void CCustomValidate::Setup(void* parameter) {
  mChoice = static_cast<FieldValidationChoice*>(parameter);
  LimitField(*this, kName, std::int32_t(kListItemBytes), kEditNoAt);
  LimitField(*this, kValues, 10000, 0);
  ShowMode(Mode::kList);
  const std::string rule = mChoice ? mChoice->rule : std::string();
  if (BeginsCaseless(rule, kListPrefix)) {
    HighlightList(CutUTF8(rule.substr(kPrefixLength), 31));
    SetPopupItem(kMode, 1);
  } else if (BeginsCaseless(rule, kFormulaPrefix)) {
    SetPopupItem(kMode, 2);
    ItemHit(kMode);
  }
  if (mChoice && mChoice->offerReapply) SetChecked(kReapply, mChoice->reapply);
  else HideItem(kReapply);
  AdjustControls();
}

void CCustomValidate::ShowMode(Mode mode) {
  mMode = mode;
  for (const Item item : kNewListGroup) {
    mode == Mode::kNewList ? ShowItem(item) : HideItem(item);
    mode == Mode::kNewList ? EnableItem(item) : DisableItem(item);
  }
  for (const Item item : kFormulaGroup) HideItem(item);
  for (const Item item : kListGroup) {
    mode == Mode::kList ? ShowItem(item) : HideItem(item);
    mode == Mode::kList ? EnableItem(item) : DisableItem(item);
  }
  if (mode == Mode::kFormula)
    for (const Item item : kFormulaGroup) {
      ShowItem(item);
      EnableItem(item);
    }
}

std::string CCustomValidate::HighlightedList() {
  if (!mLists.frame || !mLists.frame->list) return {};
  const std::int32_t row = mLists.frame->list->selection.First();
  if (row < 0 || !mLists.records->LoadAt(row)) return {};
  mLists.frame->list->ForgetLoadedRow();
  return ShortText(*mLists.records, ListsFields::Item);
}

bool CCustomValidate::HighlightList(const std::string& name) {
  if (!mLists.frame || !mLists.frame->list) return false;
  CRecordList& list = *mLists.frame->list;
  const std::int32_t count = mLists.records->Selection()->Count();
  for (std::int32_t row = 0; row < count; ++row)
    if (mLists.records->LoadAt(row) && SameIgnoringCase(ShortText(*mLists.records, ListsFields::Item), name)) {
      list.ForgetLoadedRow();
      list.selection.SelectRow(row, false, true);
      list.RevealRow(row);
      return true;
    }
  list.ForgetLoadedRow();
  return false;
}

void CCustomValidate::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if (command == static_cast<std::int32_t>(kList | kListNoticeBit)) {
    ItemHit(kList);
    return;
  }
  CForm::DoCommand(command, a, b);
}

void CCustomValidate::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  switch (item) {
    case kMode:
      if (GetPopupItem(kMode) == 2) {
        ShowMode(Mode::kFormula);
        if (mChoice && BeginsCaseless(mChoice->rule, kFormulaPrefix))
          SetTextString(kExpr, mChoice->rule.substr(kPrefixLength));
        SelectItem(kExpr);
      } else {
        ShowMode(Mode::kList);
      }
      break;
    case kMakeNew:
      ShowMode(Mode::kNewList);
      SelectItem(kName);
      break;
    case kBack: ShowMode(Mode::kList); break;
    default: break;
  }
  AdjustControls();
}

void CCustomValidate::AdjustControls() {
  switch (mMode) {
    case Mode::kList: valid = !HighlightedList().empty(); break;
    case Mode::kNewList: valid = !GetTextString(kName).empty() && !GetTextString(kValues).empty(); break;
    case Mode::kFormula: valid = !GetTextString(kExpr).empty(); break;
  }
  valid ? EnableItem(kOK) : DisableItem(kOK);
}

void CCustomValidate::After() {
  if (!mChoice) return CForm::After();
  std::string rule;
  if (mMode == Mode::kFormula) {
    rule = kFormulaPrefix + GetTextString(kExpr);
  } else if (mMode == Mode::kList) {
    rule = kListPrefix + HighlightedList();
  } else {
    const std::string name = CleanListText(GetTextString(kName));
    if (name.empty() || ValidationListNameTaken(name)) {
      DoAlert("List name already used", "There is already a list with that name. Please choose another name", 0,
              nullptr, kDefaultButtons, nullptr, nullptr, 0);
      valid = false;
      return;
    }
    // The list's name, then one item per typed line (empty ones skipped), as one change.
    StSessionTransaction transaction(kTransAddRecord);
    bool written = WriteListRecord(kListsListName, name);
    std::string values = GetTextString(kValues, 10000);
    for (char& c : values)
      if (c == '\n') c = '\r';
    for (std::size_t at = 0; written && at <= values.size();) {
      const std::size_t end = std::min(values.find('\r', at), values.size());
      const std::string item = LineItem(values.substr(at, end - at));
      if (!item.empty()) written = WriteListRecord(name, item);
      at = end + 1;
    }
    if (!written) {
      valid = false;
      return;
    }
    rule = kListPrefix + name;
  }
  mChoice->rule = rule.substr(0, 255);
  if (mChoice->offerReapply) mChoice->reapply = IsSet(kReapply);
  CForm::After();
}

bool ChooseFieldValidation(FieldValidationChoice& choice) {
  FieldValidationChoice edited = choice;
  if (!RunModalForm(new CCustomValidate, kFieldValidationForm, &edited, nullptr)) return false;
  choice = edited;
  return true;
}
