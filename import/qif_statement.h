// CImportQIF: the reader of bank statements in the Quicken Interchange Format (QIF), and the
// base of the OFX reader (ofx_statement.h). Each statement transaction of the file is built
// in a statement transaction, coded by the auto-allocation rules or the default income or
// expense account, and handed over as statement lines (statement_handover.cpp). Nothing is
// written to the document while reading.
//
// QIF as read: records in the sections "!Type:Bank", "!Type:Ccard", "!Type:Cash",
// "!Type:Invst" and "!Type:Oth" (the whole line, letter case ignored); other "!Type:"
// sections and what comes before the first section are skipped. Lines end in CR LF, LF or
// CR. A record ends at "^" (a last record without it is dropped) and gives lines only when
// it had a "T" amount. Fields: D date, T amount, N reference (its last 11 bytes),
// P payee, M memo (texts at most 255 bytes; text that is not UTF-8 is read as Windows-1252);
// other letters (L, S, E, $, C, A ...) are ignored. A file without a section that is read
// is reported.
//
// Dates: month, day and year ("1/15/24", "01/15/2024", "1/15'24" with "'" before a year
// of this century, " 1/ 5'24" with blanks for zeros), or day first in a document whose date
// order is day first (and for the built-in sample), or year first ("2024-01-15",
// "20240115"); "/", "-" and "." separate; a date without its year is of this year.
// Amounts: an optional sign, digits with "," or "." grouping and a decimal part
// ("-1,234.56", "1.234,56", "12,34"). A date that is no day of the calendar (or is
// missing) and an amount that is no number are reported, naming the file's line, and the
// rest of the file is read; the statement transaction is still handed over, flagged as an
// error. A line of 60000 bytes or more ends the reading there, reported.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/dates.h"
#include "import/statement_line.h"
#include "import/statement_repeats.h"

// How a statement is read and coded.
struct StatementReadOptions {
  std::string bankAccount;  // the statement's bank account code (Contra of its transactions)
  StatementDefaults defaults;
  bool swapPayeeAndMemo = false;  // the payee fills the description and the memo the to/from
  bool dayFirst = false;          // dates read as day, month, year (the built-in sample)
  // Repeats of transactions the books hold are recognised (skipped), and with autoReconcile
  // their open bank lines and the bank lines of the new transactions marked for the next
  // reconciliation.
  bool findRepeats = false;
  bool autoReconcile = false;
  // Transactions dated outside first .. last (both set) are dropped by the OFX reader.
  Date1904 firstDate = 0;
  Date1904 lastDate = 0;
};

// A detail line of the statement transaction: account (with department) and gross, and the
// tax code, tax and net that StashSmart works out.
struct SStatementDetail {
  std::string account;
  double gross = 0;
  std::string taxCode;
  double tax = 0;
  double net = 0;
};

// The statement transaction a reader builds from one record.
struct SStatementTransaction {
  std::string type = "DI";  // "DI" until an amount is read, then "CR" or "CP"
  Date1904 date = 0;
  std::string reference;
  std::string description;
  std::string toFrom;
  std::string contra;
  std::string nameCode;        // a rule gave the money to a customer or supplier
  std::uint32_t invoice = 0;   // a rule gave it to this invoice (OriginatingOrderSeq)
  std::string flag;            // "?" not yet coded, "?skip" skipped by a rule
  double gross = 0;
  std::vector<SStatementDetail> details;
  bool error = false;          // a field of it could not be read
};

// One statement file. The target list receives the lines; the caller keeps it.
class CImportQIF {
 public:
  CImportQIF(const StatementReadOptions& options, StatementLines& target);
  virtual ~CImportQIF() = default;
  CImportQIF(const CImportQIF&) = delete;
  CImportQIF& operator=(const CImportQIF&) = delete;

  // Takes the file's bytes. False, with a message, when they are no statement of this
  // reader's format (QIF: no "!Type:" line at all).
  virtual bool OpenSource(std::string text);
  // Reads the whole file. False when the user stopped it in the progress window (the lines
  // are then not to be taken); the messages tell of lines that could not be read.
  virtual bool Run();
  // "Line %d: " messages of the reading (import message list), in file order.
  const std::vector<std::string>& Messages() const { return mMessages; }

  // ---- The steps the OFX reader shares ----
  // The amount text made readable by the number parser (a decimal point before the last
  // two digits, group separators at every third digit before it), checked; false when it
  // is no amount.
  static bool ReadStatementAmount(const std::string& text, double& amount);

 protected:
  // Clears the statement transaction for a new record.
  void StartTransaction();
  // Sets type and gross from an amount field's text; reports message 16 when it is no
  // amount (the transaction is then flagged).
  void TakeAmount(const std::string& text, const char* field, std::uint32_t line);
  // Codes the statement transaction by the rules; true when the rule says skip.
  bool ApplyAllocationRule();
  // One detail line for the whole gross on the type's default account.
  void MakeDefaultLine();
  // Tax code, tax and net of every detail line (the no-tax setting gives "*").
  void StashSmart();
  // The lines of the statement transaction into the target (statement_handover.cpp).
  virtual void ImportRecord();
  // Line k of the statement transaction: its texts, amount and date, and detail line k's
  // account and gross when there is one.
  CQIFLine NewLine(std::size_t k) const;
  // A first line at the end of the target, a continuation line after the line placed last.
  void PlaceLine(CQIFLine line);
  // Reports "Line %d: " and the message (with extra) and keeps it.
  void ReportLineError(std::uint32_t line, std::int16_t message, const std::string& extra = {});
  // A first line that repeats a transaction the books hold is skipped (statement_repeats.h;
  // byBankLine: the QIF form); otherwise flagged for reconciliation with auto-reconcile.
  void CheckRepeat(CQIFLine& line, bool byBankLine);

  StatementReadOptions mOptions;
  StatementLines& mTarget;
  std::string mText;
  SStatementTransaction mTrans;
  std::uint32_t mTransLine = 0;  // the file line where the statement transaction began
  std::size_t mLastLine = 0;     // index in the target of the line handed over last
  std::vector<std::string> mMessages;
  CStatementRepeats mRepeats;

 private:
  Date1904 ReadDate(const std::string& text) const;
};

// Reads a QIF date: the forms of the header comment by the document's date order (day first
// when dayFirst); 0 when the text is no day of the calendar.
Date1904 ReadQIFDate(std::string_view text, bool dayFirst);
