// CImportTrn: the importer of transactions (table 5) with their detail lines (table 6)
// through the Transaction import map. A transaction's header comes from the columns of one
// source line; its detail lines from the detail columns of that line (a cell may hold
// several values separated by GS, one per detail line) and, when the map names a key
// column, from the following lines that carry the same key. Fields the map asks to work
// out are computed from the others (transaction_fields.cpp); the map's fixed, resolved and
// calculated values are stashed and fitted to their fields (transaction_map_values.cpp);
// every finished transaction is checked and, in the import pass, written unposted
// (transaction_import_check.cpp). The
// transaction's name can be created on the way, missing jobs made, and amounts negated.
//
// Detail lines are keyed by (map detail line, sub-line): map detail line n holds the
// values of the map's "line n" entries, sub-line k the k-th value of a cell (plus the
// values of the earlier lines of the same key).
#pragma once

#include <array>
#include <bitset>
#include <map>
#include <memory>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "accounting/detail_lines.h"
#include "accounting/posting_as_written.h"
#include "accounting/progressive_posting.h"
#include "foundation/dates.h"
#include "foundation/object.h"
#include "import/cleared_image.h"
#include "import/code_lookups.h"
#include "import/field_views.h"
#include "import/field_marks.h"
#include "import/kept_readings.h"
#include "import/repeated_texts.h"
#include "import/stashed_bytes.h"
#include "import/importer.h"
#include "records/schema_tables.h"
#include "records/sub_file.h"
#include "storage/field_codec.h"
#include "storage/text_scanner.h"

class CDetail;
class CPeriods;
class CRecord;
class CSelection;
class CTransaction;
struct ReferenceGlobals;
struct FieldDescriptor;

// Messages of the transaction importer (string list 138).
constexpr std::int16_t kMsgTrnAccountMissing = 21;
constexpr std::int16_t kMsgTrnTaxCodeMissing = 24;
constexpr std::int16_t kMsgTrnContraMissing = 26;
constexpr std::int16_t kMsgTrnContraNotBank = 27;
constexpr std::int16_t kMsgTrnBadType = 28;
constexpr std::int16_t kMsgTrnPeriodNotOpen = 29;
constexpr std::int16_t kMsgTrnLineUnbalanced = 30;
constexpr std::int16_t kMsgTrnDetailsDontMatchGross = 31;
constexpr std::int16_t kMsgTrnStarTax = 34;
constexpr std::int16_t kMsgTrnNameMissing = 37;
constexpr std::int16_t kMsgTrnNameWrongType = 38;
constexpr std::int16_t kMsgTrnSundriesNeedCreate = 40;
constexpr std::int16_t kMsgTrnNameCodeMissing = 42;
constexpr std::int16_t kMsgTrnSystemAccount = 43;
constexpr std::int16_t kMsgTrnInvoiceNumberUsed = 44;
constexpr std::int16_t kMsgTrnBadDate = 45;
constexpr std::int16_t kMsgTrnContraNotReceivable = 49;
constexpr std::int16_t kMsgTrnContraNotPayable = 50;
constexpr std::int16_t kMsgTrnRounding = 53;
constexpr std::int16_t kMsgTrnNoType = 54;
constexpr std::int16_t kMsgTrnIllegalCharacter = 55;
constexpr std::int16_t kMsgTrnReceivablesAccount = 60;
constexpr std::int16_t kMsgTrnPayablesAccount = 61;
constexpr std::int16_t kMsgTrnProductMissing = 62;
constexpr std::int16_t kMsgTrnJobMissing = 63;
constexpr std::int16_t kMsgTrnCodeTooLong = 64;
constexpr std::int16_t kMsgTrnCodeHadBlanks = 65;
constexpr std::int16_t kMsgTrnProductNotAllowed = 67;
constexpr std::int16_t kMsgTrnMixedLines = 70;
constexpr std::int16_t kMsgTrnTooManyLines = 73;
constexpr std::int16_t kMsgTrnFreightNotOrder = 74;
constexpr std::int16_t kMsgTrnNotFreightCode = 75;
constexpr std::int16_t kMsgTrnPriceCode = 77;
constexpr std::int16_t kMsgTrnAfterCurrentPeriod = 82;
constexpr std::int16_t kMsgTrnCurrency = 89;
constexpr std::int16_t kMsgTrnHeaderOnly = 90;
constexpr std::int16_t kMsgTrnPromptPayment = 91;
constexpr std::int16_t kMsgTrnNegativePrice = 92;
constexpr std::int16_t kMsgTrnRecallNotSupported = 93;

