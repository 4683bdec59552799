// The statement import without a window: a bank statement brought in by the shell's
// "import" command or a script's Import (the shared import operation, api_import.h) is read
// (QIF, OFX/QFX/QBO, or a statement importer script of the "Bank Statement Importers"
// plug-in folders), coded by the auto-allocation rules and the document's statement
// settings, checked and accepted (statement_accept.h) as the Statement Coding window
// accepts it. Lines that repeat transactions of the books are recognised and skipped,
// whatever the auto-reconcile option; with it, the bank lines of the statement are marked
// for the next reconciliation of the bank account.
//
// Nothing is created unless the whole statement reads cleanly and every line passes its
// check: a file that is no statement, a line that cannot be read, a line dated after the
// current period (periods are not opened without a user to ask) or one that fails the
// accept's checks refuses the import with messages naming the lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/associative_list.h"
#include "foundation/dates.h"
#include "import/qif_statement.h"
#include "import/statement_line.h"

// The document's statement settings (general texts and booleans).
constexpr char kStatementBankSetting[] = "qifBank";
constexpr char kStatementIncomeSetting[] = "qifIncomeDefault";
constexpr char kStatementExpenseSetting[] = "qifExpenseDefault";
// The source of statement files read by the built-in readers (the Statement Coding
// window's first source item); a bank account's ImportFormat keeps its first 9 bytes.
constexpr char kBuiltInStatementSource[] = "QIF/QBO/OFX";
// Statement files larger than this are refused before they are read.
constexpr std::size_t kLargestStatementFile = 64u << 20;
// The map text that asks for a statement import.
constexpr char kStatementMapKeyword[] = ":/STATEMENT";

// Whether a source is a bank statement: by the file name's extension (qif, ofx, qfx, qbo,
// any case), or by its head: an OFX header ("OFXHEADER:", "DATA:OFXSGML", "<?OFX"), an
// <OFX> element, or a first line beginning "!Type:".
bool IsStatementSource(std::string_view path, std::string_view head);

struct StatementImportOutcome {
  std::string error;  // empty on success; else the messages, one a line
  std::int32_t created = 0;
  std::int32_t matched = 0;   // lines that repeat transactions of the books
  std::int32_t skipped = 0;   // lines a rule said to skip
  std::int32_t ignored = 0;   // lines outside the date range
  std::int32_t marked = 0;    // bank lines of the books marked for reconciliation
  std::int32_t held = 0;
  std::uint32_t lastSequence = 0;
};

// Imports the statement of text (path: the file it came from, "" for data given as text).
// Parameters (names in any case): bank (the bank account; default the document's
// statement bank account), income and expense (default accounts; the document's),
// autoreconcile and swap ("true" or "false"; the document's options), from and to (a date
// range, dates as the document reads them; lines outside are ignored), source (the name of
// a statement importer script to run instead of the built-in readers; "Bank Feed..."
// names also turn on fuzzy invoice matching).
StatementImportOutcome ImportStatement(const std::string& text, const std::string& path,
                                       const AssociativeList& parameters);
// "created: %d; updated: 0; matched: %d; skipped: %d; ignored: %d; marked: %d", with
// "; held: %d" when some were held.
std::string StatementImportSummary(const StatementImportOutcome& outcome);

// ---- Statement importer scripts ----
// The folder, inside the standard and the custom plug-ins folders, of the scripts.
constexpr char kStatementImportersFolder[] = "Bank Statement Importers";
// Runs the importer script named source (".rororudu" added), the standard plug-ins
// folder's before the custom one's: its Load handler adds lines through
// AddStatementTransaction to pending, coded as options say, and its File_Open("STDIN")
// reads the statement (path, or text written to a temporary file). False, with message,
// when no such script is found or it does not compile.
bool RunStatementImporterScript(const std::string& source, const std::string& text, const std::string& path,
                                const StatementReadOptions& options, StatementLines& pending, std::string& message);
// The operation behind AddStatementTransaction: the line joins the statement of the
// importer script that runs (at its front with atTop), coded by the rules as a statement
// reader codes it; false when no statement is being imported. Installed into the built-ins
// at start-up.
bool AddStatementTransactionLine(const std::string& reference, Date1904 date, const std::string& toFrom,
                                 const std::string& description, double amount, bool atTop);
void InstallStatementLineReceiver();
