/*
 * Runs a modal window that sets one field to the value of a typed expression across a selection.
 * RunReplaceWindow builds a CReplace, collects its field and name lists and hands it a request
 * held on the stack. Before fills the popup from ReplaceableFields, and After turns the chosen
 * line back into a field and runs the replacement. The popup and the fields vector must stay in
 * step, line n being fields[n - 1]. A finished run is kept in LastReplace for the next window.
 */
#include "dialogs/replace_window.h"

#include <algorithm>
#include <cctype>

#include "controls/edit_text.h"
#include "controls/popup.h"
#include "foundation/builtin_strings.h"
#include "foundation/object.h"
#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "dialogs/file_list.h"
#include "dialogs/rec_list.h"
#include "platform/ui_port.h"
#include "records/record_services.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/builtins/replace_field.h"
#include "storage/schema.h"
#include "ui/framework/control.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"

namespace {

constexpr std::int16_t kDocumentValuesList = 146, kFormValuesList = 147;
constexpr const char* kPromptText = "Type replacement expression here";

std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Whether the window may offer the field: any after the header in the support debug mode,
// else one flagged replaceable and not only for scripts.
bool OfferedField(const FieldDescriptor& def, std::int16_t index) {
  if (index < kRecordHeaderFields) return false;
  if (SupportDebugMode()) return true;
  return (def.flags & (kFieldMutable | kFieldMutableIf)) != 0 && (def.flags & kFieldScriptOnly) == 0;
}

// Appends the names of a table's fields; hidden ones only when asked (or in debug mode).
void AppendFieldNames(std::vector<std::string>& names, std::int16_t table, bool hidden) {
  const TableDescriptor* descriptor = SchemaTable(table);
  if (!descriptor) return;
  for (std::int16_t f = 0; f < descriptor->fieldCount; ++f) {
    const FieldDescriptor& def = descriptor->fields[f];
    if (!hidden && (def.flags & kFieldHidden) && !SupportDebugMode()) continue;
    names.push_back(PStrToString(def.name));
  }
}

// Indexed strings count from 1, and empty entries are dropped so that no blank name joins the
// list.
void AppendListNames(std::vector<std::string>& names, std::int16_t list) {
  for (std::int16_t n = 1; n <= CountIndStrings(list); ++n) {
    const std::string name = GetIndCString(list, n);
    if (!name.empty()) names.push_back(name);
  }
}

}  // namespace

std::int16_t ReplaceCompanionTable(std::int16_t table) {
  if (table == kTransactionTable) return kDetailTable;
  if (table == kProductTable) return kBuildTable;
  return -1;
}

std::vector<ReplaceableField> ReplaceableFields(std::int16_t table) {
  std::vector<ReplaceableField> fields;
  // Each entry's number is flag + f: field 7 of the table itself gives 7, field 7 of the companion
  // gives kCompanionFieldFlag + 7, which is how After tells them apart.
  const auto add = [&](std::int16_t from, std::int32_t flag) {
    const TableDescriptor* descriptor = SchemaTable(from);
    if (!descriptor) return;
    for (std::int16_t f = 0; f < descriptor->fieldCount; ++f)
      if (OfferedField(descriptor->fields[f], f)) fields.push_back({PStrToString(descriptor->fields[f].name), flag + f});
  };
  add(table, 0);
  if (const std::int16_t companion = ReplaceCompanionTable(table); companion >= 0) add(companion, kCompanionFieldFlag);
  // Sorted once both tables are in, so their fields mingle by name. Fields whose lowered names are
  // equal keep their order, the table's own before the companion's.
  std::stable_sort(fields.begin(), fields.end(),
                   [](const ReplaceableField& a, const ReplaceableField& b) { return Lower(a.name) < Lower(b.name); });
  return fields;
}

// Scans the expression once, remembering which quote is open; only the same character closes it.
// The companion's hidden fields count as well, since they too need its records.
bool ReadsCompanionField(const std::string& expression, std::int16_t companion) {
  std::vector<std::string> names;
  AppendFieldNames(names, companion, true);
  for (std::string& name : names) name = Lower(name);
  char quote = 0;
  for (std::size_t i = 0; i < expression.size();) {
    const char c = expression[i];
    if (quote) {
      if (c == quote) quote = 0;
      ++i;
    } else if (c == '"' || c == '\'') {
      quote = c;
      ++i;
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      // Dots belong to the identifier, so a qualified name is compared whole. With a companion
      // field A.b, the text a.B + 1 matches, while A.bc does not.
      std::size_t end = i;
      while (end < expression.size() &&
             (std::isalnum(static_cast<unsigned char>(expression[end])) || expression[end] == '_' || expression[end] == '.'))
        ++end;
      if (std::find(names.begin(), names.end(), Lower(expression.substr(i, end - i))) != names.end()) return true;
      i = end;
    } else {
      ++i;
    }
  }
  return false;
}

// The fields of the table (hidden ones only when asked) and its companion's visible ones.
std::vector<std::string> MNameSpace::TableNames(bool hidden) const {
  std::vector<std::string> names;
  AppendFieldNames(names, mTable, hidden);
  if (const std::int16_t companion = ReplaceCompanionTable(mTable); companion >= 0)
    AppendFieldNames(names, companion, false);
  return names;
}