// More errors than this end a pass of a transaction import.
constexpr std::int32_t kTransactionErrorLimit = 100;
// Fewer sub-lines than this in one transaction.
constexpr std::int32_t kSubLineLimit = 10000;

class CImportTrn : public CImport {
 public:
  CImportTrn();
  ~CImportTrn() override;

  void OpenSource(CTextFile* source) override;
  void SetUpParser() override;
  bool Run(ImportResult& result) override;
  std::int32_t ImportRecord() override;
  void StashValue(const CMapEntry& entry, ConstStr255Param text) override;
  void StashSmart(std::int16_t table, std::int16_t field, std::int16_t line) override;
  bool StashExpression(std::int16_t table, std::int16_t field, std::int16_t line, const std::string& expression) override;
  void FitToField(StringPtr text, std::int16_t table, std::int16_t field) override;
  // What FitToField mends in a field's text beyond its cut: nothing, a reference's controls
  // and at signs, a code's (upper-cased too), a name code's (its blanks too, with warnings),
  // a line's code's (upper-cased, blanks and at signs), the price code (upper-cased).
  enum class ETextMend : std::uint8_t { kNone, kReference, kCode, kNameCode, kLineCode, kPricing };
  static ETextMend TextMendOf(std::int16_t table, std::int16_t field);
  // The transaction's fields whose text keeps its line breaks and is not cut to the field.
  static bool KeepsCarriageReturns(std::int16_t field);
  std::int32_t FinishPass(bool read) override;
  std::int32_t ErrorLimit() const override { return kTransactionErrorLimit; }
  // The lines of the transaction just finished (all its lines when a key field gathers them).
  std::pair<std::uint32_t, std::uint32_t> RejectedSpan() const override { return mFinishedSpan; }

  // Post what this run wrote ("post as they import"), quietly; those the posting refuses
  // stay unposted and are counted in PostFailures. Each transaction is posted just after
  // its write, from the lines in memory, its ledgers gathered a slice at a time; with
  // BV_IMPORT_FAST_PATHS=0 the run posts what it wrote through the one posting command
  // once it has written it all.
  void SetPostAfterImport(bool post) { mPostAfterImport = post; }
  std::int32_t PostFailures() const { return mPostFailures; }
  // Replacing an earlier transaction (the update of an automated import): every transaction
  // of the run must be of a type that may replace it and the earlier one must be one that
  // can be recalled (else message 93 for it, and nothing is written); once the run wrote its
  // transactions the earlier one is recalled (transaction_recall.h; unpostedOnly: only an
  // unposted one, deleted). A refused recall deletes what the run wrote again and
  // ReplacementRefusal says why. Posting waits for the recall. Sequence 0: none.
  void SetReplacement(std::uint32_t sequence, bool unpostedOnly) {
    mReplaceSequence = sequence;
    mReplaceUnpostedOnly = unpostedOnly;
  }
  // A trial run (discard with nothing to replace): what the run wrote is deleted again once
  // it has written it all; nothing is posted.
  void SetDiscardAfterImport(bool discard) { mDiscardAfterImport = discard; }
  const std::string& ReplacementRefusal() const { return mReplacementRefusal; }
  // The sequence numbers of the transactions this run wrote, in order.
  const std::vector<std::uint32_t>& Written() const { return mWritten; }
  // Names left unchanged because another user held them.
  std::int32_t NamesNotUpdated() const { return mLockedOut; }

 protected:
  std::int32_t ImportLine() override;

