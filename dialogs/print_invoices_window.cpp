#include "dialogs/print_invoices_window.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "accounting/periods.h"
#include "controls/icon_pane.h"
#include "controls/popup.h"
#include "dialogs/layout_form_window.h"
#include "documents/global.h"
#include "documents/window_choices.h"
#include "export/custom_export_report.h"
#include "forms/detail_form_printer.h"
#include "forms/form_printer.h"
#include "forms/invc_form_printer.h"
#include "forms/layout_printing.h"
#include "forms/remt_form_printer.h"
#include "foundation/dates.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "dialogs/layout_preview_item.h"
#include "dialogs/list_print.h"
#include "dialogs/printing_window_hooks.h"
#include "output/mail_values.h"
#include "output/pdf_device.h"
#include "output/preview_output.h"
#include "output/preview_shower.h"
#include "output/spool_file.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/name.h"
#include "records/owned_record.h"
#include "records/privileges.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "reports/interp/report_interpreter.h"
#include "reports/report_device.h"
#include "reports/report_file.h"
#include "reports/run/report_run.h"
#include "reports/run/report_settings.h"
#include "reports/run/report_signatures.h"
#include "script/builtins/report_variables.h"
#include "script/global_value_source.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "selection/search_expression.h"
#include "storage/file_types.h"
#include "storage/plugin_folders.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"
#include "ui/framework/framework_tables.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"

namespace {

// "Print Unposted Invoices".
// Messages 65 "... have not been posted. Please post them before printing." and 66 "Some
// ... Only the posted ones will be printed."
constexpr int kNonePostedMessage = 65, kSomeNotPostedMessage = 66;
// The database transaction that marks the transactions a plain form printed.

// The document's remittance-advice choice for invoices, kept as its opposite.
constexpr const char* kInvoiceAdviceOff = "invoiceRemitAdviceOff";

CPopup* Popup(CForm& form, std::int16_t item) { return dynamic_cast<CPopup*>(form.GetPane(item)); }

std::string FileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

FourCharCode LayoutType(const std::string& path) {
  const std::string extension = std::filesystem::path(path).extension().string();
  return extension.size() > 1 ? FileTypeFromExtension(Lower(extension.substr(1))) : 0;
}

// The form popup's entries in order: the plain forms by name, a separator (no path) when
// there are layouts too, then the layouts by file name.
struct FormEntry {
  std::string text, path;
};
std::vector<FormEntry> FormEntries(const TransactionFormOptions& options) {
  std::vector<FormEntry> entries;
  for (const std::string& path : options.plain) entries.push_back({std::filesystem::path(path).stem().string(), path});
  if (!options.plain.empty() && !options.layouts.empty()) entries.push_back({"(-", ""});
  for (const std::string& path : options.layouts) entries.push_back({FileName(path), path});
  return entries;
}

bool IsPlain(const TransactionFormOptions& options, const std::string& path) {
  return !path.empty() && std::find(options.plain.begin(), options.plain.end(), path) != options.plain.end();
}

std::string TypeOf(CRecord& transaction) {
  Str255 type;
  return PStrToString(transaction.ShortFieldText(TransactionFields::Type, type));
}

// The record name of a transaction type, for the window's title.
std::string RecordNameOfType(const std::string& type) {
  static const std::map<std::string, std::string> kNames = {
      {"CI", "Purchase Invoice"}, {"CP", "Payment"}, {"CR", "Receipt"},       {"DI", "Sales Invoice"},
      {"PO", "Purchase Order"},   {"QU", "Quote"},   {"SO", "Sales Order"}};
  const auto found = kNames.find(type.substr(0, 2));
  return found == kNames.end() ? "Transaction Form" : found->second;
}

// Whether the user may print only the posted sales invoices and receipts of the type.
bool PostedOnly(const std::string& type) {
  return (type == "DI" || type == "CR") && !RecordPrivilegeCheck(kPrintUnpostedPrivilege, true);
}

// A copy of the transactions narrowed to the posted ones.
CSelection* PostedOf(CSelection& transactions) {
  auto* posted = static_cast<CSelection*>(transactions.Clone());
  RunSearchExpression("Status = `P@`", posted, false, true, nullptr, true);
  return posted;
}

// Tells the user when the unposted sales invoices and receipts are left out for a user who
// may not print them; false (the user told) when none is left.
bool LeaveOutUnposted(const std::string& type, CSelection& transactions) {
  if (!PostedOnly(type)) return true;
  Owned<CSelection> posted(PostedOf(transactions));
  if (posted->Count() == 0) {
    ErrorAlert(2, kNonePostedMessage);
    return false;
  }
  // The invoice printer leaves the unposted ones out.
  if (posted->Count() < transactions.Count()) ErrorAlert(2, kSomeNotPostedMessage);
  return true;
}

std::int32_t OutputKind(std::int16_t destination) {
  switch (destination) {
    case kTransactionFormsToPDF:
      return kFormOutputPDF;
    case kTransactionFormsToPrinter:
      return kFormOutputPrinter;
    case kTransactionFormsToEmail:
      return kFormOutputEmail;
    default:
      return kFormOutputPreview;
  }
}

// The output's name: the title of the only transaction, else the plural of the type's name.
std::string OutputTitle(CSelection& transactions, const std::string& type) {
  if (transactions.Count() == 1) {
    OwnedRecord transaction = NewRecordOnSelection(kTransactionTable);
    transaction->Selection()->UseSelection(&transactions, false);
    if (transaction->LoadAt(0)) {
      Str255 ourRef;
      const std::string title = CINVCFormPrinter::TitleForType(
          TypeOf(*transaction), PStrToString(transaction->ShortFieldText(TransactionFields::OurRef, ourRef)));
      if (!title.empty()) return title;
    }
  }
  return PluralRecordName(RecordNameOfType(type));
}

}  // namespace

