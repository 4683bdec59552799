/*
 * Runs the modal window in which a user picks from a set of candidate records, with a second list
 * of departments when accounts are offered. RunChoiceList opens it on a ChoiceRequest; accepting
 * cuts the request's candidates down to the highlighted rows, while cancelling empties them. Setup
 * keeps a copy of the original candidates, from which the find commands start. A hit in either
 * list passes through ItemHit, which refills or records the department and ends in UpdateUse,
 * where the Use button is allowed or blocked. The chosen department travels outside the request,
 * in the state that CodeFields() returns.
 */
#include "dialogs/choice_list.h"

#include <algorithm>
#include <cstdlib>
#include <strings.h>

#include "foundation/dialog_utils.h"
#include "foundation/int_set.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "dialogs/choice_list_panes.h"
#include "dialogs/code_field_state.h"
#include "dialogs/find_window.h"
#include "dialogs/rec_list.h"
#include "dialogs/sort_window.h"
#include "dialogs/type_ahead.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/record.h"
#include "records/owned_record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "ui/framework/bartender.h"
#include "ui/framework/item_help.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"

namespace {

// A 16-bit field (flags, levels, kinds) as stored.
long long FieldNumber(CRecord& record, std::int16_t field) { return RawValue<std::int16_t>(record, field); }


// One state for the whole process: a department picked in a choice window stays here after the
// window closes, until it is overwritten or the process state is reset.
CodeFieldState gCodeFields;
const ProcessStateReset kReset([] { gCodeFields = {}; });

constexpr char kHeadingTip[] = "Selected account is Heading Only (non-posting)";

// Never below 1.0: a factor of 0.5 gives 1.0, and 1.5 stays 1.5.
double Scale() { return std::max(UIScaleFactor(), 1.0); }

// The caller gets a selection of its own, so changing the copy leaves the source as it was.
CSelection* CopyOf(CSelection& from) {
  CSelection* copy = NewSelection(from.TableNumber());
  copy->UnionWith(&from);
  return copy;
}

bool IsHeading(CRecord& record, std::int16_t flagsField) {
  return (static_cast<std::uint32_t>(FieldNumber(record, flagsField)) & kHeadingFlag) != 0;
}

// The first highlighted row of a record list, -1 none.
std::int32_t FirstHighlighted(const CRecList* frame) {
  return frame && frame->list ? frame->list->selection.First() : -1;
}

void Highlight(CRecList* frame, std::int32_t row) {
  // A row of -1, the "not found" result, lands here and leaves the present highlight alone.
  if (!frame || !frame->list || row < 0 || row >= frame->list->Rows()) return;
  frame->list->selection.SelectRow(row, false, true);
  frame->list->ScrollToRow(row);
  frame->list->Refresh();
}

}  // namespace

CodeFieldState& CodeFields() { return gCodeFields; }

// Works in two steps: the link records of the group give department codes, and each code is then
// searched for in the department table. An empty group leaves the selection empty.
void SelectGroupDepartments(CSelection& departments, const std::string& group) {
  departments.Clear();
  if (group.empty()) return;
  OwnedRecord links = NewRecordOnSelection(kLinkTable);
  Str255 key;
  // The first byte of a Str255 holds the length, so at most 255 characters fit.
  key[0] = static_cast<unsigned char>(std::min<std::size_t>(group.size(), 255));
  std::copy_n(group.data(), key[0], key + 1);
  links->Selection()->SearchField(kSearchNew, LinkFields::Group, kRelationEqual, key, nullptr);
  for (std::int32_t i = 0; i < links->Selection()->Count(); ++i) {
    if (!links->LoadAt(i)) continue;
    const std::string code = links->GetFieldString(LinkFields::Dept);
    // Links with an empty department code, or one that starts with "~", add nothing to the offer.
    if (code.empty() || code[0] == '~') continue;
    Str255 value;
    value[0] = static_cast<unsigned char>(std::min<std::size_t>(code.size(), 255));
    std::copy_n(code.data(), value[0], value + 1);
    // kSearchAdd gathers the departments over the loop; a new search each time would keep only the
    // last one.
    departments.SearchField(kSearchAdd, DepartmentFields::Code, kRelationEqual, value, nullptr);
  }
}

CEscapeList::CEscapeList(ChoiceRequest& request, bool accountForm) : mRequest(request), mAccountForm(accountForm) {}

CRecordList* CEscapeList::MakeList() { return mRequest.record ? NewChoicePane(mRequest.record->TableNumber()) : nullptr; }