 private:
  // ---- Assembly ----
  void BeginTransaction();
  // The current source line's columns into the transaction, its lines and the name.
  void ReadLine();
  // Column `column` of the current source line into the entry's field.
  void ReadCell(std::int32_t column, const CMapEntry& entry);
  // ---- Kept readings (transaction_kept_reading.cpp) ----
  // Each line's reading in the check pass is kept for the import pass, which takes it when
  // the line's bytes are unchanged and its cleared records equal those of the check pass
  // (kept_readings.h): a map without a key column, in a run that checks, then imports.
  bool KeepsReadings() const;
  // ReadLine, and in the check pass the reading held when nothing was reported meanwhile.
  void ReadAndKeep();
  // The reading of the current line as it stands into mHeld: when the run keeps finished
  // transactions (ReusesChecked), copied, for the end of its transaction's check to keep
  // (KeepCheckedOrRead), what the reading made changing as the transaction is finished (or,
  // lean, not held at all while the transactions are kept finished); otherwise kept at once
  // from the records.
  void HoldReading();
  struct SHeldReading {
    bool held = false;
    // Held without the reading (HoldReading): only the finished transaction may be kept.
    bool bare = false;
    // The reading: the copies below, or the records and marks themselves.
    const std::uint8_t* transImage = nullptr;
    const std::uint8_t* nameImage = nullptr;  // null: the name left as cleared
    std::vector<const std::uint8_t*> lineImages;
    std::span<const std::uint32_t> lineKeys;
    const CFieldMarks* assignedMarks = nullptr;
    const CFieldMarks* givenNameMarks = nullptr;
    std::vector<std::uint8_t> trans, name, lines;  // the copies; the lines' one after another
    std::vector<std::uint32_t> keys;               // of mLineKeys
    CFieldMarks assigned, givenName;
    std::vector<std::uint64_t> givenDetail;        // by map line, always a copy
    std::uint32_t lineValues = 0;
  };
  SHeldReading mHeld;
  // At the end of the check pass's checks of a transaction they passed, with a reading held:
  // the finished transaction kept (KeepChecked) or else the held reading (KeepReading).
  void KeepCheckedOrRead();
  // The kept reading of the current line restored in place of ReadLine; false when there
  // is none to take.
  bool TakeKeptReading();
  // The held reading kept.
  void KeepReading();
  // ---- Checked readings (transaction_kept_reading.cpp) ----
  // Whether the run may keep the check pass's finished transactions for the import pass:
  // a run that keeps readings, makes no names nor jobs, has no calculated entries (an
  // expression may read what the import pass writes) and runs on local books.
  bool ReusesChecked() const;
  // mReusesChecked for the run about to start, all but KeepsReadings.
  void DecideCheckedReuse();
  bool mReusesChecked = false;
  // At the end of the check pass's checks of a transaction they passed: its finished
  // transaction and lines kept as its line's reading, when nothing was reported of the line
  // and what finished it cannot differ in the import pass (mUnrepeatable, no long text held
  // in a string space, no recurrence); false, nothing kept, when it may not be.
  bool KeepChecked();
  // Whether KeepChecked may keep the current transaction as it stands.
  bool MayKeepChecked();
  // Whether the last transaction's KeepChecked kept it (false at a run's start).
  bool mCheckedKeptLast = false;
  // In the import pass, the current line's transaction as the check pass finished and
  // checked it, written (WriteTransaction): true with its errors in errors, or false, having
  // changed nothing that BeginTransaction does not set again, for the line to take the usual
  // path.
  bool WriteChecked(std::int32_t& errors);
  // The read lines' keys and runs over the line reference, as one kept part.
  CKeptReadings::SPart KeepLines();
  // The lines of a kept part (as KeepLines makes it) made or found, holding their images.
  void RestoreLines(std::span<const std::uint8_t> lines);
  bool ClearedAsReferences();
  // The current line's bytes as read, which the scanner leaves unsplit (SplitOnDemand) till
  // a look at its fields; empty when it is split already.
  std::string_view LineAsRead();
  // Whether the entry's cell is a long text, which is read again after a restore (its text
  // may reach the record's string space).
  bool IsLongTextCell(const CMapEntry& entry) const;
  void ReadDetailCell(std::int32_t column, const CMapEntry& entry);
  // ---- The columns' steps (transaction_column_steps.cpp) ----
  // What the reading of a line does with an empty cell depends only on its column's entry
  // (and, for the transaction's fields, on the line being a transaction's first), so it is
  // decided once a pass: nothing, a mark, or bytes worked out once copied into the line.
  struct SColumnStep {
    enum class EEmpty : std::uint8_t {
      kRead,       // read as any cell (ReadCell)
      kMark,       // on a transaction's first line, only marked as assigned
      kLineBytes,  // the bytes of an empty text into the line of the cell's first value
      kNone,       // the cell changes nothing, whatever it holds
    };
    // How a filled cell whose text reading and fitting leave as it is (a plain text)
    // reaches its field, decided once a pass from the entry and the field: through
    // ReadCell, its bytes straight into the field's place, its text scanned there, or its
    // text stashed as ReadCell stashes it (a field with rules of its record's class), or
    // its bytes made a description's long text.
    enum class EFilled : std::uint8_t { kRead, kText, kScan, kStash, kLongText };
    std::int32_t column = 0;  // the entry's 1-based index
    const CMapEntry* entry = nullptr;
    EEmpty empty = EEmpty::kRead;
    EFilled filled = EFilled::kRead;
    std::int16_t mapLine = 0;
    std::uint16_t longest = 0;                 // but kRead: the most bytes of a plain text
    const CStashedBytes* bytes = nullptr;      // kLineBytes; kRead of the transaction: when empty
    const FieldDescriptor* field = nullptr;    // but kRead
    const std::uint8_t* plainBytes = nullptr;  // but kRead: of each byte, kPlainByte...
    CDisplayScan scan;                         // kScan: a date's or an amount's, of plain bytes
    // But kRead: the record the cell fills, and the field's place in its RecordData (but a
    // long text's); how a plain line's UTF-8 settles the text being plain (PlainCellText).
    enum class ETarget : std::uint8_t { kTransaction, kName, kLine };
    ETarget target = ETarget::kTransaction;
    std::int32_t place = 0;
    enum class EPlainLine : std::uint8_t { kPlain, kPlainWithoutAt, kByBytes };
    EPlainLine plainLine = EPlainLine::kByBytes;
    // kLineBytes: the steps from this one to the end of its run of them into one map line,
    // the least column among them and the line's fields they mark as given; kMark: the steps
    // to the end of its run of them (their marks in mMarkRuns) and the run's last column.
    std::uint16_t run = 1;
    std::int32_t runColumn = 0;
    std::int32_t runLast = 0;
    std::bitset<64> runGiven;
  };
  // The line of the cells' first value that a line's reading last found, by its key.
  struct SValueLine {
    std::uint32_t key = 0;
    CDetail* line = nullptr;
  };
  // The steps of the columns that change something, kLineBytes runs marked, in map order.
  void PrepareColumnSteps();
  // The filled step of an entry's column (EFilled and what it needs) into step.
  void PrepareFilledStep(SColumnStep& step);
  // LineFor the map line's first value of the current line, through the line last found.
  CDetail& ValueLine(SValueLine& found, std::int16_t mapLine);
  // The steps of the kLineBytes run from the step first on, all of whose columns lie beyond
  // the line's cells: their bytes applied (as one merged patch) and their fields marked as
  // the steps one by one do.
  void ApplyRunBeyondLine(std::size_t first, SValueLine& found);
  // A filled cell of a step but kRead, of the line split as fields, when its text is plain:
  // stored and marked as ReadCell would; false, nothing changed, for ReadCell to read it.
  bool ReadPlainCell(const SColumnStep& step, const CTextScanner::SSplitFields& fields, SValueLine& found);
  // Whether a filled cell's text, on a line whose fields are plain (plainLine) or not, is one
  // the reading and fitting leave as it is, by the step's bytes.
  static bool PlainCellText(const SColumnStep& step, bool plainLine, std::string_view text, CTextScanner& scanner);
  // ReadPlainCell's store of a plain text that is neither copied nor scanned in place: a
  // description's long text, or the text scanned or stashed through the record's rules.
  void StorePlainText(const SColumnStep& step, std::string_view text, CRecord& record);
  // The columns of the current line by their steps, as ReadCell reads each.
  void ReadColumns();
  // ---- The lines' plans (transaction_column_steps.cpp) ----
  // Beyond the steps, what ReadColumns does with a line's columns depends only on the line's
  // shape: which of its fields are empty, how many it has, its being a transaction's first
  // and the sub-lines being below their limit. The steps' work it does for a line of a shape
  // is kept as the shape's plan, and a later line of that shape has the plan's work done
  // without the steps' tests. Plans are made again with the steps.
  enum class EColumnWork : std::uint8_t {
    kMarkRun,         // a kMark run all empty: its marks at once
    kMarkEmpty,       // an empty cell of a kMark run: its mark
    kRunBeyond,       // ApplyRunBeyondLine from the step on
    kEmptyLineBytes,  // an empty kLineBytes cell: its bytes into the line
    kEmptyTransBytes, // an empty kRead cell of the transaction with bytes: its bytes
    kCell,            // ReadPlainCell, else ReadCell
  };
  struct SColumnWork {
    EColumnWork work;
    std::uint32_t step;
  };
  struct SLineShape {
    std::uint64_t empties = 0;  // bit n - 1: field n is empty
    std::int32_t count = -1;    // the fields; -1 for no shape
    bool firstLine = false;
    bool belowLimit = false;
    bool operator==(const SLineShape&) const = default;
  };
  struct SLinePlan {
    SLineShape shape;
    std::vector<SColumnWork> works;
  };
  // The current line's shape, its sub-lines below their limit or not; false for a line of
  // more fields than a shape tells.
  bool ShapeOf(const CTextScanner::SSplitFields& fields, bool belowLimit, SLineShape& shape) const;
  void DoColumnWork(SColumnWork work, const CTextScanner::SSplitFields& fields, SValueLine& found);
  static constexpr std::size_t kLinePlans = 4;
  SLinePlan mLinePlans[kLinePlans];
  std::size_t mNextLinePlan = 0;  // the plan a new shape replaces
  // The transaction's currency into the name template (ReadLine's last step); whether it
  // left the cleared template as it was.
  bool StashNameCurrency();
  // The bytes of an empty text into the entry's field, worked out once a pass.
  const CStashedBytes& EmptyTextBytes(const CMapEntry& entry);
  // The finishing steps and ImportRecord; the transaction's errors.
  std::int32_t FinishTransaction();
  void ClearDetails();
  // Clears the transaction for a new one, with Type's and Contra's placeholders.
  void ClearTransaction();
  // Clears the name template for a new transaction. What a cleared name holds depends only
  // on the table and the document's defaults for a new name, so the image is made by Clear
  // once a pass and then copied (cleared_image.h), as is the transaction's; a record with a
  // string space is cleared each time.
  void ClearNameTemplate();
  // The detail line of the key (map line, sub-line), made when missing. Given an image (the
  // line's field bytes, as a kept reading restores them), the line holds it on return: a
  // line made over a spare one takes it in place of the kept line's fields.
  CDetail& LineFor(std::int16_t mapLine, std::uint32_t subLine, std::span<const std::uint8_t> image = {});
  // A new line of the reading, as AppendDetailLine makes it with no account, holding the
  // folded fixed values of its map line. What that gives depends only on the lines'
  // selection, the transaction's period and type and the map line, so the lines so made are
  // kept, a few, and copied for the next new lines with the same ones.
  CDetail& NewReadLine(std::int16_t mapLine, std::span<const std::uint8_t> image);
  void RemoveLine(std::int32_t position);  // 1-based
  std::int16_t MapLineOf(std::int32_t position) const { return std::int16_t(mLineKeys[std::size_t(position - 1)] >> 16); }
  std::string KeyOfLine();
  // The map's calculated entries of the kind (before or after), in map order.
  void EvaluateExpressions(std::int16_t kind);
  // The map's fixed values into the transaction, its lines and the name.
  void StashFixedValues();
  // A fixed value or an empty cell stashed as the bytes worked out for its entry once a
  // pass (stashed_bytes.h); false when the entry's field cannot take them so.
  bool StashResolved(const CMapEntry& entry, ConstStr255Param text, CRecord& record);
  std::int16_t EntryLine(const CMapEntry& entry) const { return entry.table == 6 && entry.line == 0 ? 1 : entry.line; }

