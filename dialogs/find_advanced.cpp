/*
 * Runs the find window in which the user types a search expression, and leaves the records found
 * in the caller's selection. Before keeps a copy of the selection and takes over any search base
 * left by the other find window; After runs the search, and a failed one clears valid and returns
 * early. In compose mode nothing is searched and the text is only remembered. Switching to the
 * simple window passes the text and the search base on, and Dispose frees whatever this window
 * still holds.
 */
#include "dialogs/find_advanced.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "controls/edit_text.h"
#include "foundation/app_flags.h"
#include "foundation/pstring.h"
#include "dialogs/file_list.h"
#include "dialogs/find_search_text.h"
#include "dialogs/find_window.h"
#include "platform/ui_port.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/record_evaluation.h"
#include "selection/search_expression.h"
#include "storage/schema.h"
#include "ui/framework/item_help.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"

namespace {

constexpr std::int32_t kDebugExpressionLength = 32000;
constexpr const char* kSequencePrefix = "transaction seq=";
constexpr std::int16_t kSequenceNumberField = 1, kParentSeqField = 4;

CXEditText* Expression(const CForm& form) { return dynamic_cast<CXEditText*>(form.GetPane(CFieldDialog::E_CALCULATION)); }

// The cast to unsigned char matters because tolower is undefined for negative values other than
// EOF, which a signed char above 127 would give.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::vector<std::string> SearchFieldNames(std::int16_t table) {
  std::vector<std::string> names;
  for (const FindFieldEntry& entry : FindableFields(table)) names.push_back(entry.name);
  return names;
}

CFindAdvanced::CFindAdvanced(CSelection& selection, CFileList* list, bool compose)
    : mSelection(selection), mList(list), mCompose(compose) {
  spec.kind = kAdvancedFind;
  spec.fields = SearchFieldNames(selection.TableNumber());
  spec.names = spec.fields;
  spec.text = LastSearchText().empty() ? "Type a search expression here" : LastSearchText();
}

bool CFindAdvanced::Before(void* parameter) {
  // This copy is what a failed or empty search puts back. Compose mode never changes the
  // selection, so it needs none.
  if (!mCompose) mBefore = static_cast<CSelection*>(mSelection.Clone());
  mHandedOver = TakeFindBase();
  // The limit is raised before the base class fills the field, and the full text is set again
  // afterwards.
  if (CXEditText* expression = Expression(*this); expression && IsDebugMode()) expression->maxLength = kDebugExpressionLength;
  const bool shown = CFieldDialog::Before(parameter);
  SetTextString(T_VIS, "Find Records where:");
  HideItem(T_EQ);
  ShowItem(B_SIMPLE);
  EnableItem(B_SIMPLE);
  ForceButtonName(B_OK, mCompose ? "OK" : "Find");
  if (window) CWindow::SetTitle(window, "Advanced Find");
  if (CXEditText* expression = Expression(*this)) {
    if (IsDebugMode()) SetTextString(E_CALCULATION, spec.text);  // beyond the usual 254 characters
    expression->SelectAll();
  }
  return shown;
}

void CFindAdvanced::ItemHit(std::int16_t item) {
  if (item != B_SIMPLE) return CFieldDialog::ItemHit(item);
  FindSwitchRequested() = true;
  LastSearchText() = GetTextString(E_CALCULATION, kMaxSearchText);
  HandOverFindBase(mHandedOver);  // the other window searches the same records
  // Ownership has passed on, so the pointer is cleared to keep Dispose from freeing a selection
  // the other window is about to use.
  mHandedOver = nullptr;
  CancelAndClose();
}

void CFindAdvanced::After() {
  FindFoundFlag() = false;
  const std::string text = GetTextString(E_CALCULATION, IsDebugMode() ? kDebugExpressionLength : kMaxSearchText);
  if (mCompose) {
    LastSearchText() = text;
  } else if (IsDebugMode() && !text.empty() && text[0] == '*') {
    FindSequenceNumbers(text);
  } else if (!RunSearch(text)) {
    valid = false;
    return;
  }
  FindFoundFlag() = true;
  CFieldDialog::After();
}

// Searches within the handed-over base if there is one, else the list's own records, else the
// whole table. False keeps the window open for another try. Cancel after an empty result returns
// true with the earlier records back in place, and the text is remembered only when records were
// found.
bool CFindAdvanced::RunSearch(const std::string& text) {
  const SavedFlagRestorer evaluating;
  if (mHandedOver) mSelection.UseSelection(mHandedOver, false);
  else if (mList) mList->Reselect(&mSelection);
  else mSelection.SelectAll();
  const bool withSubRecords = SearchCompanionTable(mSelection.TableNumber()) >= 0;
  if (!RunSearchExpression(text.c_str(), &mSelection, withSubRecords, false, nullptr, true)) {
    // The list keeps showing what it showed while the window stays open.
    if (mBefore) mSelection.UseSelection(mBefore, false);
    SelectItem(E_CALCULATION);
    if (CXEditText* expression = Expression(*this)) expression->SelectAll();
    if (!HeadlessFlag) ShowCoachTip("Error in search expression", 0);
    return false;
  }
  if (mSelection.Count() == 0) {
    const int answer = DoAlert("No records match the search request.", "", 1, nullptr, "Retry", "Cancel", nullptr, 0);
    if (mBefore) mSelection.UseSelection(mBefore, false);
    if (answer == 1) {
      SelectItem(E_CALCULATION);
      return false;
    }
    return true;
  }
  LastSearchText() = text.substr(0, kMaxSearchText);
  return true;
}

// Debug shortcut for text starting with '*': collects records by sequence number without
// evaluating an expression. "*Transaction Seq=12 or transaction seq=15" matches at positions 1 and
// 23; atol reads 12 and 15, stopping at the first non-digit, and each search adds to the cleared
// selection. Lowering keeps the length, so positions found in the lowered copy hold in the
// original. Tables other than transactions and details end with an empty selection.
void CFindAdvanced::FindSequenceNumbers(const std::string& text) {
  mSelection.Clear();
  const std::int16_t table = mSelection.TableNumber();
  if (table != kTransactionTable && table != kDetailTable) return;
  const std::int16_t field = table == kTransactionTable ? kSequenceNumberField : kParentSeqField;
  const std::string lower = Lower(text);
  for (std::size_t at = lower.find(kSequencePrefix); at != std::string::npos;
       at = lower.find(kSequencePrefix, at + 1)) {
    const std::int32_t sequence = static_cast<std::int32_t>(std::atol(text.c_str() + at + std::strlen(kSequencePrefix)));
    mSelection.Search(kSearchAdd, field, kRelationEqual, sequence);
  }
}

void CFindAdvanced::Dispose() {
  if (mBefore) mBefore->Dispose();
  if (mHandedOver) mHandedOver->Dispose();
  mBefore = mHandedOver = nullptr;
  // After a switch the shared base was set by ItemHit and must survive this window; on any other
  // close it is cleared so that a later find does not start from it.
  if (!FindSwitchRequested()) HandOverFindBase(nullptr);
  CFieldDialog::Dispose();
}

bool RunAdvancedFind(CSelection& selection, CFileList* list, bool compose) {
  auto* window = new CFindAdvanced(selection, list, compose);
  return RunModalForm(window, kCalculationForm, &window->spec, nullptr);
}
