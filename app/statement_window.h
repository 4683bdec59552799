// CStmtForm: the Print Statements window (FORM 12848 "F_STATEMENT"), opened by Command >
// Print Statements (2017, Ctrl+]). The user picks the built-in "Plain" statement or a
// statement layout of the forms folders (file type 'STMT'), the statement date, whether to omit names with zero or credit
// balances, an optional message and where the statements go (the preview, the printer, a
// PDF file in the user's documents, or an e-mail to each name). The statements print through the statement printer
// for every debtor (names of customer type 2 and kind 1 or more, in code order), with the
// options as the layout's constants "Omit_Zero", "Omit_Credit" and "Stmt_Date" and the
// message as "Message"; the plain statement is written through the report device, with a
// remittance advice when "Include Remittance Advice" is set. Opened from the Names list, the
// window prints the list's names, or only those highlighted there while "Print Highlighted
// Records Only" is on (branches then print on their own). "Layout..." opens the Form Layout
// window on the chosen layout's page. The document remembers the statement kind chosen
// while the push pin beside it is in (it starts in when a kind is remembered; choosing
// another kind releases it). Modal, main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/dates.h"
#include "ui/framework/form.h"

class CSelection;
struct PlainStatementRun;

constexpr std::int16_t kStatementForm = 12848;

// Destinations, the lines of the window's output popup.
constexpr std::int16_t kStatementsToPreview = 1;
constexpr std::int16_t kStatementsToPrinter = 2;
constexpr std::int16_t kStatementsToPDF = 3;
// One e-mail per name, to the name's address, with the subject and text of the mail values.
constexpr std::int16_t kStatementsToEmail = 4;

struct StatementOptions {
  std::vector<std::string> layouts;  // the statement layouts offered (paths), after "Plain"
  std::string chosen;                // the one to print; empty: the plain statement
  bool includeAdvice = false;        // the plain statement's remittance advice
  Date1904 date = 0;                 // 0: the default statement date
  bool omitZero = false, omitCredit = false;
  std::string message;
  std::int16_t destination = kStatementsToPreview;
  std::string output;  // the PDF to write (destination PDF File); empty: "<documents>/Statements.pdf"
  std::int32_t highlighted = 0, listed = 0;  // the names list's counts; 0, 0: every debtor
  bool highlightedOnly = true;               // print the highlighted names alone (when there are some)
};

class CStmtForm : public CForm {
 public:
  // The window's items, as its FORM numbers them.
  enum Item : std::int16_t {
    B_OK = 1,
    B_CANCEL = 2,
    M_WHERE = 3,
    M_FORM = 4,
    E_DATE = 6,
    C_NOZERO = 7,
    C_NOCRED = 8,
    T_HIGHLIGHTED = 9,
    E_MESSAGE = 11,
    C_ADVICE = 13,
    C_HIGHLIGHT = 14,
    B_LAYOUT = 15,
    B_PIN = 16
  };

  void Setup(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void After() override;

 private:
  // The chosen statement layout's path; empty for "Plain".
  std::string ChosenLayout();

  StatementOptions* mOptions = nullptr;
};

// The statement layouts of the forms folders (custom ones first).
std::vector<std::string> StatementLayouts();
// Today, but not later than the last day of the current period.
Date1904 DefaultStatementDate();
// Every debtor: the names of customer type 2 and kind 1 or more, by code. Owned by the caller.
CSelection* DebtorNames();
// Prints the statements of the names (every debtor when null) as the options say. False with
// error saying why.
bool PrintStatements(StatementOptions& options, CSelection* names, std::string& error);
// The window on the options ("Plain" and the statement layouts of the forms folders when none
// are given), then the statements of every debtor, or of a names list's names: the
// highlighted ones (may be empty) or, with "Print Highlighted Records Only" off, the listed
// ones. Both selections stay the caller's. False when cancelled or nothing printed.
bool RunPrintStatements(StatementOptions& options, CSelection* highlighted = nullptr, CSelection* listed = nullptr);
// Print Statements of the Names list, as the program installs it there.
bool PrintStatementsOfNames(CSelection& highlighted, CSelection& listed);
// The plain statement's heading as the document asks for it: its logo picture (when it
// prints its logo and has one) and its company contact line (when it prints it).
void SetStatementHeading(PlainStatementRun& run);
