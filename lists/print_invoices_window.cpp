/*
 * Prints transactions through a form layout that the user picks in a modal window.
 * RunPrintTransactionForms fills a TransactionFormOptions and lends it to the window: Setup shows
 * its values and After writes the answers back into the same object. PrintTransactionForms then
 * works from those options alone, choosing the output device, the printer class and the selection
 * to print, so it needs a chosen layout beforehand. The last form per transaction type and the
 * remittance choice outlive the window in process-wide statics. The folder scan,
 * FormLayoutsOfKinds, takes the layout kinds as a parameter and so is not tied to transactions.
 */
#include "lists/print_invoices_window.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>

#include "controls/popup.h"
#include "forms/detail_form_printer.h"
#include "forms/form_printer.h"
#include "forms/invc_form_printer.h"
#include "forms/layout_printing.h"
#include "forms/remt_form_printer.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "lists/list_print.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/privileges.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "selection/search_expression.h"
#include "storage/file_types.h"
#include "storage/plugin_folders.h"
#include "ui/framework/framework_tables.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"

namespace {

// Item numbers by which GetPane and the other item calls address the form's controls. The labels
// window numbers its items differently from 5 on, so the two sets cannot be exchanged.
enum : std::int16_t {
  B_OK = 1,
  B_CANCEL = 2,
  M_WHERE = 3,
  M_FORM = 4,
  C_COPY = 5,
  C_ADVICE = 6,
  C_HIGHLIGHT = 7,
  T_HIGHLIGHTED = 8,
  E_MESSAGE = 10
};

// "Print Unposted Invoices".
constexpr std::int16_t kPrintUnpostedPrivilege = 120;
// Messages 65 "... have not been posted. Please post them before printing." and 66 "Some
// ... Only the posted ones will be printed."
constexpr int kNonePostedMessage = 65, kSomeNotPostedMessage = 66;

// The form chosen per remembered-form id, and the remittance-advice choice for invoices.
std::map<std::int16_t, std::string> sChosenForms;
// Kept for sales invoices only: Setup reads it and After writes it just for type "DI".
bool sIncludeRemit = true;
// A further remembered choice needs its initial value restored here too, or it would survive the
// reset.
const ProcessStateReset kReset([] {
  sChosenForms.clear();
  sIncludeRemit = true;
});

// Null when the form has no such item or the item is not a popup, so callers test the result
// before using it.
CPopup* Popup(CForm& form, std::int16_t item) { return dynamic_cast<CPopup*>(form.GetPane(item)); }

std::string FileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// accented letters can have in a plain char.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

// The layout's kind comes from the file name alone; the file is not opened. "Advice.REMT" has the
// extension ".REMT", which is looked up as "remt". A name without an extension, or ending in a
// bare dot, gives 0.
FourCharCode LayoutType(const std::string& path) {
  const std::string extension = std::filesystem::path(path).extension().string();
  return extension.size() > 1 ? FileTypeFromExtension(Lower(extension.substr(1))) : 0;
}

// Gives the value to the innermost holder of the name along the current chain.
void DefineConstant(const char* name, double value) {
  // The new variable has one owner at the end: the name table when there is one, otherwise it is
  // disposed of here.
  CVariable* variable = NewIdentifier(PStrConstant(name), kValueNumber, value);
  if (gNameTable) {
    gNameTable->Define(variable);
  } else {
    variable->Dispose();
  }
}

// The text is copied into a std::string before the local Str255 buffer goes out of scope.
std::string TypeOf(CRecord& transaction) {
  Str255 type;
  return PStrToString(transaction.ShortFieldText(TransactionFields::Type, type));
}

// The record name of a transaction type, for the window's title.
std::string RecordNameOfType(const std::string& type) {
  static const std::map<std::string, std::string> kNames = {
      {"CI", "Purchase Invoice"}, {"CP", "Payment"}, {"CR", "Receipt"},       {"DI", "Sales Invoice"},
      {"PO", "Purchase Order"},   {"QU", "Quote"},   {"SO", "Sales Order"}};
  // Only the first two letters count, and an empty type is allowed: substr(0, 2) of it is empty,
  // which falls through to the general name.
  const auto found = kNames.find(type.substr(0, 2));
  return found == kNames.end() ? "Transaction Form" : found->second;
}

// Narrows a copy of the transactions to the posted ones when the user may not print
// unposted sales invoices and receipts; false (the user told) when none is left.
bool LeaveOutUnposted(const std::string& type, CSelection& transactions) {
  // The comparison is exact, so the type has to be the bare two-letter code, as
  // RunPrintTransactionForms derives it.
  if (type != "DI" && type != "CR") return true;
  if (RecordPrivilegeCheck(kPrintUnpostedPrivilege, true)) return true;
  // The search runs on a clone that serves only for counting; the caller's selection keeps all its
  // records. With 5 transactions of which 3 are posted, message 66 shows and printing goes on;
  // with none posted, message 65 shows and it stops.
  Owned<CSelection> posted(static_cast<CSelection*>(transactions.Clone()));
  RunSearchExpression("Status = `P@`", posted.get(), false, true, nullptr, true);
  if (posted->Count() == 0) {
    ErrorAlert(2, kNonePostedMessage);
    return false;
  }
  // The invoice printer leaves the unposted ones out.
  if (posted->Count() < transactions.Count()) ErrorAlert(2, kSomeNotPostedMessage);
  return true;
}

// A destination other than PDF or printer, known or not, ends up in the preview.
std::int32_t OutputKind(std::int16_t destination) {
  switch (destination) {
    case kTransactionFormsToPDF:
      return kFormOutputPDF;
    case kTransactionFormsToPrinter:
      return kFormOutputPrinter;
    default:
      return kFormOutputPreview;
  }
}

// The output's name: the title of the only transaction, else the plural of the type's name.
std::string OutputTitle(CSelection& transactions, const std::string& type) {
  // A single transaction is loaded to build a title from its own type and reference. If it cannot
  // be loaded or the title comes out empty, control falls through to the plural name below.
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

// Gives the key under which the chosen form is remembered. Unknown and empty types share 204 with
// sales invoices, so a form chosen for one of them is preselected for the others as well.
std::int16_t RememberedTransactionFormId(const std::string& type) {
  static const std::map<std::string, std::int16_t> kIds = {{"DI", 204}, {"CI", 216}, {"CR", 217}, {"CP", 218},
                                                           {"QU", 219}, {"SO", 220}, {"PO", 221}};
  const auto found = kIds.find(type.substr(0, std::min<std::size_t>(2, type.size())));
  return found == kIds.end() ? 204 : found->second;
}

// Remittance layouts are an addition to the invoice layouts, never a replacement. The kinds do not
// group the result: files of both kinds are sorted together by path.
std::vector<std::string> TransactionLayouts(bool remittances) {
  std::vector<FourCharCode> kinds = {MakeFourCharCode("INVC")};
  if (remittances) kinds.push_back(MakeFourCharCode("REMT"));
  return FormLayoutsOfKinds(kinds);
}

// Returns full paths, the custom folder's before the standard folder's, each group sorted by
// itself because directory iteration has no defined order. The same file name in both folders
// gives two entries, so callers identify a layout by its position or path and not by the name
// shown.
std::vector<std::string> FormLayoutsOfKinds(const std::vector<FourCharCode>& kinds) {
  SetUpPlugInFolders();
  std::vector<std::string> paths;
  for (PlugInFolder which : {PlugInFolder::CustomForms, PlugInFolder::StandardForms}) {
    const std::string folder = PlugInFolderSpec(which).GetPathString();
    std::error_code error;
    // A missing or unset folder is passed over, so the result may be empty; callers test for that
    // before opening a window.
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) continue;
    std::vector<std::string> found;
    // The error_code forms keep an unreadable directory from throwing. An error in advancing ends
    // the scan of this folder, and what was found up to then is kept.
    for (auto entry = std::filesystem::recursive_directory_iterator(folder, error);
         !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
      // Depth 0 is the folder itself and depth 1 its direct subfolders. Files one level further
      // down are skipped, and recursion is switched off there so that deeper trees are not walked.
      if (entry.depth() > 1) {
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

void CPrintInvoices::Setup(void* parameter) {
  // The options belong to the caller and must outlive the window, since After writes into them.
  // With a null parameter the form stays unfilled and After skips its write-back.
  mOptions = static_cast<TransactionFormOptions*>(parameter);
  if (!mOptions) return;
  if (window) CWindow::SetTitle(window, mOptions->title.empty() ? PrintTransactionFormsTitle(mOptions->type) : mOptions->title);
  if (CPopup* forms = Popup(*this, M_FORM)) {
    // Items are appended in the order of the layouts, so popup value n stands for layouts[n - 1].
    // After relies on this to turn the value back into a path.
    for (const std::string& path : mOptions->layouts) forms->AppendLiteralItem(FileName(path));
    // The form remembered for the type, else the first.
    std::int16_t chosen = 1;
    const auto remembered = sChosenForms.find(RememberedTransactionFormId(mOptions->type));
    // The remembered form is compared by full path. If it is no longer among the layouts, no index
    // matches and the first item stays chosen.
    for (std::size_t i = 0; remembered != sChosenForms.end() && i < mOptions->layouts.size(); ++i)
      if (mOptions->layouts[i] == remembered->second) chosen = std::int16_t(i + 1);
    forms->SetValue(chosen);
  }
  if (CPopup* where = Popup(*this, M_WHERE)) where->SetValue(mOptions->destination);
  SetChecked(C_COPY, mOptions->printCopy);
  // For sales invoices the last choice made in this process overrides what the caller passed in;
  // other types keep the caller's value.
  if (mOptions->type == "DI") mOptions->includeRemit = sIncludeRemit;
  SetChecked(C_ADVICE, mOptions->includeRemit);
  SetTextString(E_MESSAGE, mOptions->message);
  // The highlight option shows only when the list has highlighted transactions.
  if (mOptions->highlighted > 0 && mOptions->listed > 0) {
    // With 2 highlighted of 10 listed the text reads "2 selected records out of 10". In the other
    // branch the larger count is shown, so 0 and 10 give "10 records in list".
    SetChecked(C_HIGHLIGHT, mOptions->highlightedOnly);
    SetTextString(T_HIGHLIGHTED, std::to_string(mOptions->highlighted) + " selected record" +
                                     (mOptions->highlighted == 1 ? "" : "s") + " out of " +
                                     std::to_string(mOptions->listed));
  } else {
    HideItem(C_HIGHLIGHT);
    SetTextString(T_HIGHLIGHTED, std::to_string(std::max(mOptions->highlighted, mOptions->listed)) + " records in list");
  }
  // Item 0 stands for no control: it runs the same update as a change of form, so the window opens
  // in the right state.
  ItemHit(0);
}

void CPrintInvoices::ItemHit(std::int16_t item) {
  if (item == 0 || item == M_FORM) {
    // "Include Remittance Advice" belongs to the plain forms, which this window does not
    // offer: it stays hidden while a layout is chosen; the choice is still defined for it.
    HideItem(C_ADVICE);
    return;
  }
  CForm::ItemHit(item);
}

// Copies the controls back into the shared options, which is how the answers reach
// RunPrintTransactionForms once the modal run is over.
void CPrintInvoices::After() {
  if (mOptions) {
    mOptions->printCopy = IsSet(C_COPY);
    mOptions->includeRemit = IsSet(C_ADVICE);
    mOptions->highlightedOnly = mOptions->highlighted == 0 || IsSet(C_HIGHLIGHT);
    mOptions->message = GetTextString(E_MESSAGE);
    if (CPopup* where = Popup(*this, M_WHERE)) mOptions->destination = where->GetValue();
    const std::int16_t chosen = Popup(*this, M_FORM) ? Popup(*this, M_FORM)->GetValue() : 0;
    // Without a popup the value is 0, and options.chosen keeps what it had. If that is empty,
    // PrintTransactionForms reports that no form was chosen.
    if (chosen >= 1 && std::size_t(chosen) <= mOptions->layouts.size()) {
      mOptions->chosen = mOptions->layouts[chosen - 1];
      sChosenForms[RememberedTransactionFormId(mOptions->type)] = mOptions->chosen;
    }
    if (mOptions->type == "DI") sIncludeRemit = mOptions->includeRemit;
  }
  if (window) window->Hide();
  CForm::After();
}

// False with a text in error asks the caller to report it. After the check for unposted
// transactions the text stays empty, because that check has already shown its own alert.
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
  const std::int32_t kind = OutputKind(options.destination);
  const FourCharCode type = LayoutType(options.chosen);
  std::unique_ptr<CXPrinter> device = MakeFormDevice(kind);
  // A path given by the caller is kept. Otherwise one is derived and stored in the options, where
  // RunPrintTransactionForms finds it for its log line. For records of another table the name
  // comes from options.title, because OutputTitle loads transactions.
  if (kind == kFormOutputPDF) {
    if (options.output.empty())
      options.output = DefaultListPrintPath(transactions.TableNumber() == kTransactionTable
                                                ? OutputTitle(transactions, options.type)
                                                : options.title);
    device->outputFile = options.output;
  }
  const std::string* message = &options.message;
  // Declared, like details, outside the branches, because message and printed may point to them
  // until PrintLayoutFile returns.
  std::string none;
  Owned<CFormPrinter> printer;
  Owned<CSelection> details;
  CSelection* printed = &transactions;
  // The file name decides before the layout type does, in any letter case: "Invoice By Detail
  // Line.invc" goes to the detail printer although its type is INVC. The transactions are then
  // replaced by their detail lines as the records printed.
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
    // Made first: making it defines the layout's defaults, which the window's choices replace.
    printer.reset(MakeFormPrinter(MakeFourCharCode("INVC")));
  }
  if (!printer) return false;
  printer->Init();
  // Has to follow the creation of the printer. Defined earlier, the two constants would be
  // replaced by the layout's defaults.
  DefineConstant("Print_Copy", options.printCopy ? 1 : 0);
  DefineConstant("Include_Remit", options.includeRemit ? 1 : 0);
  return PrintLayoutFile(*printer, options.chosen, printed, message, kind, false, device.get(), error);
}

bool RunPrintTransactionForms(TransactionFormOptions& options, CSelection& highlighted, CSelection* listed) {
  // The type comes from the first highlighted transaction, cut to two letters to suit the exact
  // comparisons elsewhere. If no record loads it stays empty, and the general names and the
  // fallback id apply.
  if (options.type.empty()) {
    OwnedRecord first = NewRecordOnSelection(kTransactionTable);
    first->Selection()->UseSelection(&highlighted, false);
    if (first->LoadAt(0)) options.type = TypeOf(*first).substr(0, 2);
  }
  // A caller may supply its own layouts; the folders are searched only when it did not. Payments
  // get remittance layouts even if the caller did not ask for them.
  if (options.layouts.empty()) options.layouts = TransactionLayouts(options.offerRemittances || options.type == "CP");
  if (options.layouts.empty()) {
    DoAlert("There are no transaction forms", "Make a transaction form with File > New > Custom Form.", 0, nullptr,
            kDefaultButtons, nullptr, nullptr, 0);
    return false;
  }
  options.highlighted = highlighted.Count();
  options.listed = listed ? listed->Count() : 0;
  if (!RunModalForm(new CPrintInvoices, kPrintInvoicesForm, &options, nullptr)) return false;
  // *listed is reached only when listed is not null, as the condition covers both tests.
  CSelection& transactions = options.highlightedOnly || !listed ? highlighted : *listed;
  std::string error;
  if (!PrintTransactionForms(options, transactions, error)) {
    if (!error.empty())
      DoAlert("The transactions could not be printed", error.c_str(), 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    return false;
  }
  if (options.destination == kTransactionFormsToPDF) LogMessage("[INFO] transaction forms written to %s", options.output.c_str());
  return true;
}
