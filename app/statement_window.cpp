/*
 * Shows the statement window, takes the user's choices back and prints from them. One
 * StatementOptions carries everything: RunPrintStatements fills it, the window's Setup displays
 * it, After writes the items back, and PrintStatements then reads it, so it must outlive the modal
 * window. An empty `chosen` path selects the built-in statement through PrintPlain; otherwise the
 * layout at that path goes through a form printer. Selections passed in stay the caller's, while
 * those from DebtorNames belong to whoever asked for them and are held in an Owned here.
 */
#include "app/statement_window.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <utility>

#include "accounting/periods.h"
#include "controls/icon_pane.h"
#include "controls/popup.h"
#include "dialogs/form_test_window.h"
#include "dialogs/layout_form_window.h"
#include "dialogs/popup_builders.h"
#include "documents/global.h"
#include "documents/record_pictures.h"
#include "documents/window_choices.h"
#include "forms/form_printer.h"
#include "forms/layout_printing.h"
#include "forms/stmt_form_printer.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "dialogs/list_print.h"
#include "dialogs/printing_window_hooks.h"
#include "output/pdf_device.h"
#include "output/preview_output.h"
#include "output/preview_shower.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "reports/builtin_statement.h"
#include "reports/run/report_settings.h"
#include "script/builtins/report_variables.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "selection/search_expression.h"
#include "ui/framework/modal_forms.h"

namespace {

// The document's remittance-advice choice for the plain statement.
constexpr const char* kAdviceChoice = "statementRemitAdvice";

// The id under which the document remembers the statement kind chosen.
constexpr std::int16_t kStatementChoiceId = 205;

// The kind popup: "Plain", a separator, then the layouts.
constexpr std::int16_t kPlainEntry = 1, kFirstLayoutEntry = 3;

// The cast gives null for a pane of another class as well as for a null pane, so users of this and
// of Pin test the result.
CPopup* Popup(CForm& form, std::int16_t item) { return dynamic_cast<CPopup*>(form.GetPane(item)); }

CXIconPane* Pin(CForm& form) { return dynamic_cast<CXIconPane*>(form.GetPane(CStmtForm::B_PIN)); }

std::string FileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// The texts of the kind popup's entries: "Plain", the separator, the layouts' names.
std::vector<std::string> KindTexts(const std::vector<std::string>& layouts) {
  // These positions must match the entries Setup appends, since the position found here is set on
  // the popup. With two layouts "Plain" is 1, the separator 2 and the layouts 3 and 4; without
  // layouts there is no separator.
  std::vector<std::string> texts = {"Plain"};
  if (!layouts.empty()) texts.push_back("(-");
  for (const std::string& path : layouts) texts.push_back(FileName(path));
  return texts;
}

}  // namespace

std::vector<std::string> StatementLayouts() {
  std::vector<std::string> layouts;
  for (const std::string& path : FormLayoutFiles()) {
    std::string extension = std::filesystem::path(path).extension().string();
    // Lower-casing first lets "A.STMT" match too. The order of FormLayoutFiles is kept, and with
    // it the order of the popup's entries.
    std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
    if (extension == ".stmt") layouts.push_back(path);
  }
  return layouts;
}

Date1904 DefaultStatementDate() {
  const Date1904 today = DateToday();
  CPeriods* periods = CPeriods::Installed();
  // On 10 March with a period ending 28 February this gives 28 February; with one ending 31 March
  // it gives 10 March. Without installed periods today stands.
  return periods ? std::min(today, periods->EndDate(periods->Current())) : today;
}

CSelection* DebtorNames() {
  CSelection* names = NewSelection(kNameTable);
  RunSearchExpression("CustomerType = 2 and Kind >= 1", names, false, true, nullptr, false);
  const std::int16_t code = NameFields::Code;
  const std::uint32_t ascending = kDirectionAscending;
  // One sort key: the count, then the field numbers and directions as parallel arrays.
  names->VSortByField(1, &code, &ascending);
  return names;
}

