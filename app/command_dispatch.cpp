#include "app/command_dispatch.h"
#include "app/home_window.h"

#include <filesystem>
#include <map>

#include "accounting/correction_commands.h"
#include "accounting/periods.h"
#include "accounting/shared_locks.h"
#include "accounting/stocktake_journals.h"
#include "accounting/wip_journal.h"
#include "admin/document_diagnostics.h"
#include "adminwin/diagnostics_window.h"
#include "app/about_box.h"
#include "app/accountants_export_window.h"
#include "app/age_debtors_window.h"
#include "app/application_preferences_window.h"
#include "app/backup_user_commands.h"
#include "app/clipboard_window.h"
#include "app/document_commands.h"
#include "app/document_preferences_window.h"
#include "app/link_commands.h"
#include "app/period_management_window.h"
#include "app/quoms_app.h"
#include "app/report_index_window.h"
#include "app/save_copy_command.h"
#include "app/software_update.h"
#include "app/statement_window.h"
#include "app/stocktake_window.h"
#include "app/tables_menu.h"
#include "banking/bank_reconciliation_window.h"
#include "banking/banking_window.h"
#include "banking/batch_creditor_payments.h"
#include "banking/funds_transfer_window.h"
#include "banking/receipts_window.h"
#include "banking/statement_coding_window.h"
#include "controls/manual_window.h"
#include "dialogs/form_test_window.h"
#include "dialogs/new_form_type.h"
#include "dialogs/picture_logo_window.h"
#include "documents/document_hooks.h"
#include "documents/global.h"
#include "documents/global_preferences.h"
#include "documents/privileges.h"
#include "documents/recent_documents.h"
#include "documents/speech.h"
#include "enquiry/analysiswin/analysis_window.h"
#include "enquiry/analysiswin/navigator_window.h"
#include "enquiry/analysiswin/welcome_window.h"
#include "enquiry/windows/account_enquiry.h"
#include "enquiry/windows/customer_sales_enquiry.h"
#include "enquiry/windows/item_sales_enquiry.h"
#include "enquiry/windows/payments_history_window.h"
#include "enquiry/windows/stock_enquiry.h"
#include "formdesign/fm_doc.h"
#include "foundation/app_flags.h"
#include "foundation/dates.h"
#include "foundation/dialog_utils.h"
#include "foundation/log.h"
#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "foundation/toolbox.h"
#include "dialogs/budget_import_window.h"
#include "dialogs/build_products_window.h"
#include "dialogs/custom_choose_list.h"
#include "dialogs/file_list.h"
#include "dialogs/import_accounts_window.h"
#include "dialogs/import_configuration_window.h"
#include "dialogs/import_progress_window.h"
#include "lists/log_list.h"
#include "lists/select_record_window.h"
#include "dialogs/tabbed_file_list.h"
#include "platform/external_process.h"
#include "platform/ui_port.h"
#include "platform/window/window_system.h"
#include "printwin/meta_form_doc.h"
#include "records/field_numbers.h"
#include "records/name.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "recwin/accounts_setup_window.h"
#include "recwin/budget_window.h"
#include "recwin/chart_list_window.h"
#include "recwin/company_details_window.h"
#include "recwin/exchange_rate_window.h"
#include "recwin/financial_year_window.h"
#include "recwin/generic_record_tables.h"
#include "recwin/spreadsheet_form.h"
#include "recwin/tax_rates_window.h"
#include "recwin/timesheet_window.h"
#include "recwin/wip_journal_window.h"
#include "reports/run/report_run.h"
#include "reportwin/chain_window.h"
#include "reportwin/report_document_windows.h"
#include "scriptwin/script_editor.h"
#include "scriptwin/script_editor_doc.h"
#include "scriptwin/signing_window.h"
#include "shell/evaluate_command.h"
#include "storage/file_spec.h"
#include "storage/special_folders.h"
#include "storage/text_file.h"
#include "storage/text_file_prompts.h"
#include "trnentry/bill_job_window.h"
#include "trnentry/transaction_window_types.h"
#include "ui/designer/forms_doc.h"
#include "ui/designer/program_layouts.h"
#include "ui/framework/bartender.h"
#include "ui/framework/desktop.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"