std::string PrintTransactionFormsTitle(const std::string& type) {
  return "Print " + PluralRecordName(RecordNameOfType(type));
}

std::int16_t RememberedTransactionFormId(const std::string& type) {
  static const std::map<std::string, std::int16_t> kIds = {{"DI", 204}, {"CI", 216}, {"CR", 217}, {"CP", 218},
                                                           {"QU", 219}, {"SO", 220}, {"PO", 221}};
  const auto found = kIds.find(type.substr(0, std::min<std::size_t>(2, type.size())));
  return found == kIds.end() ? 204 : found->second;
}

std::vector<std::string> TransactionLayouts(bool remittances) {
  std::vector<FourCharCode> kinds = {MakeFourCharCode("INVC")};
  if (remittances) kinds.push_back(MakeFourCharCode("REMT"));
  return FormLayoutsOfKinds(kinds);
}

namespace {

// The files of the kinds in the sub-folder (may be empty) of each forms folder, custom first,
// looked for as deep as depth folders below it; sorted within each.
std::vector<std::string> FormFilesOfKinds(const std::filesystem::path& sub, const std::vector<FourCharCode>& kinds,
                                          int depth) {
  SetUpPlugInFolders();
  std::vector<std::string> paths;
  for (PlugInFolder which : {PlugInFolder::CustomForms, PlugInFolder::StandardForms}) {
    const std::string base = PlugInFolderSpec(which).GetPathString();
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(base) / sub;
    if (base.empty() || !std::filesystem::is_directory(folder, error)) continue;
    std::vector<std::string> found;
    for (auto entry = std::filesystem::recursive_directory_iterator(folder, error);
         !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
      if (entry.depth() > depth) {
        entry.disable_recursion_pending();
        continue;
      }
      if (!entry->is_regular_file(error)) continue;
      if (std::find(kinds.begin(), kinds.end(), LayoutType(entry->path().string())) != kinds.end())
        found.push_back(entry->path().string());
    }
    std::sort(found.begin(), found.end());
    paths.insert(paths.end(), found.begin(), found.end());
  }
  return paths;
}

}  // namespace

std::vector<std::string> PlainTransactionForms() {
  return FormFilesOfKinds(std::filesystem::path("Plain") / "Invoices", {kCustomReportType}, 0);
}

std::vector<std::string> FormLayoutsOfKinds(const std::vector<FourCharCode>& kinds) {
  return FormFilesOfKinds({}, kinds, 1);
}