void CStmtForm::Setup(void* parameter) {
  mOptions = static_cast<StatementOptions*>(parameter);
  // Without options the window is left as it is; ChosenLayout and After test the pointer for the
  // same reason.
  if (!mOptions) return;
  if (CPopup* forms = Popup(*this, M_FORM)) {
    forms->AppendLiteralItem("Plain");
    if (!mOptions->layouts.empty()) forms->AppendItems("(-");
    for (const std::string& path : mOptions->layouts) forms->AppendLiteralItem(FileName(path));
    // The kind is looked up by its entry text, as After saved it, not by number, so a layout is
    // found again when its position in the list changes.
    const std::int16_t remembered = FindDocumentPopupChoice(KindTexts(mOptions->layouts), kStatementChoiceId);
    forms->SetValue(remembered);
    if (CXIconPane* pin = Pin(*this)) {
      pin->toggleKind = 1;
      // The pin starts in only for a value past "Plain", that is, for a layout.
      pin->SetValue(remembered > kPlainEntry ? 1 : 0);
    }
  }
  SetChecked(C_ADVICE, mOptions->includeAdvice);
  if (CPopup* where = Popup(*this, M_WHERE)) where->SetValue(mOptions->destination);
  // A zero date is resolved before it is shown, so After reads back a real date.
  SetDate(E_DATE, mOptions->date ? mOptions->date : DefaultStatementDate());
  SetChecked(C_NOZERO, mOptions->omitZero);
  SetChecked(C_NOCRED, mOptions->omitCredit);
  SetTextString(E_MESSAGE, mOptions->message);
  // The highlight option shows only when the names list has highlighted names.
  mOptions->highlighted > 0 ? SetChecked(C_HIGHLIGHT, mOptions->highlightedOnly) : HideItem(C_HIGHLIGHT);
  std::int32_t listed = mOptions->listed;
  // The count of all debtors serves the text alone: mOptions->listed stays 0, and the temporary
  // selection is freed at once.
  if (listed == 0) listed = Owned<CSelection>(DebtorNames())->Count();
  SetTextString(T_HIGHLIGHTED, PrintedRecordsText(mOptions->highlighted, listed));
  // Item 0 sets which of the two layout-dependent items show, without releasing the pin just set.
  // It must follow the popup's SetValue, because it reads the chosen entry.
  ItemHit(0);
}

std::string CStmtForm::ChosenLayout() {
  const std::int16_t chosen = Popup(*this, M_FORM) ? Popup(*this, M_FORM)->GetValue() : kPlainEntry;
  // Entry 4 gives index 1, the second layout. For "Plain" the subtraction wraps to a huge index,
  // which the tests below reject before it is used.
  const std::size_t layout = std::size_t(chosen - kFirstLayoutEntry);
  return chosen >= kFirstLayoutEntry && mOptions && layout < mOptions->layouts.size() ? mOptions->layouts[layout] : "";
}

void CStmtForm::ItemHit(std::int16_t item) {
  // Returns early, so opening the layout's page leaves the pin as it was.
  if (item == B_LAYOUT) return ChangeLayoutPage(ChosenLayout());
  // Only 0, sent by Setup, and the kind popup go on from here; other items get the base class's
  // handling.
  if (item != 0 && item != M_FORM) return CForm::ItemHit(item);
  // Another kind is remembered only when pinned again.
  if (item == M_FORM && Pin(*this)) Pin(*this)->SetValue(0);
  // "Include Remittance Advice" belongs to the plain statement, "Layout..." to a layout.
  const bool plain = ChosenLayout().empty();
  plain ? ShowItem(C_ADVICE) : HideItem(C_ADVICE);
  plain ? HideItem(B_LAYOUT) : ShowItem(B_LAYOUT);
}

void CStmtForm::After() {
  if (mOptions) {
    mOptions->omitZero = IsSet(C_NOZERO);
    mOptions->omitCredit = IsSet(C_NOCRED);
    mOptions->date = GetDate(E_DATE);
    mOptions->message = GetTextString(E_MESSAGE);
    if (CPopup* where = Popup(*this, M_WHERE)) mOptions->destination = where->GetValue();
    mOptions->includeAdvice = IsSet(C_ADVICE);
    mOptions->chosen = ChosenLayout();
    // With nothing highlighted the box is hidden and was never set, so it is not consulted and the
    // result is false.
    mOptions->highlightedOnly = mOptions->highlighted > 0 && IsSet(C_HIGHLIGHT);
    // With the pin out nothing is saved and the document keeps its earlier choice. "Plain" must be
    // spelled as in KindTexts to be found again.
    if (Pin(*this) && Pin(*this)->state != 0)
      SaveDocumentPopupChoice(mOptions->chosen.empty() ? "Plain" : FileName(mOptions->chosen), kStatementChoiceId);
  }
  if (window) window->Hide();
  CForm::After();
}