  // ---- Given fields ----
  bool HeaderGiven(std::int16_t field) const { return IsAssigned(field); }
  bool DetailGiven(std::int16_t mapLine, std::int16_t field) const;
  void NoteDetailGiven(std::int16_t mapLine, std::int16_t field);
  bool NameGiven(std::int16_t field) const { return mGivenName.Marked(field); }

  // ---- Values ----
  void StashText(CRecord& record, std::int16_t field, const std::string& text);
  std::string Text(CRecord& record, std::int16_t field);
  // Text as the checks read it. With the switch on, a short text field's stored bytes viewed
  // in place in the record (what GetShortFieldText copies; valid until the field changes),
  // no heap text made; otherwise Text, held in spill.
  std::string_view TextView(CRecord& record, std::int16_t field, std::string& spill) {
    std::string_view text;
    if (InPlaceText(record, field, text)) return text;
    spill = Text(record, field);
    return spill;
  }
  // The code part of the line's Account (CDetail::GetAccountCode), as TextView reads texts.
  std::string_view LineAccountCode(CDetail& line, std::string& spill);
  CTransaction& Trans() const;
  CDetail& Line(std::int32_t position) const;  // 1-based
  // Line, taken from the lines the reading made while they are all the lines (before the
  // write adds its system lines) without the list's type-checked lookup.
  CDetail& ReadLineAt(std::int32_t position) const;
  std::int32_t LineCount() const { return mDetails.Count(); }
  // The two letters of Type (one letter padded with a blank).
  std::uint16_t TypeCode();
  std::uint32_t TransFlags();
  void SetTransFlags(std::uint32_t flags);