CPane* CEscapeList::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  // The department list exists only on the account form; other items go to the base class.
  if (item != kChoiceList && !(mAccountForm && item == kChoiceDepartments)) return CForm::InstallListPane(spec, item);
  auto* frame = new CRecList;
  frame->screenScale = Scale();
  if (item == kChoiceList) {
    // The pane is made beforehand and the lambda hands out that same pointer, so it can serve one
    // Install only. Without a special pane makeList stays as it was.
    if (CRecordList* made = MakeList()) frame->makeList = [made] { return made; };
    frame->Install(this, window, mAccountForm ? std::int16_t(990) : mRequest.columnSet, mRequest.record, spec.bounds,
                   item);
    frameOwner = frame;
  } else {
    mDepartment = NewRecordForTable(kDepartmentTable);
    mDepartment->AttachSelection(NewSelection(kDepartmentTable));
    // The record owns its selection, so disposing of mDepartment is all the cleaning up that the
    // two need here.
    mDepartment->ownsSelection = 1;
    if (CRecordList* made = NewChoicePane(kDepartmentTable)) frame->makeList = [made] { return made; };
    frame->Install(this, window, kDepartmentChoiceColumns, mDepartment, spec.bounds, item);
    departments = frame;
  }
  if (mRequest.singleSelection) frame->list->selection.flags |= kListSingle;
  return frame;
}

void CEscapeList::Setup(void*) {
  // InstallListPane sets frameOwner, so null means that the form had no kChoiceList item and there
  // is nothing to choose from.
  if (!frameOwner) {
    LogMessage("[FAIL]  bad item # (CEscapeList::Setup, 0)");
    abortOpening = true;
    return;
  }
  if (!mRequest.mayCreate) HideItem(kChoiceNew);
  frameOwner->list->BecomeTarget();
  savedTarget = frameOwner->list;
  // Settled once, at opening. A department picked later in this window fills departmentChoice but
  // does not lift the requirement.
  mDepartmentRequired = mRequest.candidates && mRequest.candidates->TableNumber() == kAccountTable &&
                        CodeFields().departmentChoice.empty();
  // After and the find commands change the candidates themselves, so the full offer is kept apart.
  mClone = mRequest.candidates ? CopyOf(*mRequest.candidates) : nullptr;
  UpdateUse();
}

bool CEscapeList::Before(void* parameter) {
  if (!mRequest.typedText.empty() && frameOwner) {
    std::string accountPart = mRequest.typedText;
    const std::size_t dash = accountPart.find('-');
    // On the account form "1000-NA" is split into account "1000" and department "NA"; on other
    // forms a dash is part of the text.
    if (mAccountForm && dash != std::string::npos) accountPart.resize(dash);
    const std::int32_t row = FindTypeAheadRow(
        frameOwner->list->Rows(), [this](std::int32_t r) { return frameOwner->list->GetText(r, 0); }, accountPart + "@");
    Highlight(frameOwner, row);
    if (mAccountForm) {
      // Highlight alone does not fill the departments. This call does, and it must come before
      // their rows are counted and searched below.
      ItemHit(kChoiceList);
      // The department is looked up only when the highlighted account equals the typed one,
      // ignoring case. If "100-NA" lands on account "1000", the department part is not used.
      if (dash != std::string::npos && dash + 1 < mRequest.typedText.size() && departments &&
          departments->list->Rows() > 0 && row >= 0 &&
          strcasecmp(frameOwner->list->GetText(row, 0).c_str(), accountPart.c_str()) == 0) {
        departments->list->BecomeTarget();
        const std::string rest = mRequest.typedText.substr(dash + 1);
        // HighlightRow also runs ItemHit, which stores the department in departmentChoice. With no
        // match it highlights nothing, and the choice becomes whatever is highlighted, or empty.
        HighlightRow(kChoiceDepartments, FindTypeAheadRow(
                                             departments->list->Rows(),
                                             [this](std::int32_t r) { return departments->list->GetText(r, 0); },
                                             rest + "@"));
      }
    }
  } else if (mAccountForm) {
    // With nothing typed, the department list must still be brought into line with the account
    // list.
    ItemHit(kChoiceList);
  }
  UpdateUse();
  return CForm::Before(parameter);
}

void CEscapeList::After() {
  if (mRequest.candidates && frameOwner) {
    // List rows serve as positions in the candidates, so the two must be in the same order. All
    // positions are gathered first and applied in one call: with rows 1 and 3 of five highlighted,
    // two records remain.
    CSet positions;
    for (std::int32_t row = 0; row < frameOwner->list->Rows(); ++row)
      if (frameOwner->list->selection.IsSelected(row)) positions.Select(row);
    mRequest.candidates->KeepPositions(positions);
  }
  CForm::After();
}

void CEscapeList::Cancel() {
  // An empty selection tells the caller that nothing was chosen.
  if (mRequest.candidates) mRequest.candidates->Clear();
  CForm::Cancel();
}

std::int32_t CEscapeList::HighlightedRow() const { return FirstHighlighted(frameOwner); }

std::int32_t CEscapeList::HighlightedCount() const {
  return frameOwner && frameOwner->list ? frameOwner->list->selection.Count() : 0;
}