void CPrintInvoices::Setup(void* parameter) {
  mOptions = static_cast<TransactionFormOptions*>(parameter);
  if (!mOptions) return;
  if (window) CWindow::SetTitle(window, mOptions->title.empty() ? PrintTransactionFormsTitle(mOptions->type) : mOptions->title);
  if (CPopup* forms = Popup(*this, M_FORM)) {
    std::vector<std::string> texts;
    for (const FormEntry& entry : FormEntries(*mOptions)) {
      entry.path.empty() ? forms->AppendItems(entry.text) : forms->AppendLiteralItem(entry.text);
      texts.push_back(entry.path.empty() ? std::string() : entry.text);
    }
    // The form the document remembers for the type, else the first.
    const std::int16_t remembered = FindDocumentPopupChoice(texts, RememberedTransactionFormId(mOptions->type));
    forms->SetValue(remembered);
    if (auto* pin = dynamic_cast<CXIconPane*>(GetPane(B_PIN))) {
      pin->toggleKind = 1;
      pin->SetValue(remembered > 1 ? 1 : 0);
    }
  }
  if (CPopup* where = Popup(*this, M_WHERE)) where->SetValue(mOptions->destination);
  SetChecked(C_COPY, mOptions->printCopy);
  if (mOptions->type == "DI") mOptions->includeRemit = RememberedChoice(kInvoiceAdviceOff) == 0;
  SetChecked(C_ADVICE, mOptions->includeRemit);
  SetTextString(E_MESSAGE, mOptions->message);
  // The highlight option shows only when the list has highlighted transactions.
  const bool option = mOptions->highlighted > 0 && mOptions->listed > 0;
  option ? SetChecked(C_HIGHLIGHT, mOptions->highlightedOnly) : HideItem(C_HIGHLIGHT);
  SetTextString(T_HIGHLIGHTED, PrintedRecordsText(option ? mOptions->highlighted : 0,
                                                  option ? mOptions->listed
                                                         : std::max(mOptions->highlighted, mOptions->listed)));
  ItemHit(0);
}

void CPrintInvoices::ItemHit(std::int16_t item) {
  if (item == B_LAYOUT) return ChangeLayoutPage(ChosenPath());
  if (item == 0 || item == M_FORM) {
    // Another form is remembered only when pinned again.
    if (auto* pin = dynamic_cast<CXIconPane*>(GetPane(B_PIN)); pin && item == M_FORM) pin->SetValue(0);
    // "Include Remittance Advice" belongs to the plain forms: hidden while a layout is
    // chosen (the choice is still defined for it); "Layout..." to the layouts.
    const bool plain = IsPlain(*mOptions, ChosenPath());
    plain ? ShowItem(C_ADVICE) : HideItem(C_ADVICE);
    plain || ChosenPath().empty() ? HideItem(B_LAYOUT) : ShowItem(B_LAYOUT);
    return ShowLayoutPreview(*this, P_PAGE, plain ? std::string() : ChosenPath());
  }
  CForm::ItemHit(item);
}

std::string CPrintInvoices::ChosenPath() {
  const std::int16_t chosen = mOptions && Popup(*this, M_FORM) ? Popup(*this, M_FORM)->GetValue() : 0;
  const std::vector<FormEntry> entries = mOptions ? FormEntries(*mOptions) : std::vector<FormEntry>();
  return chosen >= 1 && std::size_t(chosen) <= entries.size() ? entries[std::size_t(chosen - 1)].path : "";
}

void CPrintInvoices::After() {
  if (mOptions) {
    mOptions->printCopy = IsSet(C_COPY);
    mOptions->includeRemit = IsSet(C_ADVICE);
    mOptions->highlightedOnly = mOptions->highlighted == 0 || IsSet(C_HIGHLIGHT);
    mOptions->message = GetTextString(E_MESSAGE);
    if (CPopup* where = Popup(*this, M_WHERE)) mOptions->destination = where->GetValue();
    mOptions->chosen = ChosenPath();
    auto* pin = dynamic_cast<CXIconPane*>(GetPane(B_PIN));
    if (!mOptions->chosen.empty() && pin && pin->state != 0) {
      const std::int16_t chosen = Popup(*this, M_FORM)->GetValue();
      SaveDocumentPopupChoice(FormEntries(*mOptions)[std::size_t(chosen - 1)].text,
                              RememberedTransactionFormId(mOptions->type));
    }
    if (mOptions->type == "DI") RememberChoice(kInvoiceAdviceOff, mOptions->includeRemit ? 0 : 1);
  }
  if (window) window->Hide();
  CForm::After();
}