  // ---- Working out (transaction_fields.cpp) ----
  void SmartTransactionField(std::int16_t field);
  void SmartDetailField(std::int16_t field, std::int16_t mapLine);
  // The rules of SmartDetailField: each works its field (or fields) out on every line of
  // the map line.
  void WorkOutLineAccounts(std::int16_t field, std::int16_t mapLine);
  void WorkOutLineTaxCodes(std::int16_t field, std::int16_t mapLine);
  void WorkOutLineGross(std::int16_t field, std::int16_t mapLine);
  void WorkOutLineTax(std::int16_t field, std::int16_t mapLine);
  void WorkOutLineNet(std::int16_t field, std::int16_t mapLine);
  void RefuseLineCredit(std::int16_t field, std::int16_t mapLine);
  void WorkOutLineFromItem(std::int16_t field, std::int16_t mapLine);
  void WorkOutLineDiscount(std::int16_t field, std::int16_t mapLine);
  void SmartNameField(std::int16_t field);
  // The last control account SmartNameField stashed for each of RecAccount and PayAccount,
  // for the name's currency, with its bytes; forgotten each pass.
  struct SControlStash {
    bool made = false;
    Str255 currency = {0};
    std::string code;
    CStashedBytes bytes;
  };
  SControlStash mControlStashes[2];
  // Works the field out first when it is not given.
  void NeedHeader(std::int16_t field);
  void NeedDetail(std::int16_t field, std::int16_t mapLine);
  // Lines of the map line, last to first (1-based positions).
  std::vector<std::int32_t> LinesOf(std::int16_t mapLine) const;
  // Calls visit with the position of each of the map line's lines, last to first, without
  // making their list (what LinesOf gives).
  template <class Visit>
  void ForEachLineOf(std::int16_t mapLine, Visit visit) const {
    for (std::int32_t position = LineCount(); position >= 1; --position)
      if (MapLineOf(position) == mapLine) visit(position);
  }
  double LineRate(CDetail& line);