std::int32_t CEscapeList::RowCount() const { return frameOwner && frameOwner->list ? frameOwner->list->Rows() : 0; }

std::string CEscapeList::RowText(std::int32_t row, std::int16_t column) const {
  return frameOwner && frameOwner->list ? frameOwner->list->GetText(row, column) : std::string();
}

void CEscapeList::HighlightRow(std::int16_t item, std::int32_t row) {
  Highlight(item == kChoiceDepartments ? departments : frameOwner, row);
  ItemHit(item);
}

// Loads the row into the request's record, so whatever that record held before is replaced. When
// the row cannot be loaded, group is left untouched; callers pass in an empty string.
bool CEscapeList::AccountIsHeading(std::int32_t row, std::string* group) {
  if (row < 0 || !mRequest.record || !mRequest.record->LoadAt(row)) return false;
  if (group) *group = mRequest.record->GetFieldString(AccountFields::Group);
  return IsHeading(*mRequest.record, AccountFields::Flags);
}

void CEscapeList::FillDepartments() {
  if (!departments) return;
  CSelection* selection = mDepartment->Selection();
  selection->Clear();
  std::string group;
  const std::int32_t row = HighlightedRow();
  // Called only for the group; the heading result does not matter here.
  AccountIsHeading(row, &group);
  // A departmentChoice of one space keeps the department list empty, which differs from an empty
  // string, meaning that none is chosen yet.
  if (row >= 0 && CodeFields().departmentChoice != " ") SelectGroupDepartments(*selection, group);
  departments->list->ReloadRows();
  departments->list->Refresh();
}

void CEscapeList::ItemHit(std::int16_t item) {
  if (item == kChoiceNew) {
    // The command may close the window, so nothing more is done with it here.
    DoCommand(kNewRecordCommand);
    return;
  }
  if (mAccountForm && item == kChoiceList) FillDepartments();
  if (mAccountForm && item == kChoiceDepartments && departments) {
    const std::int32_t row = FirstHighlighted(departments);
    CodeFields().departmentChoice = row >= 0 ? departments->list->GetText(row, 0) : std::string();
  }
  if (item != kChoiceList && item != kChoiceDepartments) CForm::ItemHit(item);
  UpdateUse();
}

// Decides whether Use can be pressed, and sets tip when a heading is the reason it cannot.
void CEscapeList::UpdateUse() {
  tip.clear();
  // One highlighted row will do in both modes; two rows will do only when singleSelection is off.
  bool use = HighlightedCount() == 1 || (!mRequest.singleSelection && HighlightedCount() > 0);
  if (use && mRequest.candidates && mRequest.candidates->TableNumber() == kAccountTable) {
    std::string group;
    if (AccountIsHeading(HighlightedRow(), &group)) {
      use = false;
      tip = kHeadingTip;
    } else if (mAccountForm && departments) {
      const std::int32_t dept = FirstHighlighted(departments);
      if (dept >= 0 && mDepartment->LoadAt(dept) && IsHeading(*mDepartment, DepartmentFields::Flags)) {
        use = false;
        tip = kHeadingTip;
      } else if (!group.empty() && mDepartmentRequired && dept < 0) {
        use = false;
      }
    }
  }
  if (GetPane(kChoiceUse)) use ? EnableItem(kChoiceUse) : DisableItem(kChoiceUse);
  if (!tip.empty()) ShowCoachTip(tip, 0);
}

void CEscapeList::AdjustControls() {
  valid = HighlightedCount() > 0;
  // UpdateUse must run before tip is read, since it clears and rebuilds it.
  UpdateUse();
  if (!tip.empty()) valid = false;
}

void CEscapeList::FindAll() {
  if (!mClone || !mRequest.candidates || !frameOwner) return;
  // A copy is handed over so that mClone stays whole for the next Find All or Find.
  mRequest.candidates->UseSelection(CopyOf(*mClone), true);
  ShowCandidates();
}

// Callers must have checked frameOwner. The rows are reloaded before the resort, as the candidates
// have just been replaced or narrowed.
void CEscapeList::ShowCandidates() {
  frameOwner->list->ReloadRows();
  frameOwner->list->ScrollTo(0);
  frameOwner->UpdateStatus();
  frameOwner->DoCommand(kResortCommand);
  frameOwner->list->Refresh();
  UpdateUse();
}

void CEscapeList::FindAmongCandidates() {
  if (!mClone || !mRequest.candidates || !frameOwner) return;
  // Only the candidates offered are searched, never the whole table.
  HandOverFindBase(CopyOf(*mClone));
  if (RunFindDialog(*mRequest.candidates, nullptr)) ShowCandidates();
}

