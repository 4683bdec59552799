// The records behind the transaction window's code fields, and its keys: the button beside the
// name opens the name in the Name window, the one beside a stock journal's item or contra
// account opens that item or account, the one beside the payment method the payer's details. Ctrl+Down and View Related Record (F2) in one of those
// fields click its button (in the description it opens the whole text in the Detail
// Description window); a code that names no single record beeps. Ctrl+Tab in a header
// field, and Tab past the last one (Shift+Tab before the first), move into the lines; Alt+1
// to Alt+8 choose the type of a new transaction as the items of the type menu do.
#include "accounting/smart_distribute.h"
#include "controls/edit_text.h"
#include "dialogs/related_record.h"
#include "foundation/dialog_utils.h"
#include "foundation/pstring.h"
#include "dialogs/header_edit_list.h"
#include "documents/privileges.h"
#include "platform/window/window_system.h"
#include "records/data/tables/privilege_numbers.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "trnentry/description_window.h"
#include "trnentry/transaction_window.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/key_characters.h"
#include "ui/framework/machine_event.h"

namespace {

constexpr std::int16_t kTabChar = 9;
constexpr std::size_t kLongTextLimit = 255;  // a transaction's description
// The type menu's items 1-9 (Payment, Receipt, Purchase Invoice, Sales Invoice, Journal, a
// separator, Quote, Sales Order, Purchase Order) by their commands; Alt+6 skips the separator.
constexpr std::int32_t kTypeMenuCommands[] = {5900, 5901, 5902, 5903, 5904, 5925, 5926, 5928};

// Whether a modifier is held for the key: a synthesised event carries its own bits (8 Ctrl,
// 16 Alt), a real one takes the keyboard as of its handling.
bool Held(const CMachineEvent& event, int virtualKey, std::uint16_t bit) {
  if (event.synthesised) return (event.modifiers & bit) != 0;
  return gWindowSystem && gWindowSystem->GetKeyState(virtualKey) < 0;
}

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
      if (found) OpenRecordWindowOn(kNameTable, found);
      break;
    case kProdCode:
      found = TheOneWithCode(kProductTable, ProductFields::Code, code);
      if (found) OpenRecordWindowOn(kProductTable, found);
      break;
    case kWriteOffAccount:
      // The account part of the contra account ("1300" of "1300-RETL").
      code = code.substr(0, code.find('-'));
      found = TheOneWithCode(kAccountTable, AccountFields::Code, code);
      if (found) OpenRecordWindowOn(kAccountTable, found);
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
    case kPayMethod: return kPayMethodButton;
    default: return 0;
  }
}

void CTrnForm::DoKeyDown(std::int16_t character, const CMachineEvent& event) {
  // Alt with a digit comes as a system character.
  if (event.message == WM_SYSCHAR && character >= '1' && character <= '8') {
    if (mode == kNewRecord && !posted && !readOnly) DoCommand(kTypeMenuCommands[character - '1']);
    return;
  }
  const bool control = Held(event, VK_CONTROL, 8);
  if (control && character == kDownArrowChar) {
    const std::int16_t item = CurrentItemIndex();
    if (item == kDesc) {
      ViewRelatedRecord();
      return;
    }
    if (const std::int16_t button = DrillButtonOf(item)) {
      ClickItem(button, true);
      // The payment method keeps the focus after its details.
      if (item == kPayMethod) SelectItem(kPayMethod);
      return;
    }
    // Elsewhere, while invoices are paid, it distributes the amount over them.
    if (payingInvoices) {
      DistributeInvoicePayment(kDistributeSmart);
      return;
    }
  }
  if (control && character == kTabChar && grid && detailList && detailList->shown) {
    // A header field that refuses its text keeps the focus.
    if (const std::int16_t item = CurrentItemIndex(); item > 0 && item != kList && !ValidateField(item)) return;
    grid->NextCell();
    return;
  }
  CRForm::DoKeyDown(character, event);
}

bool CTrnForm::TabPastLast(std::int16_t level) {
  if (!grid || !detailList || !detailList->shown || grid->rowCount == 0) return CRForm::TabPastLast(level);
  grid->NextCell();
  return true;
}

bool CTrnForm::TabPastFirst(std::int16_t level) {
  if (!grid || !detailList || !detailList->shown || grid->rowCount == 0) return CRForm::TabPastFirst(level);
  grid->PreviousCell();
  return true;
}

bool CTrnForm::ViewRelatedRecord() {
  if (ShowAttachment()) return true;
  if (CurrentItemIndex() == kDesc) {
    EditDescriptionWhole();
    return true;
  }
  const std::int16_t button = DrillButtonOf(CurrentItemIndex());
  if (!button) return false;
  ClickItem(button, true);
  return true;
}

void CTrnForm::EditDescriptionWhole() {
  auto* field = dynamic_cast<CXEditText*>(GetPane(kDesc));
  std::int32_t start = 0, end = 0;
  if (field) field->GetSelection(start, end);
  if (CurrentItemIndex() != kDesc) SelectItem(kDesc);
  std::string text = GetTextString(kDesc, kLongTextLimit);
  // A read-only window shows the whole text and takes nothing back.
  if (!EditDescription(text, kLongTextLimit) || readOnly) return;
  modified = true;
  SetTextString(kDesc, text);
  if (CurrentItemIndex() != kDesc) SelectItem(kDesc);
  if (field) field->SetSelection(start, end);
}