  // ---- Checking and writing (transaction_import_check.cpp) ----
  // The normalising steps and the checks; the counted errors.
  std::int32_t CheckTransaction(bool& freightAdded);
  // The writing of a checked transaction; the counted errors.
  std::int32_t WriteTransaction(bool freightAdded);
  // The name's and the lines' checks of a transaction of the type (TypeCode) and currency.
  std::int32_t CheckName(std::uint16_t type, std::string_view currency);
  std::int32_t CheckLines(std::uint16_t type, std::string_view currency, double& debits, double& credits, double& tax,
                          double& gross, bool& stockJournal);
  // The period of a transaction's date (CPeriods::DateToPeriod), found once a date and kept
  // for the pass: the periods' window, current period and dates do not move while the import
  // runs (it opens, closes and locks none). Kept in slots by day, a year's days each in its
  // own; a date in a taken slot replaces its date.
  std::int16_t PeriodOfDate(const CPeriods& periods, Date1904 date);
  struct SDatePeriod {
    bool made = false;
    Date1904 date = 0;
    std::int16_t period = 0;
  };
  std::array<SDatePeriod, 512> mDatePeriods{};
  void WriteName();
  void WriteJobs();
  // What the checks conclude of a line's tax code, which the tax table decides alike all
  // pass: the last code's answers kept.
  struct STaxCodeFacts {
    bool made = false;
    std::string code;
    bool inTable = false;
    bool starOrNoTax = false;
  };
  const STaxCodeFacts& TaxCodeFacts(std::string_view code);
  STaxCodeFacts mTaxCodeFacts;
  // The Type texts the checks stash (the two letters, an invoice's with "I"), their bytes
  // worked out once they repeat (repeated_texts.h); forgotten each pass.
  CRepeatedTexts mCheckedTypes;
  // Whether the name template's price code is one a name made here may take; worked out once
  // a pass when only fixed values fill it (-1: not worked out, or filled otherwise).
  bool PricingRefused();
  std::int8_t mPricingChecked = -1;
  // Up to six sweeps of cent adjustments that bring the lines' gross to Gross; false when
  // they cannot.
  bool AdjustRounding();
  void PostWritten();
  // The recall of the transaction replaced, or the deletion of a trial's transactions, once
  // the run has written its own.
  void SettleReplacement();
  // Deletes the transactions this run wrote.
  void DeleteWritten();
  // The name's unposted invoices, for the hold of a new invoice: whether one is overdue by
  // more than the document's grace days, and what they still owe.
  bool OverdueInvoices(const std::string& nameCode, double& owing);
  // The end of posting as written: what the run posted reported as the posting command
  // reports it.
  void FinishPosting();
  // The transactions this run wrote, selected.
  Owned<CSelection> SelectWritten();

  std::int32_t ReportAndCount(std::int16_t message, std::string_view param = {}, const std::string& suffix = {});
  void Warn(std::int16_t message);
  // The record of the table with the code, found once a pass (code_lookups.h).
  CRecord* Lookup(std::int16_t table, std::int16_t field, std::string_view code) {
    // Items may change as the import pass posts.
    if (table == kProductTable) mUnrepeatable = true;
    return mLookups.Find(table, field, code);
  }
  // The item of a line's stock code (ItemOfLine), which the import pass may change.
  Owned<CRecord> LineItem(CDetail& line);