void CEscapeList::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  switch (command) {
    case kNewRecordCommand:
      if (!mRequest.mayCreate) return;
      // Set before closing, because the window ends as cancelled and this flag is how
      // RunChoiceList's caller can tell New from a plain Cancel.
      mRequest.newChosen = true;
      CancelAndClose();
      return;
    case kModifyRecordsCommand:
      // Acts as a shortcut for Use only when a single candidate is left, so there is no doubt
      // about which record is meant.
      if (mRequest.candidates && mRequest.candidates->Count() == 1) {
        Highlight(frameOwner, 0);
        ClickItem(kChoiceUse, false);
      }
      return;
    case kFindAllCommand:
      FindAll();
      return;
    case kFindCommand:
    case kAdvancedFindCommand:
      return FindAmongCandidates();
    case kSortCommand:
      if (mRequest.candidates && frameOwner && RunSortWindow(*mRequest.candidates)) {
        frameOwner->list->ReloadRows();
        frameOwner->list->Refresh();
      }
      return;
    default:
      CForm::DoCommand(command, a, b);
  }
}

void CEscapeList::UpdateMenus() {
  CForm::UpdateMenus();
  for (const std::int32_t command : {kFindCommand, kAdvancedFindCommand, kFindAllCommand, kSortCommand})
    EnableMenuCommand(command);
  if (mRequest.mayCreate && !readOnly) EnableMenuCommand(kNewRecordCommand);
}

void CEscapeList::Dispose() {
  // Only what this window made is disposed of; the request's record and candidates belong to the
  // caller. The pointers are cleared so that a second call does nothing to them.
  if (mClone) mClone->Dispose();
  mClone = nullptr;
  if (mDepartment) mDepartment->Dispose();
  mDepartment = nullptr;
  CForm::Dispose();
}

bool RunChoiceList(ChoiceRequest& request, std::int16_t form) {
  request.newChosen = false;
  // At the nesting limit the request ends like a cancelled one: false is returned and the
  // candidates are empty.
  if (ModalDepth() >= kMaxModalLevels) {
    LogMessage("[ERROR] maximum modal windows reached. cancelling");
    SysBeep();
    if (request.candidates) request.candidates->Clear();
    return false;
  }
  const bool accepted = RunChoiceForm(new CEscapeList(request, form == kAccountChoicesForm), form, request);
  if (!accepted && request.candidates && !request.newChosen) request.candidates->Clear();
  return accepted;
}

bool RunChoiceForm(CEscapeList* list, std::int16_t form, ChoiceRequest& request) {
  return RunModalFormInCall(list, form, &request, nullptr);
}

namespace {

constexpr std::int16_t kListChoiceColumns = 1997;
constexpr std::int16_t kListNameField = 4, kListItemField = 5;

void SearchListsText(CSelection& selection, std::int16_t conjunction, std::int16_t field, const std::string& text) {
  Str255 value;
  // Text beyond 255 characters is dropped before the search, as a Str255 cannot hold more.
  StringToPStr(text.substr(0, 255), value);
  selection.SearchField(conjunction, field, kRelationEqual, value, nullptr);
}

}  // namespace

// Returns true only when exactly one item was accepted and could be read; otherwise chosen keeps
// its old value.
bool ChooseValidationListItem(const std::string& list, const std::vector<std::string>& items, const std::string& typed,
                              std::string& chosen) {
  OwnedRecord record = NewRecordOnSelection(kListsTable);
  CSelection& candidates = *record->Selection();
  SearchListsText(candidates, kSearchNew, kListNameField, list);
  // Only the items offered stay: the others of the list are searched away one by one.
  std::vector<std::string> others;
  Str255 text;
  for (std::int32_t i = 0; i < candidates.Count(); ++i) {
    if (!record->LoadAt(i)) continue;
    record->GetFieldText(kListItemField, text);
    const std::string item = PStrToString(text);
    if (std::find(items.begin(), items.end(), item) == items.end()) others.push_back(item);
  }
  // The unwanted items are removed after the loop, because removing them inside it would shift the
  // positions that LoadAt uses. With A, B and C in the list and A and C offered, only B is
  // searched away.
  for (const std::string& item : others) SearchListsText(candidates, kSearchRemove, kListItemField, item);
  // With nothing to offer, no window is opened.
  if (candidates.Count() == 0) return false;
  ChoiceRequest request;
  // Candidates and record share one selection, so a row in the list is also a position in the
  // candidates, as After requires.
  request.candidates = &candidates;
  request.record = record.get();
  request.columnSet = kListChoiceColumns;
  request.typedText = typed;
  // After has cut the candidates to the highlighted rows, so the one chosen is at position 0;
  // accepting several counts as no choice.
  if (!RunChoiceList(request, kChoicesForm) || candidates.Count() != 1 || !record->LoadAt(0)) return false;
  record->GetFieldText(kListItemField, text);
  chosen = PStrToString(text);
  return true;
}
