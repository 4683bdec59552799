// The records behind the transaction window's code fields: the button beside the name opens
// the name in the Name window, the one beside a stock journal's item or contra account opens
// that item or account. Ctrl+Down and View Related Record (F2) in one of those fields click
// its button; a code that names no single record beeps.
#include "foundation/dialog_utils.h"
#include "foundation/pstring.h"
#include "documents/privileges.h"
#include "platform/window/window_system.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "recwin/account_window.h"
#include "recwin/item_window.h"
#include "recwin/name_window.h"
#include "trnentry/transaction_window.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/machine_event.h"

namespace {

constexpr std::int16_t kDownChar = 31;
constexpr std::int16_t kViewNamesPrivilege = 101;

// The records of the table whose code is the text: a selection when exactly one has it,
// else null.
CSelection* TheOneWithCode(std::int16_t table, std::int16_t field, const std::string& code) {
  if (code.empty()) return nullptr;
  CSelection* found = NewSelection(table);
  Str255 key = {0};
  StringToPStr(code, key);
  found->Search(kSearchNew, field, kRelationEqual, std::intptr_t(key));
  if (found->Count() != 1) {
    found->Dispose();
    return nullptr;
  }
  found->GoToFirst();
  return found;
}

}  // namespace

void CTrnForm::OpenRecordOfField(std::int16_t item) {
  if (item == kName && !CheckPrivilege(kViewNamesPrivilege, false)) return;
  if (!grid->CommitCell()) return;
  std::string code = GetTextString(item);
  CSelection* found = nullptr;
  switch (item) {
    case kName:
      found = TheOneWithCode(kNameTable, NameFields::Code, code);
      if (found) OpenNameWindow(found);
      break;
    case kProdCode:
      found = TheOneWithCode(kProductTable, ProductFields::Code, code);
      if (found) OpenItemWindow(found);
      break;
    case kWriteOffAccount:
      // The account part of the contra account ("1300" of "1300-RETL").
      code = code.substr(0, code.find('-'));
      found = TheOneWithCode(kAccountTable, AccountFields::Code, code);
      if (found) OpenAccountWindow(found);
      break;
    default:
      return;
  }
  if (!found) SysBeep();
}

std::int16_t CTrnForm::DrillButtonOf(std::int16_t item) {
  switch (item) {
    case kName: return kNameInfo;
    case kProdCode: return kProductButton;
    case kWriteOffAccount: return kWriteOffButton;
    default: return 0;
  }
}

void CTrnForm::DoKeyDown(std::int16_t character, const CMachineEvent& event) {
  const bool control = gWindowSystem && gWindowSystem->GetAsyncKeyState(VK_CONTROL) < 0;
  if (control && character == kDownChar) {
    if (const std::int16_t button = DrillButtonOf(CurrentItemIndex())) {
      ClickItem(button, true);
      return;
    }
  }
  CRForm::DoKeyDown(character, event);
}

bool CTrnForm::ViewRelatedRecord() {
  const std::int16_t button = DrillButtonOf(CurrentItemIndex());
  if (!button) return false;
  ClickItem(button, true);
  return true;
}
