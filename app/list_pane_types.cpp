/*
 * Fills the window factory's table so that a type number yields a new list pane of the right
 * class. Each registration pairs a number with one instantiation of the same small template, so no
 * pane exists until the factory is asked for its number. The registrations have to run before the
 * first window that holds one of these panes is built.
 */
#include "app/list_pane_types.h"

#include "banking/bank_reconciliation_window.h"
#include "dialogs/prev_overpayment_window.h"
#include "enquiry/windows/movements_list.h"
#include "enquiry/windows/payments_history_list.h"
#include "enquiry/windows/sales_movements_list.h"
#include "lists/asset_list.h"
#include "dialogs/choice_list_panes.h"
#include "lists/item_list_pane.h"
#include "lists/message_list_pane.h"
#include "lists/name_list_pane.h"
#include "dialogs/record_list.h"
#include "dialogs/record_window_request.h"
#include "lists/transaction_list_pane.h"
#include "recwin/inventory_list_pane.h"
#include "recwin/item_window.h"
#include "recwin/job_lists.h"
#include "scriptwin/debugger_list_pane.h"
#include "recwin/tax_rates_window.h"
#include "ui/framework/window_factory.h"

namespace {

// The pane is default-constructed, so placing and filling it is left to whoever asked the factory
// for it. No pointer is kept here: the caller receives the only one. A class that lacks a default
// constructor or does not derive from CBureaucrat fails to compile.
template <class Pane>
CBureaucrat* Make() {
  return new Pane;
}

}  // namespace

// A further pane class needs its header above and one line here, which also instantiates Make for
// it.
void InstallListPaneTypes() {
  RegisterWindowType(12, Make<CMovementsList>);
  RegisterWindowType(13, Make<CHistoryList>);
  RegisterWindowType(14, Make<CRecordList>);
  RegisterWindowType(16, Make<CProdListPane>);
  RegisterWindowType(17, Make<CMessageListPane>);
  RegisterWindowType(kTransactionListPaneType, Make<CTransListPane>);
  RegisterWindowType(21, Make<CSalesMovementsList>);
  RegisterWindowType(22, Make<CNameListPane>);
  RegisterWindowType(23, Make<CJobEntryListPane>);
  RegisterWindowType(32, Make<CTaxRecList>);
  RegisterWindowType(33, Make<CReconListPane5>);
  RegisterWindowType(34, Make<CStatementFacsimile>);
  RegisterWindowType(kAccountChoicePaneType, Make<CAccEscPane>);
  RegisterWindowType(kJobListPaneType, Make<CJobListPane>);
  RegisterWindowType(kFocusRecordListType, Make<CFocusRecordList>);
  RegisterWindowType(kChooseOPPaneType, Make<CChooseOPPane>);
  RegisterWindowType(kDepartmentChoicePaneType, Make<CDeptEscPane>);
  RegisterWindowType(kInventoryListPaneType, Make<CInventoryListPane>);
  RegisterWindowType(kAssetListPaneType, Make<CAssetListPane>);
  RegisterWindowType(kAssetCatListPaneType, Make<CAssetCatListPane>);
  RegisterWindowType(kDebuggerListPaneType, Make<CDebuggerCListPane>);
}
