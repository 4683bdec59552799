/*
 * Keeps the Link records that tie a department to a group, and runs the windows in which codes are
 * picked for them. NotYetLinked can narrow a list of codes before a chooser runs; both choosers go
 * through Choose, which turns codes into a selection and the picked rows back into codes.
 * CLinkRows holds one record whose selection feeds a list pane: Install makes both, Show refills
 * the selection, and the row questions then refer to that selection's order. Release ends the
 * arrangement by giving the record away.
 */
#include "recwin/group_membership.h"

#include <algorithm>

#include "accounting/ledger_posting_records.h"
#include "documents/document_session.h"
#include "foundation/int_set.h"
#include "foundation/param_text.h"
#include "dialogs/choice_list.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_list.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "foundation/pstring.h"
#include "foundation/types.h"
#include "platform/ui_port.h"
#include "records/log_record.h"

std::vector<std::string> NotYetLinked(const std::vector<std::string>& candidates, const std::vector<std::string>& linked) {
  std::vector<std::string> offered;
  // Keeps the candidates' order and any duplicates among them: candidates A, B, C with B linked
  // give A, C.
  for (const std::string& code : candidates)
    if (std::find(linked.begin(), linked.end(), code) == linked.end()) offered.push_back(code);
  return offered;
}

void WriteGroupLink(const std::string& department, const std::string& group) {
  OwnedRecord link = NewRecordOnSelection(kLinkTable);
  link->Clear();
  link->SetTextFromString(LinkFields::Dept, department, 6);
  link->SetTextFromString(LinkFields::Group, group, 6);
  link->Write();
  LogGroupChange("ATST", department, group);
}

void DeleteGroupLinks(const std::string& group) {
  OwnedRecord link = NewRecordOnSelection(kLinkTable);
  // An empty group stops before the search, so no search for a blank code can lead to a deletion.
  if (group.empty() || posting_records::SelectText(*link, LinkFields::Group, group) == 0) return;
  CSelection* links = link->Selection();
  // Goes from the last row to the first, because a deletion shifts the rows after it: three links
  // are visited as 2, 1, 0. DeleteRecord takes no row, so LoadAt has to make the row current
  // first.
  for (std::int32_t i = links->Count() - 1; i >= 0; --i)
    if (link->LoadAt(i)) links->DeleteRecord();
}

namespace {

// The column sets of the choosers: groups by code and description; departments to add; the
// department that takes balances.
constexpr std::int16_t kGroupChoiceColumns = 996, kAddDepartmentColumns = 989, kTransferColumns = 988;

std::vector<std::string> Choose(std::int16_t form, std::int16_t table, std::int16_t field, const std::string& prefix,
                                const std::vector<std::string>& codes, std::int16_t columnSet, bool several,
                                const std::string& param) {
  std::vector<std::string> chosen;
  // With no codes no window opens, and the caller gets the same empty list as after a cancel.
  if (codes.empty()) return chosen;
  OwnedRecord record = NewRecordOnSelection(table);
  CSelection* rows = record->Selection();
  rows->Clear();
  for (const std::string& code : codes) {
    Str255 key;
    // The stored key carries the prefix and the caller's codes do not: group "A1" with prefix "S"
    // is searched as "SA1".
    StringToPStr(prefix + code, key);
    // Each search adds its matches to the selection, which is why it is cleared before the loop.
    rows->SearchField(kSearchAdd, field, kRelationEqual, key, nullptr);
  }
  rows->SortByField(1, field, kDirectionAscending);
  rows->GoToFirst();
  Str255 p0;
  StringToPStr(param, p0);
  ParamText(p0, nullptr, nullptr, nullptr);  // the text's ^0
  ChoiceRequest request;
  request.candidates = rows;
  request.record = record.get();
  request.columnSet = columnSet;
  request.singleSelection = !several;
  request.kind = kNoToolbarKind;
  if (!RunChoiceList(request, form)) return chosen;
  // Takes every row left in the selection, so it relies on RunChoiceList leaving the user's pick
  // there. The prefix is cut off again: "SA1" is returned as "A1".
  for (std::int32_t i = 0; i < rows->Count(); ++i)
    if (record->LoadAt(i)) chosen.push_back(record->GetFieldString(field).substr(prefix.size()));
  return chosen;
}

}  // namespace

std::vector<std::string> ChooseGroups(std::int16_t form, const std::vector<std::string>& groups,
                                      const std::string& param) {
  return Choose(form, kGeneralTable, GeneralFields::Code, "S", groups, kGroupChoiceColumns, true, param);
}

std::vector<std::string> ChooseDepartments(std::int16_t form, const std::vector<std::string>& departments,
                                           const std::string& param) {
  // The form decides both the column set and whether several rows may be picked.
  const bool several = form == kAddToGroupForm;
  return Choose(form, kDepartmentTable, DepartmentFields::Code, "", departments,
                several ? kAddDepartmentColumns : kTransferColumns, several, param);
}

void LogGroupChange(const char (&kind)[5], const std::string& one, const std::string& two, const std::string& three) {
  if (!gLog) return;
  Str255 a, b, c;
  StringToPStr(one, a);
  StringToPStr(two, b);
  StringToPStr(three, c);
  // An empty third text goes to the log as null rather than as an empty string.
  gLog->AddEntry(MakeFourCharCode(kind), a, b, three.empty() ? nullptr : c);
}

namespace {

// The Link table's columns: the department and the group.
constexpr std::int16_t kLinkColumns = 992;

}  // namespace

CRecList* CLinkRows::Install(CForm* form, CView* window, const Rect& bounds, std::int16_t item) {
  // The record is made before the pane, which is handed a plain pointer to it.
  mLinks = NewRecordOnSelection(kLinkTable);
  mPane = new CRecList;
  mPane->Install(form, window, kLinkColumns, mLinks.get(), bounds, item);
  return mPane;
}

void CLinkRows::Show(std::int16_t field, const std::string& code) {
  if (!mLinks || !mPane || !mPane->list) return;
  // An empty code or a search without matches clears the selection, so the links of the code shown
  // before do not stay in the list.
  if (code.empty() || posting_records::SelectText(*mLinks, field, code) == 0) mLinks->Selection()->Clear();
  mPane->list->ReloadRows();
  mPane->list->ScrollTo(0);
}

std::vector<std::string> CLinkRows::Texts(std::int16_t field) {
  std::vector<std::string> texts;
  if (!mLinks) return texts;
  for (std::int32_t i = 0; i < mLinks->Selection()->Count(); ++i)
    if (mLinks->LoadAt(i)) texts.push_back(posting_records::ShortText(*mLinks, field));
  return texts;
}

bool CLinkRows::AnyHighlighted() const { return mPane && mPane->list && mPane->list->selection.Count() > 0; }

bool CLinkRows::IsHighlighted(std::int32_t row) const {
  return AnyHighlighted() && mPane->list->selection.Set().Test(row);
}

OwnedRecord CLinkRows::Release() {
  // With mPane null, Show returns at once and the highlight questions answer false.
  mPane = nullptr;
  return std::move(mLinks);
}