namespace {

// The sequence number of the transaction whose message is being spooled; 0 between them.
std::uint32_t sMailSequence = 0;

// While a plain form is spooled for e-mail, the report writer's loops tell each transaction
// they reach: its pages are marked as a message of its own (its name's address when exactly
// one name has its code, its sequence number and its title as the attachment's name), and
// leaving it ends the message's pages.
void MarkMailMessage(CReport* report, CRecord* record, int phase) {
  if (!report || !record || record->TableNumber() != kTransactionTable) return;
  if (phase == 1) {
    report->AddSpoolMeta("eject:");
    report->ForcePageBreak();
    sMailSequence = 0;
    return;
  }
  const auto sequence = RawValue<std::uint32_t>(*record, TransactionFields::SequenceNumber);
  if (sequence == sMailSequence) return;
  sMailSequence = sequence;
  Str255 text;
  const std::string code = PStrToString(record->ShortFieldText(TransactionFields::NameCode, text));
  OwnedRecord name = NewRecordOnSelection(kNameTable);
  const auto value = StoredTextValue(kNameTable, NameFields::Code, code);
  name->Selection()->Search(kSearchNew, NameFields::Code, kRelationEqual, std::intptr_t(value.data()));
  if (name->Selection()->Count() == 1 && name->LoadAt(0)) {
    const std::string address = name->GetFieldString(NameFields::eMail);
    if (!address.empty()) report->AddSpoolMeta("mailto:" + address);
  }
  report->AddSpoolMeta("trnseq:" + std::to_string(sequence));
  const std::string title = CINVCFormPrinter::TitleForType(
      TypeOf(*record), PStrToString(record->ShortFieldText(TransactionFields::OurRef, text)));
  if (!title.empty()) report->AddSpoolMeta("job:" + title);
}

// The plain form (a custom report) over the transactions, to the options' destination, with
// "Message", "Print_Copy" and "Include_Remit" defined and today's period as its range; the
// transactions are then marked printed, in one database transaction.
bool PrintPlainForm(TransactionFormOptions& options, CSelection& given, std::string& error) {
  // A plain form can run scripts: in a document with users it runs only signed for the user
  // (who is told otherwise).
  if (!IsPathSignedForUser(options.chosen, nullptr, false)) return false;
  // The report prints what it is given: the unposted are left out here.
  Owned<CSelection> posted(PostedOnly(options.type) ? PostedOf(given) : nullptr);
  CSelection& transactions = posted ? *posted : given;
  ReportRequest request;
  request.destination = options.destination == kTransactionFormsToPDF       ? kReportPDF
                        : options.destination == kTransactionFormsToPrinter ? kReportPrinter
                                                                            : kReportPreview;
  // E-mail: spooled with each transaction marked as a message of its own, then mailed.
  const bool email = options.destination == kTransactionFormsToEmail;
  if (email) {
    sMailSequence = 0;
    request.loopRecordHook = &MarkMailMessage;
  }
  request.title = transactions.Count() == 1 ? OutputTitle(transactions, options.type)
                                            : std::filesystem::path(options.chosen).stem().string();
  if (options.destination == kTransactionFormsToPDF) {
    if (options.output.empty()) options.output = DefaultListPrintPath(request.title);
    request.outputFile = options.output;
  }
  // Today as the range; the current period when today lies outside the periods.
  std::uint32_t today = DateToday();
  if (ReportRangePeriod(today) == 0 && CPeriods::Installed()) today = std::uint32_t(CPeriods::Installed()->Current());
  request.from = request.to = today;
  using Kind = CustomExportVariable::Kind;
  const std::vector<CustomExportVariable> variables = {
      {Kind::kText, "Message", options.message},
      {Kind::kNumber, "Print_Copy", "", options.printCopy ? 1.0 : 0.0},
      {Kind::kNumber, "Include_Remit", "", options.includeRemit ? 1.0 : 0.0}};
  const bool ran = RunCustomReportOver(options.chosen, transactions, variables, request, error);
  if (!ran) return false;
  if (email && !request.spoolPath.empty()) {
    EmailSpoolDocumentPerRecipient(request.spoolPath, request.title, "form");
  } else if (!request.spoolPath.empty() && !ShowSpoolPreview(request.spoolPath, request.title)) {
    LogMessage("[INFO] the forms' preview spool document is %s", request.spoolPath.c_str());
  }
  if (GlobalValueSource().IsReadOnly()) return true;
  StSessionTransaction marking(kTransTaxInvoicePrinted);
  // Slots are counted from 1; e-mail counts twice as printed, and once as e-mailed.
  for (std::int32_t k = 1; k <= transactions.Count(); ++k)
    MarkTransactionPrinted(transactions.SlotAtIndex(k), email ? 2 : 1, email ? 1 : 0, true);
  return true;
}

// Narrows names to the names of the transactions.
void KeepNamesOf(CSelection& transactions, CSelection& names) {
  std::set<std::string> codes;
  OwnedRecord transaction = NewRecordOnSelection(kTransactionTable);
  transaction->Selection()->UseSelection(&transactions, false);
  Str255 text;
  for (std::int32_t i = 0; i < transactions.Count(); ++i)
    if (transaction->LoadAt(i)) codes.insert(PStrToString(transaction->ShortFieldText(TransactionFields::NameCode, text)));
  OwnedRecord name = NewRecordOnSelection(kNameTable);
  name->Selection()->UseSelection(&names, false);
  std::vector<std::int32_t> kept;
  for (std::int32_t i = 0; i < names.Count(); ++i)
    if (name->LoadAt(i) && codes.count(PStrToString(name->ShortFieldText(NameFields::Code, text))))
      kept.push_back(name->Selection()->CurrentSlot());
  names.Clear();
  for (std::int32_t slot : kept) names.AddRecordBySlot(slot);
}

// E-mailed forms: the mail window's subject and texts go with every message; a batch goes
// to its recipients, separate e-mails to each transaction's name under the address choice.
void AddressForms(const SpoolMail& mail, CFormPrinter& printer, CXPrinter& device) {
  auto* pdf = dynamic_cast<CXPDFer*>(&device);
  if (!pdf) return;
  pdf->subjectTemplate = mail.subject;
  pdf->textBody = mail.text;
  pdf->htmlBody = mail.html;
  if (mail.separate) return MailEachRecordToItsName(printer, device, mail.subject);
  pdf->separateEmailsPerRecord = false;
  printer.contactRoles = 0;
  printer.recipient = mail.recipients;
}

}  // namespace

