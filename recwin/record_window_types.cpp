/*
 * Fills the window factory and the list window table at start-up, so that other code can open
 * record and list windows by number or table without knowing their classes. Nothing is opened
 * here: what is stored are small functions that make a new object when called.
 */
#include "recwin/record_window_types.h"

#include "records/schema_tables.h"
#include "recwin/account_merge_window.h"
#include "recwin/account_window.h"
#include "dialogs/chart_code_window.h"
#include "recwin/currency_window.h"
#include "recwin/custom_record_window.h"
#include "recwin/department_group_list.h"
#include "recwin/department_group_window.h"
#include "recwin/department_window.h"
#include "recwin/generic_record_window.h"
#include "recwin/item_window.h"
#include "recwin/job_entry_window.h"
#include "recwin/job_lists.h"
#include "recwin/job_window.h"
#include "recwin/message_text_window.h"
#include "recwin/name_merge_window.h"
#include "recwin/name_window.h"
#include "recwin/off_ledger_window.h"
#include "recwin/recur_setup_window.h"
#include "recwin/tax_code_window.h"
#include "dialogs/validation_list_window.h"
#include "ui/framework/window_factory.h"

void InstallRecordWindowTypes() {
  // The number is the key by which a window is later asked for, so it must agree with the one its
  // callers use. The functions capture nothing and can be called long after this one has returned.
  RegisterWindowType(0, []() -> CBureaucrat* { return new CAccountForm; });
  RegisterWindowType(2, []() -> CBureaucrat* { return new CRecurSetup; });
  RegisterWindowType(5, []() -> CBureaucrat* { return new CDeptForm; });
  RegisterWindowType(kDepartmentGroupWindowKind, []() -> CBureaucrat* { return new CSetForm; });
  RegisterWindowType(7, []() -> CBureaucrat* { return new CCatForm; });
  RegisterWindowType(8, []() -> CBureaucrat* { return new CClassForm; });
  RegisterWindowType(9, []() -> CBureaucrat* { return new CProdForm; });
  RegisterWindowType(4, []() -> CBureaucrat* { return new CNameForm; });
  RegisterWindowType(10, []() -> CBureaucrat* { return new CJobForm; });
  RegisterWindowType(24, []() -> CBureaucrat* { return new CJobEntryForm; });
  RegisterWindowType(35, []() -> CBureaucrat* { return new CCurrencyForm; });
  RegisterWindowType(36, []() -> CBureaucrat* { return new COffLedgerForm; });
  RegisterWindowType(40, []() -> CBureaucrat* { return new CListForm; });
  // These windows are registered by functions of their own, not by a number given here.
  RegisterTaxCodeWindow();
  RegisterGenericRecordWindow();
  RegisterCustomRecordWindow();
  RegisterMessageTextWindows();
  SetListWindowMaker(kGeneralTable, MakeGeneralListWindow);
  // List makers are keyed by table and pass the kind they are called with on to the new list.
  SetListWindowMaker(kJobTable, [](const ListWindowKind& kind) -> CTabbedFileList* { return new CJobList(kind); });
  SetListWindowMaker(kJobSheetTable, [](const ListWindowKind& kind) -> CTabbedFileList* { return new CJobEntryList(kind); });
  SetListWindowMaker(kListsTable, [](const ListWindowKind& kind) -> CTabbedFileList* { return new CListList(kind); });
}