namespace {

// The built-in statement of the names to the options' destination; a preview shows in the
// preview window.
bool PrintPlain(StatementOptions& options, CSelection& names, std::string& error) {
  // Stored before printing, so the choice is kept even if the run fails; RunPrintStatements reads
  // it for the next window.
  RememberChoice(kAdviceChoice, options.includeAdvice ? 1 : 0);
  PlainStatementRun run;
  run.omitZero = options.omitZero;
  run.omitCredit = options.omitCredit;
  run.includeAdvice = options.includeAdvice;
  run.highlightedNames = options.highlighted > 0;
  SetStatementHeading(run);
  run.date = options.date ? options.date : DefaultStatementDate();
  run.message = options.message;
  // E-mail falls through to the preview kind here, as would an unknown destination; perRecipient
  // is what sets it apart.
  run.destination = options.destination == kStatementsToPDF      ? kReportPDF
                    : options.destination == kStatementsToPrinter ? kReportPrinter
                                                                  : kReportPreview;
  // E-mail: the statements are spooled, each marked with its name's address, then mailed.
  run.perRecipient = options.destination == kStatementsToEmail;
  if (options.destination == kStatementsToPDF) {
    // The default path is written back into the options, where RunPrintStatements takes it for its
    // log line.
    if (options.output.empty()) options.output = DefaultListPrintPath("Statements");
    run.outputFile = options.output;
  }
  if (!PrintPlainStatements(names, run, error)) return false;
  // Returns before the preview, so mailed statements open no window. An empty spool path means
  // nothing is mailed, and the run still succeeds.
  if (run.perRecipient) {
    if (!run.spoolPath.empty()) EmailSpoolDocumentPerRecipient(run.spoolPath, "Statement", "statement");
    return true;
  }
  // If the preview does not show, the log tells where the spool document is, and the run still
  // counts as done.
  if (!run.spoolPath.empty() && !ShowSpoolPreview(run.spoolPath, "Statement"))
    LogMessage("[INFO] the statements' preview spool document is %s", run.spoolPath.c_str());
  return true;
}

}  // namespace

bool PrintStatements(StatementOptions& options, CSelection* names, std::string& error) {
  // Holds null when the caller gave names, so the caller's selection is not released here;
  // otherwise the debtors live until printing is over.
  Owned<CSelection> debtors(names ? nullptr : DebtorNames());
  CSelection* printed = names ? names : debtors.get();
  if (options.chosen.empty()) return PrintPlain(options, *printed, error);
  const std::int32_t kind = options.destination == kStatementsToPDF      ? kFormOutputPDF
                            : options.destination == kStatementsToPrinter ? kFormOutputPrinter
                            : options.destination == kStatementsToEmail   ? kFormOutputEmail
                                                                          : kFormOutputPreview;
  // The window's options are the run's own variables, in front of the current names for the
  // run and disposed after it (the printer's defaults give way to them): the global
  // statement variables are left as they were.
  CNameTable settings(nullptr, "statement");
  // Declaration order matters: destruction runs backwards, so the table leaves its place in front
  // of the caller's names before its contents are disposed, and the table itself goes last.
  const StReportSettings disposed(settings);
  const StCallerVariables inFront(&settings);
  Owned<CFormPrinter> printer(MakeFormPrinter(MakeFourCharCode("STMT")));
  if (!printer) return false;
  printer->Init();
  // Names highlighted in the names list print on their own, branches too.
  printer->includeBranches = options.highlighted > 0;
  settings.Insert(NewIdentifier(PStrConstant("Omit_Zero"), kValueNumber, options.omitZero ? 1.0 : 0.0));
  settings.Insert(NewIdentifier(PStrConstant("Omit_Credit"), kValueNumber, options.omitCredit ? 1.0 : 0.0));
  // A caller that skips the window may leave the date 0, so the default is applied here as well as
  // in Setup.
  settings.Insert(NewIdentifier(PStrConstant("Stmt_Date"), kValueDate,
                                std::int32_t(options.date ? options.date : DefaultStatementDate())));
  // Kept here and only lent to PrintLayoutFile, so that messagesSent can still be read after the
  // run.
  std::unique_ptr<CXPrinter> device = MakeFormDevice(kind);
  if (kind == kFormOutputPDF) {
    if (options.output.empty()) options.output = DefaultListPrintPath("Statements");
    device->outputFile = options.output;
  }
  // E-mail: each debtor's statement in a message of its own, to the debtor's address.
  if (kind == kFormOutputEmail) MailEachRecordToItsName(*printer, *device, "Statement");
  const bool done = PrintLayoutFile(*printer, options.chosen, printed, &options.message, kind, false, device.get(), error);
  if (auto* mail = dynamic_cast<CXPDFer*>(device.get()); mail && kind == kFormOutputEmail)
    LogMessage("[INFO] %d statement(s) e-mailed", int(mail->messagesSent));
  return done;
}