bool PrintTransactionForms(TransactionFormOptions& options, CSelection& transactions, std::string& error) {
  error.clear();
  if (options.chosen.empty()) {
    error = "no form was chosen";
    return false;
  }
  if (transactions.Count() == 0) {
    error = "there are no transactions to print";
    return false;
  }
  if (!LeaveOutUnposted(options.type, transactions)) return false;
  if (IsPlain(options, options.chosen)) return PrintPlainForm(options, transactions, error);
  const std::int32_t kind = OutputKind(options.destination);
  const FourCharCode type = LayoutType(options.chosen);
  std::unique_ptr<CXPrinter> device = MakeFormDevice(kind);
  if (kind == kFormOutputPDF) {
    if (options.output.empty())
      options.output = DefaultListPrintPath(transactions.TableNumber() == kTransactionTable
                                                ? OutputTitle(transactions, options.type)
                                                : options.title);
    device->outputFile = options.output;
  }
  const std::string* message = &options.message;
  std::string none;
  // The window's options are the run's own variables, in front of the current names for the
  // run and disposed after it (the printer's defaults give way to them): the global
  // statement variables are left as they were.
  CNameTable settings(nullptr, "forms");
  const StReportSettings disposed(settings);
  const StCallerVariables inFront(&settings);
  Owned<CFormPrinter> printer;
  Owned<CSelection> details;
  CSelection* printed = &transactions;
  if (Lower(FileName(options.chosen)).find("by detail line") != std::string::npos) {
    printer.reset(new CDetailFormPrinter);
    details.reset(DetailLinesOf(transactions));
    printed = details.get();
  } else if (type == MakeFourCharCode("REMT")) {
    // Each payment with the invoices it settles; the message belongs to invoices.
    printer.reset(new CREMTFormPrinter);
    message = &none;
  } else if (type != MakeFourCharCode("INVC")) {
    // A form of another kind's records (a job form) prints through that kind's printer.
    printer.reset(MakeFormPrinter(type));
  } else {
    printer.reset(MakeFormPrinter(MakeFourCharCode("INVC")));
  }
  if (!printer) return false;
  printer->Init();
  if (kind == kFormOutputEmail) {
    // The invoice and remittance printers address each record; a batch needs its recipients.
    const bool addressesEach =
        dynamic_cast<CINVCFormPrinter*>(printer.get()) || dynamic_cast<CREMTFormPrinter*>(printer.get());
    if (options.mail.separate && !addressesEach) {
      error = "separate e-mails go with transaction layouts only; choose Send Batch";
      return false;
    }
    if (!options.mail.separate && (options.mail.recipients.empty() || options.mail.recipients == "null")) {
      error = "no recipients were given";
      return false;
    }
    AddressForms(options.mail, *printer, *device);
  }
  settings.Insert(NewIdentifier(PStrConstant("Print_Copy"), kValueNumber, options.printCopy ? 1.0 : 0.0));
  settings.Insert(NewIdentifier(PStrConstant("Include_Remit"), kValueNumber, options.includeRemit ? 1.0 : 0.0));
  return PrintLayoutFile(*printer, options.chosen, printed, message, kind, false, device.get(), error);
}