  CSubFile mDetails;
  // The rows WriteTransaction writes, kept from one transaction to the next (their records
  // refilled, not made anew); on mDetails' selection.
  CSubFile mRows;
  CCodeLookups mLookups;
  CKeptReadings mKept;
  std::string mLineAsRead;  // ReadAndKeep's copy of the line as read, before its split
  std::vector<std::int32_t> mLongTextColumns;  // the map's columns that IsLongTextCell, made at OpenSource
  // The map's entries that each step of a line or transaction walks, in map order, made at
  // OpenSource: every line and transaction walks only its own instead of the whole map.
  struct SEntriesByKind {
    std::vector<std::int32_t> columns;  // kMapFromColumn: the entry's column (its 1-based index)
    std::vector<const CMapEntry*> workedOut;  // kMapWorkItOut of a map line the import fills
    std::vector<const CMapEntry*> before, after;  // kMapCalculatedBefore, kMapCalculatedAfter
  };
  SEntriesByKind mEntriesByKind;
  void SortEntriesByKind();
  // Forgets what was worked out once a pass (the document may have changed between passes).
  void ForgetPassWork();
  // The map's fixed values with their texts fitted to their fields, made once a pass.
  struct SFixedValue {
    const CMapEntry* entry = nullptr;
    Str255 text = {0};
    bool fitEachTime = false;
    // The bytes the text stashes, worked out once a pass where the field takes them so:
    // copied into the record, or each line of the map line, without StashValue; their marks
    // are made with the others' (below), marking being the same in any order.
    CStashedBytes bytes;
  };
  // Works out the fixed values' texts and bytes and the marks of those copied as bytes.
  void PrepareFixedValues();
  // Whether a fixed value's bytes can be put into the name template, or a line of its map
  // line, when the record is made instead of after the reading: no other entry fills its
  // field (but a fixed value of another map line), the reading does not write it and
  // nothing before the fixed values reads it (no calculation before them with a key column).
  bool FoldsIntoNew(const CMapEntry& entry) const;
  // The folded fixed values of the table (and of the map line, for a line) into record.
  void ApplyFolded(CRecord& record, std::int16_t table, std::int16_t mapLine) const;
  // Whether the entry's text stashed into a cleared transaction or name template leaves it
  // as it is, no other entry filling its field.
  bool KeepsCleared(const CMapEntry& entry, ConstStr255Param text) const;
  // An empty cell of the entry's column, on the first line of a transaction, that leaves the
  // cleared transaction as it is (worked out once a pass): only marked as assigned.
  bool EmptyCellKeepsCleared(const CMapEntry& entry);
  std::vector<SFixedValue> mFixedValues;
  // Those FoldsIntoNew takes, in map order: in the cleared name template's image and in the
  // kept lines NewReadLine copies, so stashed once a pass, not for every transaction.
  std::vector<SFixedValue> mFoldedValues;
  // The name fields of fixed values that leave the template as its image holds it (those
  // only marked, and those folded): a mark of one is not a change ClearNameTemplate undoes.
  CFieldMarks mNameAsCleared;
  // The most fields ClearNameTemplate copies back one at a time; past them, the whole image.
  static constexpr std::size_t kRestoredNameFields = 16;
  // The spans of the name's changed fields for the marks mNameSpansFor (ClearNameTemplate).
  void WorkOutNameSpans();
  std::vector<CClearedImage::SSpan> mNameSpans;
  CFieldMarks mNameSpansFor;
  bool mNameSpansReady = false;
  // The name fields of fixed values no other entry fills, whose value is what the name
  // template holds cleared: only marked as given.
  CFieldMarks mFixedNameMarks;
  CFieldMarks mFixedAssigned;                      // the transaction's fields of fixed bytes
  std::vector<std::bitset<64>> mFixedDetailGiven;  // the lines' fields of fixed bytes, by map line
  bool mFixedReady = false;
  // By map entry: the bytes its text stashes, worked out when first needed in a pass.
  struct SResolvedStash {
    bool tried = false;
    Str255 text = {0};
    CStashedBytes bytes;
    std::int8_t emptyKeepsCleared = -1;  // EmptyCellKeepsCleared; -1: not worked out
    CRepeatedTexts repeated;             // a column's texts that come again
  };
  SResolvedStash& ResolvedStashOf(const CMapEntry& entry);
  // The resolved's bytes for the text, worked out again when it holds another text.
  static const CStashedBytes& ResolvedBytes(SResolvedStash& resolved, const CMapEntry& entry, ConstStr255Param text);
  std::vector<SResolvedStash> mResolvedStashes;
  std::vector<SColumnStep> mColumnSteps;  // by PrepareColumnSteps, in map order
  std::vector<CFieldMarks> mMarkRuns;     // by step: a kMark run's fields from the step on
  std::vector<CMergedBytes> mRunBytes;    // by step: a kLineBytes run's bytes from the step on, once used
  bool mColumnStepsReady = false;
  // No column fills the name and an empty currency stashed into a cleared name changes none
  // of its bytes (worked out with the steps).
  bool mNameKeepsCleared = false;
  // The reading of the current line left the name template as its clearing made it.
  bool mNameUntouched = false;
  std::vector<std::uint32_t> mLineKeys;  // each line's key, in line order
  // The lines LineFor made, in line order (the system lines, added after, are not among
  // them): a cell finds its line without the list's type-checked lookup.
  std::vector<CDetail*> mReadLines;
  // NewReadLine's kept lines with the transaction's period and type each was made with, the
  // latest made replacing the oldest.
  struct SFreshLine {
    Owned<CDetail> line;
    std::uint16_t period = 0, type = 0;
    std::int16_t mapLine = 0;
  };
  static constexpr std::size_t kFreshLines = 4;
  SFreshLine mFreshLines[kFreshLines];
  std::size_t mNextFreshLine = 0;
  // Lines ClearDetails took off the list, holding nothing but their fields: NewReadLine's
  // copies take a kept line's fields over one of them instead of being made (and disposed
  // at the next clear). Forgotten with the kept lines.
  static constexpr std::size_t kSpareLines = 8;
  std::vector<CDetail*> mSpareLines;
  // The system lines' contra line, made from a spare line with the fields of the one before.
  CKeptDetailLines mKeptLines{[this]() -> CDetail* {
    if (mSpareLines.empty()) return nullptr;
    CDetail* line = mSpareLines.back();
    mSpareLines.pop_back();
    return line;
  }};
  // A spare line as the copy of line, then holding image where one is given (the copy's
  // fields being written over); null when there is none to take.
  CDetail* SpareCopyOf(const CDetail& line, std::span<const std::uint8_t> image);
  void ForgetFreshLines();
  // Sizes mResolvedStashes to the map, each entry not worked out.
  void SizeResolvedStashes();
  bool mFirstLine = false;               // reading the first line of a transaction
  std::vector<std::bitset<64>> mGivenDetail;  // by map line, 1..highest
  CFieldMarks mGivenName;
  Owned<CRecord> mNameTemplate;
  CClearedImage mClearedName, mClearedTrans;  // the cleared records' images, made once a pass
  // The making of the image each record is a copy of since it was last cleared; 0: none.
  std::uint32_t mNameCopy = 0, mTransCopy = 0;
  std::int16_t mHighestLine = 1;
  std::string mRecurrence;
  bool mGrossWorkedOut = false;
  bool mJournalRefDone = false;
  int mSmartDepth = 0;
  std::uint32_t mSubLineBase = 0;
  std::uint32_t mLineValues = 0;  // the most values of one detail cell of the current line
  std::int32_t mTransErrors = 0;
  // The finishing of the current transaction read what the import pass may change or works
  // out otherwise there: a reference counter, an item, the references seen, a hold.
  bool mUnrepeatable = false;
  std::int32_t mErrorsBeforeReading = 0;  // mResult's errors before the current line's reading
  // A transaction waiting for its next line (a key column is set).
  bool mPending = false;
  std::string mPendingKey;
  std::uint32_t mPendingLine = 0;
  std::uint32_t mPendingStart = 0, mPendingEnd = 0;  // the gathered lines' bytes
  std::pair<std::uint32_t, std::uint32_t> mFinishedSpan;
  std::set<std::string> mSeenRefs;
  std::vector<std::uint32_t> mWritten;
  bool mPostAfterImport = false;
  std::uint32_t mReplaceSequence = 0;
  bool mReplaceUnpostedOnly = false;
  bool mDiscardAfterImport = false;
  std::string mReplacementRefusal;
  // The detail line an expression's Detail.* names read while it is evaluated (null: none).
  CDetail* mCurrentLine = nullptr;
  std::unique_ptr<CPostingAsWritten> mPosting;  // posting as written, in the import pass
  SPostingCounts mPostingRun;                   // what it counted, at the pass's end
  std::int32_t mPostFailures = 0;
  double mTolerance = 0.02;
  bool mCreateNames = false;
  bool mCreateJobs = false;
  const ReferenceGlobals* mCountersBeforeCheck = nullptr;
};