std::vector<std::string> MNameSpace::FieldList() const { return TableNames(false); }

std::vector<std::string> MNameSpace::NameList() const {
  // As the run names them: the record's hidden fields too.
  std::vector<std::string> names = TableNames(true);
  AppendListNames(names, kDocumentValuesList);
  AppendListNames(names, kFormValuesList);
  return names;
}

ReplaceMemory& LastReplace() {
  static ReplaceMemory memory;
  return memory;
}

bool CReplace::Before(void* parameter) {
  // The pointer was made a FieldDialogSpec* before it became void*, so it must return to that type
  // first and only then be cast down to ReplaceRequest.
  mRequest = static_cast<ReplaceRequest*>(static_cast<FieldDialogSpec*>(parameter));
  if (!mRequest || !mRequest->selection) return false;
  fields = ReplaceableFields(NameSpaceTable());
  auto* popup = dynamic_cast<CPopup*>(GetPane(M_FIELD));
  if (fields.empty() || !popup) return false;
  // The popup gets exactly one line per entry of fields, in the same order, because After finds
  // the field by line number alone.
  popup->DeleteAllItems();
  for (const ReplaceableField& field : fields) popup->AppendLiteralItem(field.name);
  const bool done = CFieldDialog::Before(parameter);

  HideItem(T_VIS);
  SetTextString(T_RESULT, "Set Field:");
  ShowItem(T_RESULT);
  SetTextString(T_EQ, "to");
  ShowItem(T_EQ);
  ShowItem(M_FIELD);
  if (auto* button = dynamic_cast<CControl*>(GetPane(B_OK))) button->SetTitle("Replace");
  if (window) CWindow::SetTitle(window, "Replace Field Value");

  const ReplaceMemory& last = LastReplace();
  const bool sameTable = last.table == NameSpaceTable() && last.item >= 1 && last.item <= popup->LineCount();
  SetPopupItem(M_FIELD, sameTable ? last.item : 1);
  SetTextString(E_CALCULATION, last.text.empty() ? kPromptText : last.text);
  SelectItem(E_CALCULATION);
  if (auto* calculation = dynamic_cast<CXEditText*>(GetPane(E_CALCULATION))) calculation->SelectAll();
  return done;
}

void CReplace::After() {
  const std::string expression = GetTextString(E_CALCULATION, 1024);
  const std::int16_t item = GetPopupItem(M_FIELD);
  // Popup items count from 1, so an item outside 1 to fields.size() has no field to replace and
  // the run is refused before indexing.
  if (item < 1 || item > std::int16_t(fields.size())) {
    valid = false;
    return;
  }
  const ReplaceableField& field = fields[std::size_t(item - 1)];
  const std::int16_t companion = ReplaceCompanionTable(NameSpaceTable());
  // Companion records are needed when the target field is theirs or when the expression reads one
  // of their fields. A Transaction field set from a Detail field therefore passes true.
  const bool withSubRecords =
      (field.field & kCompanionFieldFlag) != 0 || (companion >= 0 && ReadsCompanionField(expression, companion));
  changed = 0;
  result = ReplaceFieldInSelection(field.field, expression, *mRequest->selection, withSubRecords, false, &changed);
  if (result != kReplaceDone) {
    // Nothing or not everything was written: the user may mend the expression.
    valid = false;
    SelectItem(E_CALCULATION);
    if (auto* calculation = dynamic_cast<CXEditText*>(GetPane(E_CALCULATION))) calculation->SelectAll();
    return;
  }
  // Reached only when the run finished, so a failed attempt leaves the earlier memory as it was.
  LastReplace() = {expression, NameSpaceTable(), item};
  CFieldDialog::After();
}

bool RunReplaceWindow(CSelection& selection) {
  const std::int16_t table = selection.TableNumber();
  if (ReplaceableFields(table).empty()) {
    DoAlert("There are no replaceable fields in this file", "Please edit records individually", 0, nullptr,
            kDefaultButtons, nullptr, nullptr, 0);
    return false;
  }
  CReplace* form = new CReplace(table);
  // The form keeps a pointer to this local and to the selection in it, so both must outlive the
  // modal run.
  ReplaceRequest request;
  request.kind = kReplaceDialogKind;
  request.fields = form->FieldList();
  request.names = form->NameList();
  request.selection = &selection;
  return RunModalForm(form, kCalculationForm, static_cast<FieldDialogSpec*>(&request), nullptr);
}

bool ReplaceHighlightedRows(CFileList& list) {
  if (!list.frameOwner || list.frameOwner->list->selection.Count() == 0) return false;
  // The window works on a clone that Owned releases on either return, leaving the list's own
  // selection as it was.
  Owned<CSelection> highlighted(list.HighlightedClone());
  Str255 command;
  StringToPStr("Replace a field in selected records...", command);
  ParamText(command, nullptr, nullptr, nullptr);
  if (!RunReplaceWindow(*highlighted)) return false;
  list.frameOwner->list->Refresh();
  return true;
}