bool RunPrintTransactionForms(TransactionFormOptions& options, CSelection& highlighted, CSelection* listed) {
  if (options.type.empty()) {
    OwnedRecord first = NewRecordOnSelection(kTransactionTable);
    first->Selection()->UseSelection(&highlighted, false);
    if (first->LoadAt(0)) options.type = TypeOf(*first).substr(0, 2);
  }
  if (options.layouts.empty() && options.plain.empty()) {
    options.plain = PlainTransactionForms();
    options.layouts = TransactionLayouts(options.offerRemittances || options.type == "CP");
  }
  if (options.layouts.empty() && options.plain.empty()) {
    DoAlert("There are no transaction forms", "Make a transaction form with File > New > Custom Form.", 0, nullptr,
            kDefaultButtons, nullptr, nullptr, 0);
    return false;
  }
  options.highlighted = highlighted.Count();
  options.listed = listed ? listed->Count() : 0;
  {
    // While the window runs, scripts see the names of the transactions it would print.
    const auto printed = [&]() -> CSelection& { return options.highlightedOnly || !listed ? highlighted : *listed; };
    PrintingWindowHooks hooks;
    hooks.selectNames = [printed](CSelection& names) {
      names.SelectAll();
      KeepNamesOf(printed(), names);
    };
    hooks.mailRecords = [printed](std::uint32_t& transaction, std::string&) {
      OwnedRecord first = NewRecordOnSelection(kTransactionTable);
      first->Selection()->UseSelection(&printed(), false);
      if (first->LoadAt(0)) transaction = RawValue<std::uint32_t>(*first, TransactionFields::SequenceNumber);
    };
    const StPrintingWindowHooks lent(std::move(hooks));
    if (!RunModalForm(new CPrintInvoices, kPrintInvoicesForm, &options, nullptr)) return false;
  }
  return PrintChosenForms(options, options.highlightedOnly || !listed ? highlighted : *listed);
}

bool PrintChosenForms(TransactionFormOptions& options, CSelection& transactions) {
  if (options.destination == kTransactionFormsToEmail && !IsPlain(options, options.chosen)) {
    // Each name can have its own message: the names list shows the transactions' names.
    options.mail = CurrentMailValues();
    options.mail.separatePossible = true;
    options.mail.narrowNames = [&transactions](CSelection& names) { KeepNamesOf(transactions, names); };
    if (!RunMailAttachmentWindow(options.mail)) return false;
  }
  std::string error;
  if (!PrintTransactionForms(options, transactions, error)) {
    if (!error.empty())
      DoAlert("The transactions could not be printed", error.c_str(), 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    return false;
  }
  if (options.destination == kTransactionFormsToPDF) LogMessage("[INFO] transaction forms written to %s", options.output.c_str());
  return true;
}
