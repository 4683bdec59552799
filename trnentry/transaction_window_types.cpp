/*
 * Registers the factory that makes transaction windows, along with the hooks their lines rely on,
 * and opens a window on a new transaction of a given type. Menu-style command numbers are turned
 * into those types by a separate lookup.
 */
#include "trnentry/transaction_window_types.h"

#include "accounting/detail_item_checks.h"
#include "accounting/detail_lines.h"
#include "dialogs/code_field_check.h"
#include "dialogs/record_window_request.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "trnentry/transaction_window.h"
#include "trnentry/transaction_kinds.h"
#include "trnentry/transaction_window_order_lines.h"
#include "ui/framework/window_factory.h"

void InstallTransactionWindowType() {
  RegisterWindowType(kTransactionWindowKind, []() -> CBureaucrat* { return new CTrnForm; });
  // An item line on an account split by department takes the department the user picks.
  SetDepartmentChooser([](const std::string&, std::string& department) {
    // Overwrites whatever the caller passed, so the string can still hold "@" when the answer is
    // false; only a passed check that leaves another, non-empty code counts as a choice.
    department = "@";
    return CheckDepartmentCode("", department, 0) && !department.empty() && department != "@";
  });
  // Scripts split and merge the lines of an open transaction window.
  InstallTransactionWindowOrderLines();
}

CTrnForm* OpenNewTransactionWindow(std::uint16_t type) {
  auto* window = new CTrnForm;
  RecordWindowRequest request;
  request.selection = NewSelection(kTransactionTable);
  request.newRecord = true;
  request.newType = TypeLetters(type);
  const bool opened = window->InitForm(kTransactionForm, &request, nullptr);
  // Tested again because InitForm had the request by pointer; whatever selection remains is
  // disposed of whether or not the window opened.
  if (request.selection) request.selection->Dispose();
  return opened ? window : nullptr;
}

std::uint16_t TypeOfTypeCommand(std::int32_t command) {
  switch (command) {
    case 5900: return kTransCP;
    case 5901: return kTransCR;
    case 5902: return kTransCI;
    case 5903: return kTransDI;
    case 5904: return kTransJN;
    case 5925: return kTransQU;
    case 5926: return kTransSO;
    case 5928: return kTransPO;
    // The numbers have gaps: 5927, for one, gives 0, so callers must treat 0 as no type.
    default: return 0;
  }
}
