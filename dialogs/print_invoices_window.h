// CPrintInvoices: the Print Transaction Forms window (FORM 31191 "F_INVOICES"), which the
// Transactions list opens for its highlighted transactions (Command > Print Invoices...,
// titled by the list's view). The user picks a transaction layout of the forms folders
// ('INVC'; for payments also 'REMT'), whether to print the word "Copy", a message, whether
// to print the highlighted transactions only or the whole list, and where the forms go
// (the preview, the printer, a PDF file or e-mail: a plain form one message per transaction
// to its name's address; a layout's forms as one batch, or each form to its name's own
// addresses with Separate Emails). The window is titled by the type of the first
// transaction ("Print Sales Invoices", "Print Payments" ...). The document remembers the
// form chosen for each type while the push pin beside it is in (it starts in when a form is
// remembered; choosing another form releases it). "Layout..." opens the Form Layout window
// on the chosen layout's page; a layout shows by its thumbnail. Modal, main thread.
//
// Plain forms come first in the form popup: custom reports of the "Plain/Invoices" folders of
// the forms folders, run over the transactions by the report writer (with "Include
// Remittance Advice" offered); the transactions they print are marked printed.
//
// Printing: a layout whose name holds "by detail line" (any letter case) prints one form per
// detail line of the transactions; a remittance layout prints each payment with the invoices
// it settles; any other layout prints through the invoice printer, which marks each
// transaction printed. For a user without "Print Unposted Invoices", sales invoices and
// receipts that are not posted are left out (message 66), and when none is posted nothing
// prints (message 65).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/types.h"
#include "output/spool_mail.h"
#include "ui/framework/form.h"

class CSelection;

constexpr std::int16_t kPrintInvoicesForm = 31191;

// Destinations, the lines of the window's output popup.
constexpr std::int16_t kTransactionFormsToPreview = 1;
constexpr std::int16_t kTransactionFormsToPrinter = 2;
constexpr std::int16_t kTransactionFormsToPDF = 3;
// A plain form: one e-mail per transaction, to its name's address, with the subject and
// text of the mail values. A layout: through the Mail Attachment window (a batch, or
// Separate Emails). The transactions are marked e-mailed.
constexpr std::int16_t kTransactionFormsToEmail = 4;

struct TransactionFormOptions {
  std::string type;                  // the type code of the first transaction ("DI", "CP" ...)
  std::vector<std::string> plain;    // the plain forms offered (report paths), above the layouts
  std::vector<std::string> layouts;  // the layouts offered (paths); both empty: those of the forms folders
  bool offerRemittances = false;     // offer 'REMT' layouts too (payments)
  std::string chosen;                // out: the layout to print
  bool printCopy = false;
  bool includeRemit = false;
  bool highlightedOnly = true;
  std::string message;
  std::int16_t destination = kTransactionFormsToPreview;
  std::string output;  // the PDF to write; empty: "<documents>/<title>.pdf"
  std::int32_t highlighted = 0, listed = 0;  // the counts the window shows
  std::string title;  // the window's title; empty: the one of the type
  std::int16_t remembered = 0;  // the id the chosen layout is remembered under; 0: the type's
  // E-mail: addressed in the Mail Attachment window, one batch to the recipients or, with
  // separate e-mails, each transaction's form to its name at the chosen contact.
  SpoolMail mail;
};

class CPrintInvoices : public CForm {
 public:
  // The window's items, as its FORM numbers them.
  enum Item : std::int16_t {
    B_OK = 1,
    B_CANCEL = 2,
    M_WHERE = 3,
    M_FORM = 4,
    C_COPY = 5,
    C_ADVICE = 6,
    C_HIGHLIGHT = 7,
    T_HIGHLIGHTED = 8,
    E_MESSAGE = 10,
    B_LAYOUT = 11,
    B_PIN = 12,
    P_PAGE = 13
  };

  void Setup(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void After() override;

 private:
  // The path of the form chosen; empty for none (or the separator).
  std::string ChosenPath();

  TransactionFormOptions* mOptions = nullptr;
};

// "Print Sales Invoices", "Print Payments" ... by the type code; "Print Transaction Forms"
// for a type without its own record name.
std::string PrintTransactionFormsTitle(const std::string& type);
// The id under which the form chosen for a type is remembered: 204 "DI", 216 "CI", 217 "CR",
// 218 "CP", 219 "QU", 220 "SO", 221 "PO", 204 any other.
std::int16_t RememberedTransactionFormId(const std::string& type);
// The transaction layouts of the forms folders (custom first, one sub-folder deep), with the
// remittance layouts when asked.
std::vector<std::string> TransactionLayouts(bool remittances);
// The plain forms: the custom reports of the "Plain/Invoices" folders of the forms folders
// (custom first).
std::vector<std::string> PlainTransactionForms();
// The layouts of the forms folders of any of the kinds (custom first, one sub-folder deep).
std::vector<std::string> FormLayoutsOfKinds(const std::vector<FourCharCode>& kinds);

// Prints the records on the chosen layout as the options say (a layout of another kind than
// transactions, such as a job form, prints through its kind's printer); the selection is kept by
// the caller. False with error saying why ("" when the user was told already).
bool PrintTransactionForms(TransactionFormOptions& options, CSelection& transactions, std::string& error);
// After the window: the e-mail addressed (for a layout, in the Mail Attachment window), then
// the print over the records; the user is told why nothing printed. False when cancelled
// or nothing printed.
bool PrintChosenForms(TransactionFormOptions& options, CSelection& records);
// The window for the highlighted transactions (listed: the whole list, printed when the
// user turns "Print Highlighted Records Only" off; may be null), then the print. Both
// selections stay the caller's. False when cancelled or nothing printed (the user told why).
bool RunPrintTransactionForms(TransactionFormOptions& options, CSelection& highlighted, CSelection* listed);