void SetStatementHeading(PlainStatementRun& run) {
  run.logo = PrintedLogoPicture();
  // Address parts are joined with ", "; with the document's setting off the line is empty.
  run.contactLine = gGlobal->Boolean(kBooleanPrintAddress) ? GetCompanyContactLine(", ") : "";
}

bool RunPrintStatements(StatementOptions& options, CSelection* highlighted, CSelection* listed) {
  if (options.layouts.empty()) options.layouts = StatementLayouts();
  // Overrides whatever the caller put in the options; the document's remembered choice wins.
  options.includeAdvice = RememberedChoice(kAdviceChoice) != 0;
  options.highlighted = highlighted ? highlighted->Count() : 0;
  options.listed = listed ? listed->Count() : 0;
  // Reads the options at each call, so the call after the window follows what After stored. With 1
  // name highlighted out of 3 listed, it gives the 1 while highlightedOnly is on and the 3 when it
  // is off. It may give null, which stands for every debtor.
  const auto chosen = [&] { return options.highlighted > 0 && options.highlightedOnly ? highlighted : listed; };
  {
    // While the window runs, scripts see the names it would print statements for: those
    // chosen, or every debtor when it was opened without a names list.
    const auto printed = [chosen](CSelection& into) {
      CSelection* current = chosen();
      Owned<CSelection> debtors(current ? nullptr : DebtorNames());
      into.UseSelection(current ? current : debtors.get(), false);
    };
    // The hooks hold references to this function's options and selections, so they must not
    // outlive it. The enclosing block ends their loan before printing starts, and on cancel too.
    PrintingWindowHooks hooks;
    hooks.selectNames = printed;
    hooks.mailRecords = [printed](std::uint32_t&, std::string& nameCode) {
      OwnedRecord first = NewRecordOnSelection(kNameTable);
      printed(*first->Selection());
      // Position 0 is the first record; with no names nameCode is left unchanged.
      if (first->LoadAt(0)) nameCode = first->GetFieldString(NameFields::Code);
    };
    const StPrintingWindowHooks lent(std::move(hooks));
    // Cancelling returns false without an alert, unlike a failed print below.
    if (!RunModalForm(new CStmtForm, kStatementForm, &options, nullptr)) return false;
  }
  CSelection* names = chosen();
  std::string error;
  if (!PrintStatements(options, names, error)) {
    DoAlert("The statements could not be printed", error.c_str(), 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    return false;
  }
  if (options.destination == kStatementsToPDF) LogMessage("[INFO] statements written to %s", options.output.c_str());
  return true;
}

bool PrintStatementsOfNames(CSelection& highlighted, CSelection& listed) {
  // Fresh options: the preview is the destination offered and highlightedOnly starts on. Apart
  // from what the document remembers, the choices end with this call.
  StatementOptions options;
  return RunPrintStatements(options, &highlighted, &listed);
}