namespace {

using Handler = void (*)(const AppCommandRow& row, AppCommandOutcome& outcome);

CQuomsApp* App() { return dynamic_cast<CQuomsApp*>(gApplication); }

void Warn(const char* message, const char* detail) {
  DoAlert(message, detail, 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
}

// The guard of a row: each privilege in turn with its alert, or (either will do) each
// quietly and, when none is held, the alert of the first.
bool PassGuard(const AppCommandRow& row, AppCommandOutcome& outcome) {
  if (row.anyPrivilege) {
    for (std::int16_t privilege : row.privileges) {
      outcome.tested.push_back(privilege);
      if (CheckPrivilege(privilege, true)) return true;
    }
    outcome.tested.push_back(row.privileges.front());
    CheckPrivilege(row.privileges.front(), false);
    outcome.refused = true;
    return false;
  }
  for (std::int16_t privilege : row.privileges) {
    outcome.tested.push_back(privilege);
    if (!CheckPrivilege(privilege, false)) {
      outcome.refused = true;
      return false;
    }
  }
  return true;
}

void Missing(const AppCommandRow& row, AppCommandOutcome& outcome) {
  ShowMissingWindow(row);
  outcome.missingWindow = true;
}

// The command's remembered window, when this program has it open.
CWindow* RememberedWindow(const AppCommandRow& row) {
  if (row.action == "balances") return OpenedBalancesWindow() ? OpenedBalancesWindow()->window : nullptr;
  if (row.action == "scripts") return DocumentScriptEditor() ? DocumentScriptEditor()->window : nullptr;
  if (row.how != "list") return nullptr;
  CTabbedFileList* open = OpenedListWindow(row.command);
  return open ? open->window : nullptr;
}

bool HasDocument() { return DocumentIsOpen() || DocumentHooks().IsServerClient(); }

// The plain list of a table. A table whose records the books keep in step with others is
// listed read-only, so that New, Duplicate, Delete and Paste leave its records alone too.
bool OpenTableList(std::int32_t command) {
  if (!OpenListWindow(command)) return false;
  // Table lists are not remembered: the one just made is the front window.
  CWindow* front = gDesktop ? gDesktop->GetActiveWindowObject() : nullptr;
  auto* list = front ? dynamic_cast<CFileList*>(front->Director()) : nullptr;
  if (list && IsBooksKeptTable(static_cast<std::int16_t>(command - kTableListCommand))) list->readOnly = true;
  return true;
}

// ---- Handlers ----

void Window(const AppCommandRow& row, AppCommandOutcome& outcome) {
  if (row.windowMissing) return Missing(row, outcome);
  LogMessage("[ERROR] command %d has no window handler", int(row.command));
}

void List(const AppCommandRow& row, AppCommandOutcome& outcome) {
  if (!FindListWindowKind(row.command)) return Missing(row, outcome);
  outcome.ran = OpenListWindow(row.command);
}

// The accelerator-only commands open another list window beside the remembered one.
void AnotherList(const AppCommandRow& row, AppCommandOutcome& outcome) {
  static const std::map<std::int32_t, std::int32_t> kOpens = {{2006, 2007}, {12524, 12514}, {12519, 12520}, {12518, 12517}};
  const auto opens = kOpens.find(row.command);
  const std::int32_t list = opens == kOpens.end() ? row.command : opens->second;
  if (!FindListWindowKind(list)) return Missing(row, outcome);
  ForgetListWindow(list);
  outcome.ran = OpenListWindow(list);
}

// The Setup menu's lists of the chart: categories, classifications, departments.
void ChartList(const AppCommandRow& row, AppCommandOutcome& outcome) { outcome.ran = OpenChartListWindow(row.command); }

void ScriptCall(const AppCommandRow& row, AppCommandOutcome& outcome) {
  const std::string call = row.action.substr(7);
  const EvaluationReply reply = EvaluateForReply(call);
  outcome.ran = reply.success;
  if (reply.success) return;
  LogMessage("[INFO] %s: %s", call.c_str(), reply.text.c_str());
  // A handler that no loaded script provides, or that fails: the user is told why.
  const std::string detail = PluginCallFailureText(PlainCommandTitle(row.title), call, reply);
  RunAlertDialog("Not available", detail.c_str(), 1, nullptr, kDefaultButtons, nullptr, nullptr, 0);
}

void Link(const AppCommandRow& row, AppCommandOutcome& outcome) {
  std::string text = row.action.substr(5);
  outcome.ran = true;
  RunLinkText(text, ELinkOrigin::kProgram);
}

void NewDocument(const AppCommandRow&, AppCommandOutcome& outcome) { outcome.ran = NewDocumentCommand(); }
void NewAnalysis(const AppCommandRow&, AppCommandOutcome& outcome) { outcome.ran = NewAnalysisCommand(); }
void Open(const AppCommandRow&, AppCommandOutcome& outcome) { outcome.ran = OpenDocumentCommand(); }

// File > Connect...: the open document's windows close first, then the log-in asks in its
// windows.
void Connect(const AppCommandRow&, AppCommandOutcome& outcome) {
  CQuomsApp* app = App();
  if (app && !app->ConfirmCloseAllWindows(false)) return;
  outcome.ran = OpenServerDocumentCommand("");
}
void Save(const AppCommandRow&, AppCommandOutcome& outcome) { outcome.ran = SaveDocumentCommand(); }

void CloseDocument(const AppCommandRow&, AppCommandOutcome& outcome) {
  if (!HasDocument()) return;
  CQuomsApp* app = App();
  if (app && !app->ConfirmCloseAllWindows(false)) return;
  outcome.ran = CloseDocumentCommand();
  ShowWelcomeWindow();
}

// A server document rolled back shows its Transactions list again when it was open.
void Revert(const AppCommandRow&, AppCommandOutcome& outcome) {
  const bool reopenTransactions = DocumentHooks().IsServerClient() && OpenedListWindow(2007) != nullptr;
  CQuomsApp* app = App();
  if (app && !app->ConfirmCloseAllWindows(false)) return;
  outcome.ran = RevertDocumentCommand();
  if (outcome.ran && reopenTransactions) DispatchAppCommand(2007);
}

void Exit(const AppCommandRow&, AppCommandOutcome& outcome) {
  if (CQuomsApp* app = App()) outcome.ran = app->Quit();
}

void ExitNow(const AppCommandRow&, AppCommandOutcome&) { ExitToShell(0); }

// The kind is asked for; a Form Group of it opens untitled in its own window, a layout of
// it in the forms designer.
void NewCustomForm(const AppCommandRow&, AppCommandOutcome& outcome) {
  outcome.ran = AskNewFormType();
  if (!outcome.ran) return;
  outcome.ran = LastNewFormGroupChosen() ? OpenFormGroupWindow(LastNewFormType(), "") != nullptr
                                         : NewFormDocument(LastNewFormType()) != nullptr;
}

// The program's window layouts in a list; the chosen one opens in the layout designer.
void EditWindowLayout(const AppCommandRow&, AppCommandOutcome& outcome) {
  ChooseListRequest request;
  request.title = "Window Layout";
  request.prompt = "Choose the window whose layout to edit";
  request.rows = ProgramLayoutRows();
  if (!RunChooseListDialog(request) || request.rows.empty()) return;
  const std::string path = ExportProgramLayout(static_cast<std::int16_t>(std::atoi(request.rows.front().c_str())));
  outcome.ran = !path.empty() && OpenFormsDocument(path) != nullptr;
}

void CompanyDetails(const AppCommandRow&, AppCommandOutcome& outcome) { outcome.ran = RunCompanyDetails(); }
void Budgets(const AppCommandRow&, AppCommandOutcome& outcome) { outcome.ran = OpenSpreadsheetWindow(false); }
void Balances(const AppCommandRow&, AppCommandOutcome& outcome) { outcome.ran = OpenSpreadsheetWindow(true); }
void PeriodNames(const AppCommandRow&, AppCommandOutcome& outcome) { outcome.ran = RunPeriodNames(); }
void ImportAccounts(const AppCommandRow&, AppCommandOutcome& outcome) { outcome.ran = RunImportAccountsWindow({}); }
void ImportBudgets(const AppCommandRow&, AppCommandOutcome& outcome) { outcome.ran = RunImportBudgetsWindow({}); }
// The Import menu's tables: the file is asked for and shown in the Import Field Order window.
void ImportConfigure(const AppCommandRow& row, AppCommandOutcome& outcome) {
  outcome.ran = RunImportConfiguration(ImportCommandTable(row.command));
}
void LogFile(const AppCommandRow&, AppCommandOutcome& outcome) { outcome.ran = RunLogList(); }
void TaxRates(const AppCommandRow&, AppCommandOutcome& outcome) { outcome.ran = RunTaxRates(); }
void About(const AppCommandRow&, AppCommandOutcome& outcome) { outcome.ran = ShowAboutBox(); }
// The chart templates by kind of business, shown only while no document is open.
void ChartTemplates(const AppCommandRow&, AppCommandOutcome& outcome) { outcome.ran = RunChartTemplatesWindow(); }
void DocumentPreferences(const AppCommandRow&, AppCommandOutcome& outcome) { outcome.ran = RunDocumentPreferences(); }
void ReportIndex(const AppCommandRow&, AppCommandOutcome& outcome) { outcome.ran = OpenReportIndex(); }

void TestForm(const AppCommandRow&, AppCommandOutcome& outcome) {
  outcome.ran = TestPrintLayout(FormLayoutFiles());
}

void Correction(const AppCommandRow& row, AppCommandOutcome& outcome) {
  const SCorrectionOutcome done = DoCorrectionCommand(static_cast<std::int16_t>(row.command), nullptr, &RunSelectRecord);
  outcome.ran = true;
  if (!done.refusal.empty()) LogMessage("[INFO] %s: %s", row.title.c_str(), done.refusal.c_str());
}

// Diagnostics: the checks of the open document in the Diagnostics window, one user at a
// time; without windows their lines go to the log and the summary to an alert. A reindex
// asked for in the window closes the local document and opens it again, which rebuilds
// its keys.
void Diagnostics(const AppCommandRow&, AppCommandOutcome& outcome) {
  if (!HasDocument() || !BeginSingleUserOperation(true, false)) return;
  bool reindex = false;
  if (RunDiagnosticsWindow(reindex)) {
    EndSingleUserOperation();
    outcome.ran = true;
    if (reindex && DocumentIsOpen()) {
      const std::string path = DocumentFileSpec.GetPathString();
      gGlobal->SetBoolean(kBooleanReindexAtOpen, true);
      if (CloseDocumentCommand()) OpenDocumentCommand(path);
    }
    return;
  }
  const std::string report = RunDocumentDiagnostics(DocumentIsOpen());
  EndSingleUserOperation();
  outcome.ran = true;
  LogMessage("Diagnostics:\r\n%s", report.c_str());
  std::string shown = report.size() > 250 ? report.substr(0, 247) + "..." : report;
  RunAlertDialog("Diagnostics", shown.empty() ? "No problems were found." : shown.c_str(), 1, nullptr,
                 kDefaultButtons, nullptr, nullptr, 0);
}

// Import XML: a text file whose first line begins "<?xml", imported with the records
// checked before any is written; the import progress window shows the counts.
void ImportXML(const AppCommandRow&, AppCommandOutcome& outcome) {
  CTextFile* file = ChooseTextFile(2);
  if (!file) return;
  char head[20] = {0};
  file->ReadLine(head, 19, 0);
  const std::string path = file->GetPath();
  file->Dispose();
  if (std::string(head).rfind("<?xml", 0) != 0) {
    Warn("Not an XML file", "The XML header is missing");
    return;
  }
  ImportTwoStep steps(kNoImportTable, {path, {}});
  RunImportProgress(steps, true);
  outcome.ran = true;
}

// Age Debtor Balances: the window asks for the cut-off date and ages the debtors; without
// windows the debtors are aged as at today once the user agrees.
void AgeDebtorBalances(const AppCommandRow& row, AppCommandOutcome& outcome) {
  if (!row.windowMissing && gWindowSystem && !HeadlessFlag) {
    outcome.ran = RunAgeDebtorBalances();
    return;
  }
  if (!AskYesNo("Age debtor balances as at today?", "", nullptr, "Age", "Cancel", 1, 0)) return;
  outcome.ran = true;
  if (!AgeDebtors(0)) Warn("Transactions are locked", "");
}

// Print Statements: the window, then the statements of every debtor.
void PrintStatementsCommand(const AppCommandRow&, AppCommandOutcome& outcome) {
  StatementOptions options;
  outcome.ran = RunPrintStatements(options);
}

// Transfer Funds: the window, which posts the transfer itself; a run without windows has
// none to show.
void FundsTransfer(const AppCommandRow& row, AppCommandOutcome& outcome) {
  if (row.windowMissing || HeadlessFlag || !gWindowSystem) return Missing(row, outcome);
  outcome.ran = true;
  RunFundsTransferWindow();
}

// Banking: the window, which banks the receipts itself; a run without windows has none to show.
void Banking(const AppCommandRow& row, AppCommandOutcome& outcome) {
  if (row.windowMissing || HeadlessFlag || !gWindowSystem) return Missing(row, outcome);
  outcome.ran = true;
  RunBankingWindow();
}

// Bill Job: the open Bill Job window to the front, else a new one; a run without windows has
// none to show.
void BillJob(const AppCommandRow& row, AppCommandOutcome& outcome) {
  if (HeadlessFlag || !gWindowSystem) return Missing(row, outcome);
  outcome.ran = OpenBillJobWindow() != nullptr;
}

// Job Timesheet: a new Timesheet window; a run without windows has none to show.
void Timesheet(const AppCommandRow& row, AppCommandOutcome& outcome) {
  if (row.windowMissing || HeadlessFlag || !gWindowSystem) return Missing(row, outcome);
  outcome.ran = OpenTimesheetWindow() != nullptr;
}

// Bank Reconciliation: the set-up, then the reconciliation window; a run without windows has
// none to show.
void BankReconciliation(const AppCommandRow& row, AppCommandOutcome& outcome) {
  if (row.windowMissing || HeadlessFlag || !gWindowSystem) return Missing(row, outcome);
  outcome.ran = true;
  RunBankReconciliation();
}

// Load Bank Statement: the Statement Coding window, which loads and accepts the statement
// itself; a run without windows has none to show (the shell's import reads statements).
void LoadBankStatement(const AppCommandRow& row, AppCommandOutcome& outcome) {
  if (HeadlessFlag || !gWindowSystem) return Missing(row, outcome);
  outcome.ran = OpenStatementCodingWindow() != nullptr;
}

// Account Enquiry, Stock Enquiry, Item Sales and Customer Sales: the open window to the front, or a new one (always
// for 12499, 12535, 12533 and 12534, or with Shift held); a run without windows has none to show.
bool ForcesNewEnquiry(const AppCommandRow& row) {
  return row.order != EGuardOrder::kFront || CurrentUIPort().KeyIsDown(kKeyShift);
}
void AccountEnquiry(const AppCommandRow& row, AppCommandOutcome& outcome) {
  if (HeadlessFlag || !gWindowSystem) return Missing(row, outcome);
  outcome.ran = OpenAccountEnquiry(ForcesNewEnquiry(row)) != nullptr;
}
void StockEnquiry(const AppCommandRow& row, AppCommandOutcome& outcome) {
  if (HeadlessFlag || !gWindowSystem) return Missing(row, outcome);
  outcome.ran = OpenStockEnquiry(ForcesNewEnquiry(row)) != nullptr;
}
// Item Sales and Customer Sales over the list window of items or names in front show what
// it highlights: one record's code, or the records.
using SalesRequester = void (*)(const std::string& code, Owned<CSelection> records, bool purchases);
void RequestFromFrontList(std::int16_t table, std::int16_t codeField, SalesRequester request) {
  CWindow* active = gDesktop ? gDesktop->GetActiveWindowObject() : nullptr;
  auto* list = active ? dynamic_cast<CFileList*>(active->supervisor) : nullptr;
  if (!list || list->Kind().table != table) return;
  Owned<CSelection> highlighted(list->HighlightedClone());
  if (!highlighted || highlighted->Count() == 0) return;
  if (highlighted->Count() > 1) return request("", std::move(highlighted), false);
  OwnedRecord record = NewRecordOnSelection(table);
  record->Selection()->UseSelection(highlighted.release(), true);
  if (record->LoadAt(0)) request(record->GetFieldString(codeField), nullptr, false);
}
void ItemSales(const AppCommandRow& row, AppCommandOutcome& outcome) {
  if (HeadlessFlag || !gWindowSystem) return Missing(row, outcome);
  RequestFromFrontList(kProductTable, ProductFields::Code, RequestItemSales);
  outcome.ran = OpenItemSalesEnquiry(ForcesNewEnquiry(row)) != nullptr;
}
void CustomerSales(const AppCommandRow& row, AppCommandOutcome& outcome) {
  if (HeadlessFlag || !gWindowSystem) return Missing(row, outcome);
  RequestFromFrontList(kNameTable, NameFields::Code, RequestCustomerSales);
  outcome.ran = OpenCustomerSalesEnquiry(ForcesNewEnquiry(row)) != nullptr;
}

// Payments History: the open window to the front, or a new one, showing a name code left
// for it; a run without windows has none to show.
void PaymentsHistory(const AppCommandRow& row, AppCommandOutcome& outcome) {
  if (HeadlessFlag || !gWindowSystem) return Missing(row, outcome);
  outcome.ran = OpenPaymentsHistory() != nullptr;
}

// Accountant's Export: the window, which writes the file or goes on to the backup; a run
// without windows has none to show.
void AccountantsExport(const AppCommandRow& row, AppCommandOutcome& outcome) {
  if (row.windowMissing || HeadlessFlag || !gWindowSystem) return Missing(row, outcome);
  outcome.ran = true;
  RunAccountantExportWindow();
}

// Batch Creditor Payments: the payment run's windows one after another; a run without windows
// has none to show.
void PaymentRun(const AppCommandRow& row, AppCommandOutcome& outcome) {
  if (row.windowMissing || HeadlessFlag || !gWindowSystem) return Missing(row, outcome);
  outcome.ran = true;
  RunBatchCreditorPayments();
}

// Batch Debtor Receipts: the window, which creates the receipts itself; a run without
// windows has none to show.
void DebtorReceipts(const AppCommandRow& row, AppCommandOutcome& outcome) {
  if (row.windowMissing || HeadlessFlag || !gWindowSystem) return Missing(row, outcome);
  outcome.ran = true;
  RunDebtorReceiptsWindow();
}

// Work-In-Progress Journal: the window chooses the period and reviews the journal; without
// windows the journal of the current period is made once the user agrees.
void WIPJournal(const AppCommandRow&, AppCommandOutcome& outcome) {
  if (gWindowSystem && !HeadlessFlag) {
    outcome.ran = RunWIPJournalWindow();
    return;
  }
  CPeriods* periods = CPeriods::Installed();
  if (!periods || !AskYesNo("Create the work-in-progress journal of the current period?", "", nullptr, "Create", "Cancel", 1, 0))
    return;
  outcome.ran = CreateWIPJournal(periods->Current()) != 0;
}

void PeriodManagement(const AppCommandRow& row, AppCommandOutcome& outcome) {
  if (row.windowMissing) return Missing(row, outcome);
  outcome.ran = RunPeriodManagement();
}

bool HasForeignCurrency() {
  OwnedRecord record = NewRecordOnSelection(kOffLedgerTable);
  CSelection* all = record->Selection();
  Str255 kind = {0};
  StringToPStr("CUR", kind);
  all->SelectAll();
  all->SearchField(kSearchNarrow, OffLedgerFields::Kind, kRelationEqual, kind, nullptr);
  return all->Count() > 0;
}

// Windows that need something of the document first: without it the alert says what,
// before any privilege is tested.
void ChangeCurrencyRate(const AppCommandRow& row, AppCommandOutcome& outcome) {
  if (!HasForeignCurrency()) {
    return Warn("There are no foreign currencies",
                "Be sure to enable multi-currency in the Preferences and then set up foreign currencies using "
                "Show->Currencies");
  }
  if (!PassGuard(row, outcome)) return;
  if (row.windowMissing) return Missing(row, outcome);
  outcome.ran = RunSetExchangeRate();
}

void Signing(const AppCommandRow& row, AppCommandOutcome& outcome) {
  if (!gGlobal->Boolean(kBooleanMultiUserPasswords)) {
    return Warn("User access control required",
                "You need to set up users using Users & Security before you can sign forms and reports for specific "
                "users");
  }
  if (!PassGuard(row, outcome)) return;
  if (row.windowMissing) return Missing(row, outcome);
  outcome.ran = RunSigningWindow();
}

// Command 22 shows the clipboard's window or hides it.
void Clipboard(const AppCommandRow&, AppCommandOutcome& outcome) {
  ToggleClipboardWindow();
  outcome.ran = true;
}

void StartStocktakeCommand(const AppCommandRow&, AppCommandOutcome& outcome) {
  if (DoAlert("Are you sure you want to start a stock take?", "A snapshot of current stock levels will be taken.", 0,
              nullptr, "Start", "Don't Start", nullptr, 0) != 1) {
    return;
  }
  StartStocktake();
  outcome.ran = true;
  DispatchAppCommand(12520);
}

// Build Product with no item list asking: the Build Products window with no item.
void BuildProductCommand(const AppCommandRow&, AppCommandOutcome& outcome) {
  RunBuildProducts("");
  outcome.ran = true;
}

// Finish Stocktake: the Commit Stocktake window over every counted item; committing ends the
// stocktake.
void FinishStocktakeCommand(const AppCommandRow&, AppCommandOutcome& outcome) {
  outcome.ran = RunStocktakeWindow(nullptr);
}

void NewTransaction(const AppCommandRow&, AppCommandOutcome& outcome) {
  const bool wasOpen = OpenedListWindow(2007) != nullptr;
  if (!wasOpen) DispatchAppCommand(2007);
  CTabbedFileList* list = OpenedListWindow(2007);
  if (!list) return;
  list->DoCommand(3008);
  outcome.ran = true;
  if (!wasOpen && OpenedListWindow(2007) == list) list->DoCommand(kCloseCommand);
}

// A type command (Shift+Alt+1 to 8) with no transaction window in front: a new transaction
// of that type in a transaction window of its own.
void NewTransactionOfType(const AppCommandRow& row, AppCommandOutcome& outcome) {
  const std::uint16_t type = TypeOfTypeCommand(row.command);
  outcome.ran = type != 0 && OpenNewTransactionWindow(type) != nullptr;
}

// The desktop's calculator, the first of those the desktops ship that is installed.
void Calculator(const AppCommandRow&, AppCommandOutcome& outcome) {
  for (const char* program : {"gnome-calculator", "kcalc", "mate-calc", "galculator", "xcalc"})
    if ((outcome.ran = LaunchProgram({program}))) return;
  RunAlertDialog("No calculator",
                 "Brantovale opens the desktop's calculator (gnome-calculator, kcalc, mate-calc, galculator or xcalc), "
                 "and none of them is installed.",
                 1, nullptr, kDefaultButtons, nullptr, nullptr, 0);
}

void ApplicationPreferences(const AppCommandRow& row, AppCommandOutcome& outcome) {
  if (!HeadlessFlag && CurrentUIPort().KeyIsDown(kKeyShift)) {
    outcome.ran = OpenWithDesktop(LogFilePath());
    return;
  }
  (void)row;
  outcome.ran = RunApplicationPreferences();
}

void StopSpeakingCommand(const AppCommandRow&, AppCommandOutcome& outcome) {
  StopSpeaking();
  outcome.ran = true;
}

// Pause Speech holds the voice, Resume Speech (its title while held: the menu update's)
// lets it go on.
void PauseSpeech(const AppCommandRow&, AppCommandOutcome& outcome) {
  if (!SpeechVoiceCurrent()) return;
  PauseOrResumeSpeaking();
  outcome.ran = true;
}

void LastReport(const AppCommandRow&, AppCommandOutcome& outcome) {
  if (LastReportPath().empty()) return;
  outcome.ran = RunReportFile(LastReportPath(), nullptr, nullptr);
}

void Cascade(const AppCommandRow&, AppCommandOutcome& outcome) {
  if (!gDesktop) return;
  gWindowSystem->SendMessage(gDesktop->mdiClient, WM_MDICASCADE, 0, 0);
  outcome.ran = true;
}

void CloseAll(const AppCommandRow&, AppCommandOutcome& outcome) {
  if (CQuomsApp* app = App()) outcome.ran = app->ConfirmCloseAllWindows(false);
}

void ToggleMainScreen(const AppCommandRow&, AppCommandOutcome& outcome) {
  const PrefKeyInfo* key = FindPrefKey(MakeFourCharCode("aoms"));
  if (!key) return;
  unsigned char& on = gGlobal->Preferences()[key->offset];
  on = on ? 0 : 1;
  SaveGlobalPreferences();
  outcome.ran = true;
}

void Navigator(const AppCommandRow&, AppCommandOutcome& outcome) {
  if (gModalRunning) {
    if (!HeadlessFlag) SysBeep();
    return;
  }
  // Without a document the Welcome window stands in for the Navigator.
  outcome.ran = HasDocument() ? OpenNavigatorWindow() != nullptr : OpenWelcomeWindow() != nullptr;
}

// The manual's contents page in the Help window.
void Manual(const AppCommandRow&, AppCommandOutcome& outcome) { outcome.ran = ShowManualPage(kManualIndexPage); }

// The manual's page of the window in front (F1), else its contents.
void HelpOnThis(const AppCommandRow&, AppCommandOutcome& outcome) {
  const CForm* form = InnermostModalForm();
  if (!form && gDesktop) form = dynamic_cast<const CForm*>(gDesktop->GetActiveWindowObject());
  outcome.ran = ShowManualPage(form ? HelpPageForWindow(form->GetFormNameString()) : kManualIndexPage);
}

// Remote support: the support client the system has installed, once the user agrees.
void RemoteSupport(const AppCommandRow&, AppCommandOutcome& outcome) {
  if (DoAlert("Do you want to use TeamViewer to allow a remote support provider to access your computer's screen?",
              "You will need to telephone the support provider and give them an access code generated by the "
              "TeamViewer client.",
              1, nullptr, "Use TeamViewer", "Not now", nullptr, 0) != 1) {
    return;
  }
  outcome.ran = LaunchProgram({"teamviewer"});
  if (!outcome.ran) Warn("TeamViewer is not installed", "Install it through your system's software manager.");
}

void ShowLog(const AppCommandRow&, AppCommandOutcome& outcome) { outcome.ran = OpenWithDesktop(LogFilePath()); }

void ShowLogsFolder(const AppCommandRow&, AppCommandOutcome& outcome) {
  outcome.ran = OpenWithDesktop(std::filesystem::path(LogFilePath()).parent_path().string());
}

// The program's data folder, where command files for automation are put.
void ShowAutomationFolder(const AppCommandRow&, AppCommandOutcome& outcome) {
  outcome.ran = OpenWithDesktop(ProgramDataFolderSpec().GetPathString());
}

// Software updates: the setup window, then the update feed and its windows.
void SoftwareUpdates(const AppCommandRow&, AppCommandOutcome& outcome) {
  if (gModalRunning) {
    if (!HeadlessFlag) SysBeep();
    return;
  }
  outcome.ran = true;
  CheckForUpdates();
}

void ClearRecent(const AppCommandRow&, AppCommandOutcome& outcome) {
  while (!RecentDocumentsList().empty()) RemoveRecentDocument(RecentDocumentsList().front());
  SaveGlobalPreferences();
  BuildRecentMenu();
  outcome.ran = true;
}

// Scripts: the document's script editor; New Script: an untitled script document. A run
// without windows has none to show.
void Scripts(const AppCommandRow& row, AppCommandOutcome& outcome) {
  if (HeadlessFlag || !gWindowSystem) return Missing(row, outcome);
  outcome.ran = OpenDocumentScriptEditor();
}
void NewScript(const AppCommandRow& row, AppCommandOutcome& outcome) {
  if (HeadlessFlag || !gWindowSystem) return Missing(row, outcome);
  outcome.ran = OpenNewScriptDocument() != nullptr;
}

// New Report: the report designer on a new report.
void NewReport(const AppCommandRow& row, AppCommandOutcome& outcome) {
  if (HeadlessFlag || !gWindowSystem) return Missing(row, outcome);
  outcome.ran = OpenNewReportWindow() != nullptr;
}

void SaveCopy(const AppCommandRow&, AppCommandOutcome& outcome) { outcome.ran = SaveACopyCommand(); }
void Backup(const AppCommandRow& row, AppCommandOutcome& outcome) {
  outcome.ran = BackupCommand([&] { return PassGuard(row, outcome); });
}
void Users(const AppCommandRow& row, AppCommandOutcome& outcome) {
  (void)row;
  outcome.ran = UsersAndSecurityCommand() != EUsersOutcome::kNothing;
}
void SwitchUser(const AppCommandRow&, AppCommandOutcome& outcome) { outcome.ran = SwitchUserCommand(); }

// New Report Chain: an untitled chain window. A run without windows has none to show.
void NewReportChain(const AppCommandRow& row, AppCommandOutcome& outcome) {
  if (HeadlessFlag || !gWindowSystem) return Missing(row, outcome);
  outcome.ran = OpenReportChainWindow("") != nullptr;
}

void WindowCommand(const AppCommandRow&, AppCommandOutcome&) {}  // the front window's, never ours

const std::map<std::string, Handler>& Handlers() {
  static const std::map<std::string, Handler> handlers = {
      {"window", Window},
      {"report-index", ReportIndex},
      {"list", List},
      {"another-list", AnotherList},
      {"chart-list", ChartList},
      {"new-document", NewDocument},
      {"new-report", NewReport},
      {"new-report-chain", NewReportChain},
      {"new-analysis", NewAnalysis},
      {"new-custom-form", NewCustomForm},
      {"edit-window-layout", EditWindowLayout},
      {"open", Open},
      {"connect", Connect},
      {"close-document", CloseDocument},
      {"save", Save},
      {"save-copy", SaveCopy},
      {"backup", Backup},
      {"revert", Revert},
      {"users", Users},
      {"switch-user", SwitchUser},
      {"signing", Signing},
      {"clipboard", Clipboard},
      {"import-configure", ImportConfigure},
      {"import-budgets", ImportBudgets},
      {"import-accounts", ImportAccounts},
      {"import-xml", ImportXML},
      {"accountants-export", AccountantsExport},
      {"diagnostics", Diagnostics},
      {"scripts", Scripts},
      {"new-script", NewScript},
      {"exit", Exit},
      {"exit-now", ExitNow},
      {"new-transaction", NewTransaction},
      {"new-transaction-of-type", NewTransactionOfType},
      {"calculator", Calculator},
      {"document-preferences", DocumentPreferences},
      {"application-preferences", ApplicationPreferences},
      {"stop-speaking", StopSpeakingCommand},
      {"pause-speech", PauseSpeech},
      {"correction", Correction},
      {"age-debtors", AgeDebtorBalances},
      {"print-statements", PrintStatementsCommand},
      {"period-management", PeriodManagement},
      {"wip-journal", WIPJournal},
      {"change-currency-rate", ChangeCurrencyRate},
      {"funds-transfer", FundsTransfer},
      {"banking", Banking},
      {"timesheet", Timesheet},
      {"bank-reconciliation", BankReconciliation},
      {"bill-job", BillJob},
      {"load-bank-statement", LoadBankStatement},
      {"account-enquiry", AccountEnquiry},
      {"stock-enquiry", StockEnquiry},
      {"payments-history", PaymentsHistory},
      {"item-sales", ItemSales},
      {"customer-sales", CustomerSales},
      {"payment-run", PaymentRun},
      {"debtor-receipts", DebtorReceipts},
      {"start-stocktake", StartStocktakeCommand},
      {"finish-stocktake", FinishStocktakeCommand},
      {"build-product", BuildProductCommand},
      {"last-report", LastReport},
      {"test-form", TestForm},
      {"company-details", CompanyDetails},
      {"budgets", Budgets},
      {"balances", Balances},
      {"period-names", PeriodNames},
      {"cascade", Cascade},
      {"close-all", CloseAll},
      {"toggle-main-screen", ToggleMainScreen},
      {"navigator", Navigator},
      {"manual", Manual},
      {"help-on-this", HelpOnThis},
      {"remote-support", RemoteSupport},
      {"show-log", ShowLog},
      {"show-logs-folder", ShowLogsFolder},
      {"show-automation-folder", ShowAutomationFolder},
      {"software-updates", SoftwareUpdates},
      {"about", About},
      {"chart-templates", ChartTemplates},
      {"log-list", LogFile},
      {"tax-rates", TaxRates},
      {"clear-recent", ClearRecent},
      {"window-command", WindowCommand},
  };
  return handlers;
}

Handler HandlerOf(const AppCommandRow& row) {
  if (row.action.rfind("script:", 0) == 0) return ScriptCall;
  if (row.action.rfind("link:", 0) == 0) return Link;
  const auto found = Handlers().find(row.action);
  return found == Handlers().end() ? nullptr : found->second;
}

}  // namespace

void ShowMissingWindow(const AppCommandRow& row) {
  LogMessage("[INFO] command %d: the %s window (FORM %d) is not in this version", int(row.command),
             row.windowClass.c_str(), int(row.form));
  const std::string detail = "This version of Brantovale has no \"" + PlainCommandTitle(row.title) + "\" window.";
  RunAlertDialog("Not available", detail.c_str(), 1, nullptr, kDefaultButtons, nullptr, nullptr, 0);
}


AppCommandOutcome DispatchAppCommand(std::int32_t command) {
  AppCommandOutcome outcome;
  // An item of Show > Tables: the list command of the table it names.
  if (IsTablesMenuCommand(command)) {
    command = TableListCommandOfItem(command);
    if (command == 0) return outcome;
  }
  // 10000 + t: the plain list of table t, whose records open in the generic record window.
  if (IsTableListCommand(command) || IsServedTableListCommand(command)) {
    outcome.ran = IsServedTableListCommand(command) && HasDocument() && OpenTableList(command);
    return outcome;
  }
  const AppCommandRow* row = FindAppCommand(command);
  if (!row) return outcome;
  outcome.row = row;
  const Handler handler = HandlerOf(*row);
  if (!handler) {
    LogMessage("[ERROR] command %d names no handler \"%s\"", int(command), row->action.c_str());
    return outcome;
  }
  if (row->order == EGuardOrder::kFront) {
    if (CWindow* open = RememberedWindow(*row)) {
      gDesktop->SelectWindow(open);
      outcome.broughtToFront = true;
      return outcome;
    }
  }
  if (row->order != EGuardOrder::kAction && !row->privileges.empty() && !PassGuard(*row, outcome)) return outcome;
  if (row->order == EGuardOrder::kGuard) {
    if (CWindow* open = RememberedWindow(*row)) {
      gDesktop->SelectWindow(open);
      outcome.broughtToFront = true;
      return outcome;
    }
  }
  handler(*row, outcome);
  return outcome;
}
