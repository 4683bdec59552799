/*
 * Turns selected transactions and their detail lines into tab-separated rows, or hands the
 * selection to the XML export. One table of columns, read once and split by group, drives both
 * header and rows, so the two must walk the groups in the same order. ExportTransactions checks
 * the privilege, settles the shape and gives RunTableExport a callback that loads a transaction's
 * lines and appends its finished rows. One writer serves the whole run and reuses its detail
 * selection between transactions. ExportDetailLines collects the parent transactions first, then
 * takes the same path.
 */
#include "export/transactions_export.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "accounting/detail_lines.h"
#include "accounting/line_mirror.h"
#include "accounting/periods.h"
#include "documents/privileges.h"
#include "export/api_export.h"
#include "export/data/transaction_export_columns_table.h"
#include "export/record_exports.h"
#include "export/selection_text_export.h"
#include "export/selection_xml_export.h"
#include "foundation/pstring.h"
#include "platform/tsv_table.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/sub_file.h"
#include "records/transaction.h"
#include "script/builtins/export_operation.h"
#include "storage/schema.h"

using export_data::kTransactionExportColumnsTable;

namespace {

constexpr char kGroupSeparator = '\x1D';
// A block of line columns ends at this many bytes; descriptions stop before the next limits.
constexpr std::size_t kBlockMax = 58500;
// Tested against the running size of the block: a description that would bring it to 55,000 or
// more is replaced by "!s".
constexpr std::size_t kBlockDescriptionMax = 55000;
// Tested against the size of the row built so far, in the line-per-detail shapes only.
constexpr std::size_t kLineDescriptionMax = 54999;
constexpr std::size_t kDescriptionMax = 1020;
// The detail attributes of the system-line groups: the first nine.
constexpr std::size_t kSystemAttributes = 9;

// One row of the column table. The encoding decides how a value is made; the field matters only to
// encodings that read a stored field directly.
struct Column {
  std::string group;
  std::string heading;
  // Stays -1 when the table names no field ("-"), as for values that are worked out.
  std::int16_t field = -1;
  std::string encoding;
  std::size_t cut = 0;  // 0: all
};

// Built on the first call and never changed afterwards, so pointers to its elements stay valid for
// the rest of the program.
const std::vector<Column>& Columns() {
  static const std::vector<Column> columns = [] {
    std::vector<Column> out;
    const TsvTable& data = kTransactionExportColumnsTable;
    const std::size_t group = data.Column("group"), header = data.Column("header"), field = data.Column("field"),
                      encoding = data.Column("encoding"), cut = data.Column("cut");
    for (std::size_t row = 0; row < data.rows; ++row) {
      Column column;
      column.group = data.Cell(row, group);
      column.heading = data.Cell(row, header);
      column.encoding = data.Cell(row, encoding);
      const std::string name = data.Cell(row, field);
      if (name != "-") {
        Str255 p;
        StringToPStr(name, p);
        // The same field name can belong to either table, so the group decides which one is
        // searched: DETAIL columns read the detail line, the others the transaction.
        column.field = FindFieldIndex(column.group == "DETAIL" ? kDetailTable : kTransactionTable, p);
      }
      const std::string limit = data.Cell(row, cut);
      if (limit != "-") column.cut = std::size_t(std::stoul(limit));
      out.push_back(column);
    }
    return out;
  }();
  return columns;
}

// Keeps the order of the table's rows; header and values line up only because both use this order.
std::vector<const Column*> Group(std::string_view name) {
  std::vector<const Column*> out;
  for (const Column& column : Columns())
    if (column.group == name) out.push_back(&column);
  return out;
}

std::string CutText(const std::string& text, std::size_t limit) {
  return limit == 0 ? text : CutUTF8(text, limit);
}

bool IsSystemLine(CDetail& line) { return (Flags16(line, DetailFields::Flags) & kLineSystem) != 0; }

std::uint16_t TypeOf(CTransaction& trans) { return trans.TypeCode(); }

// A transaction column's value.
std::string TransactionValue(CTransaction& trans, const Column& column, bool repeating) {
  const std::string& encoding = column.encoding;
  if (encoding == "EMPTY") return {};
  if (encoding == "TYPE") {
    Str255 type;
    // Only the first two characters of the type text are exported, such as "DI".
    return PStrToString(trans.GetTypeText(type)).substr(0, 2);
  }
  if (encoding == "TOFROM") {
    Str255 text;
    return PStrToString(trans.GetToFrom(text));
  }
  if (encoding == "HOLD") return trans.IsOnHold() ? "Hold" : "";
  if (encoding == "RECURRING") return RawField16(trans, TransactionFields::Recurring) != 0 ? "R" : "";
  if (encoding == "STATUS") return trans.IsPosted() ? "P" : "U";
  if (encoding == "PERIOD") {
    // The zero length byte makes this an empty string, which is what gets exported when no periods
    // are installed.
    Str255 name = {0};
    if (CPeriods* periods = CPeriods::Installed())
      periods->GetPeriodAndYearName(std::int16_t(RawField16(trans, TransactionFields::Period)), name);
    return PStrToString(name);
  }
  const std::string value = RecordFieldValue(trans, column.field, encoding);
  // The column's cut applies only to the repeating shape; the line-per-detail shapes export the
  // whole value.
  return repeating ? CutText(value, column.cut) : value;
}

// A detail attribute's value for a line of the transaction.
std::string DetailValue(CTransaction& trans, CDetail& line, const Column& column) {
  const std::string& encoding = column.encoding;
  if (encoding == "ACCOUNT") {
    Str255 account;
    return PStrToString(line.GetAccountText(account));
  }
  if (encoding == "DESCRIPTION") return CutText(StoredFieldText(line, DetailFields::Description), kDescriptionMax);
  if (encoding == "NET") {
    // A journal line has no direction of its own, so its net is debit less credit: a credit of 80
    // gives -80.00. For other types the expensed tax is taken off here and added to the tax column
    // below, so net and tax together still come to the same total.
    const double net = TypeOf(trans) == kTransJN
                           ? line.GetNumber(DetailFields::Debit) - line.GetNumber(DetailFields::Credit)
                           : line.RNet(TypeOf(trans)) - line.GetNumber(DetailFields::ExpensedTax);
    return PrintedNumber("%1.2f", net);
  }
  if (encoding == "TAX")
    return PrintedNumber("%1.2f", line.GetNumber(DetailFields::Tax) + line.GetNumber(DetailFields::ExpensedTax));
  return RecordFieldValue(line, column.field, encoding);
}

// One block of line columns of the repeating shape: for each attribute, the values of the
// lines that qualify, each followed by GS, the last GS dropped.
void AddLineGroups(CExportLine& out, CTransaction& trans, std::vector<CDetail*>& all, bool system,
                   const std::vector<const Column*>& attributes) {
  std::vector<CDetail*> lines;
  for (CDetail* line : all)
    if (IsSystemLine(*line) == system) lines.push_back(line);
  // Counts bytes over all the columns of this block, not per column, with one byte for each
  // separator.
  std::size_t block = 0;
  bool tooLong = false;
  for (const Column* attribute : attributes) {
    if (tooLong) break;
    std::string column;
    for (CDetail* line : lines) {
      // Checked before each value, so the value that crosses the limit is still written whole and
      // the marker takes the place of the next one.
      if (block > kBlockMax) {
        column += "DATA_TOO_LONG";
        tooLong = true;
        break;
      }
      std::string value = DetailValue(trans, *line, *attribute);
      // With 54,990 bytes in the block, a description of 9 bytes is kept (54,999) and one of 10
      // becomes "!s" (55,000).
      if (attribute->encoding == "DESCRIPTION" && block + value.size() >= kBlockDescriptionMax) value = "!s";
      block += value.size() + 1;
      column += value;
      column += kGroupSeparator;
    }
    // Only the final separator goes. Separators after empty values stay, so the position of a
    // value still tells which line it belongs to: "a" and an empty value give "a" and one GS.
    if (!column.empty() && column.back() == kGroupSeparator) column.pop_back();
    out.Add(column);
  }
}

// Must add headings in exactly the order in which CTransactionLines::Write adds values. The
// department has no row in the DETAIL group, so its heading is put in by hand after the account.
std::vector<std::string> Header(std::uint8_t mode) {
  std::vector<std::string> header;
  for (const Column* column : Group("A")) header.push_back(column->heading);
  const std::vector<const Column*> attributes = Group("DETAIL");
  if (mode == kTransExportRepeating) {
    for (const Column* column : attributes) header.push_back("u." + column->heading);
    for (const Column* column : Group("B0")) header.push_back(column->heading);
    for (std::size_t i = 0; i < kSystemAttributes; ++i) header.push_back("s." + attributes[i]->heading);
    return header;
  }
  for (const Column* column : Group("B1")) header.push_back(column->heading);
  header.push_back(attributes[0]->heading);
  header.push_back("Detail.Dept");
  for (std::size_t i = 1; i < attributes.size(); ++i) header.push_back(attributes[i]->heading);
  for (const char* name : {"System", "Account Name", "Category", "Class", "Accountant", "Sequence"}) header.push_back(name);
  return header;
}

// Makes the rows of one transaction at a time. The column groups are looked up once in the
// constructor, and the detail selection is refilled by each Write.
class CTransactionLines {
 public:
  explicit CTransactionLines(std::uint8_t mode) : mMode(mode), mA(Group("A")), mB0(Group("B0")), mB1(Group("B1")),
                                                   mAttributes(Group("DETAIL")) {
    mDetails.Init(NewSelection(kDetailTable), kDetailTable);
  }
  ~CTransactionLines() {
    // The pointer is taken before the items are disposed of, so that releasing the selection does
    // not depend on what DisposeItems leaves in mDetails.
    CSelection* selection = mDetails.selection;
    mDetails.DisposeItems();
    if (selection) selection->Dispose();
  }
  // The destructor disposes of the selection, so a copy holding the same pointer would dispose of
  // it a second time.
  CTransactionLines(const CTransactionLines&) = delete;
  CTransactionLines& operator=(const CTransactionLines&) = delete;

  void Write(CRecord& record, std::vector<CExportLine>& out) {
    auto& trans = static_cast<CTransaction&>(record);
    // Taken from the selection's current position, so the record must be the one its selection
    // stands on.
    const std::uint32_t sequence = record.Selection()->CurrentSequenceNumber();
    mDetails.ReadSubRecords(std::int32_t(sequence));
    CLineMirror mirror(mDetails.selection);
    mirror.Load(mDetails);
    // These point into the mirror, which therefore has to live until the rows are built.
    std::vector<CDetail*> lines;
    for (std::int32_t i = 0; i < mirror.Count(); ++i) lines.push_back(&mirror.Line(i));
    const bool repeating = mMode == kTransExportRepeating;
    CExportLine head;
    for (const Column* column : mA) head.Add(TransactionValue(trans, *column, repeating));
    if (repeating) {
      CExportLine line = head;
      AddLineGroups(line, trans, lines, false, mAttributes);
      for (const Column* column : mB0) line.Add(TransactionValue(trans, *column, true));
      // Relies on the DETAIL group having at least nine rows.
      const std::vector<const Column*> systemAttributes(mAttributes.begin(), mAttributes.begin() + kSystemAttributes);
      AddLineGroups(line, trans, lines, true, systemAttributes);
      // A row is written even for a transaction without lines; the line-per-detail shapes below
      // write nothing for it.
      out.push_back(line);
      return;
    }
    // From here on head holds all the transaction columns and is copied for each line, so they are
    // worked out once per transaction.
    for (const Column* column : mB1) head.Add(TransactionValue(trans, *column, false));
    for (CDetail* detail : lines) {
      if (mMode == kTransExportUserLines && IsSystemLine(*detail)) continue;
      CExportLine line = head;
      line.Add(DetailValue(trans, *detail, *mAttributes[0]));
      Str255 department;
      line.Add(PStrToString(detail->GetDepartment(department)));
      std::string description = StoredFieldText(*detail, DetailFields::Description);
      // The size includes the tab after the last column. With 400 bytes so far, a description of
      // 54,599 bytes is kept and one of 54,600 becomes "!".
      if (line.WithFinalTab().size() + description.size() > kLineDescriptionMax) description = "!";
      line.Add(description);
      // Starts at 2 because the account (0) and the description (1) were added above; the table
      // must keep those two first.
      for (std::size_t i = 2; i < mAttributes.size(); ++i) line.Add(DetailValue(trans, *detail, *mAttributes[i]));
      AddSummary(line, *detail, sequence);
      out.push_back(line);
    }
  }

 private:
  // Adds six values whatever is found, with empty text for a missing account or department, so
  // that the row keeps its column count.
  void AddSummary(CExportLine& line, CDetail& detail, std::uint32_t sequence) {
    line.Add(IsSystemLine(detail) ? "S" : "");
    Str255 part, department;
    Owned<CRecord> account = FindRecordByText(kAccountTable, AccountFields::Code, PStrToString(detail.GetAccountCode(part)));
    line.Add(account ? StoredFieldText(*account, AccountFields::Description) : "");
    line.Add(account ? StoredFieldText(*account, AccountFields::Category) : "");
    const std::string deptCode = PStrToString(detail.GetDepartment(department));
    // A line without a department skips the search altogether.
    Owned<CRecord> dept = deptCode.empty() ? nullptr : FindRecordByText(kDepartmentTable, DepartmentFields::Code, deptCode);
    line.Add(dept ? StoredFieldText(*dept, DepartmentFields::Classification) : "");
    line.Add(account ? StoredFieldText(*account, AccountFields::AccountantCode) : "");
    line.Add(std::to_string(std::int32_t(sequence)));
  }

  std::uint8_t mMode;
  std::vector<const Column*> mA, mB0, mB1, mAttributes;
  CSubFile mDetails;
};

}  // namespace

// A mode outside the enumeration sets no option and so reads as the repeating shape.
TransactionExportOptions TransactionExportOptions::FromMode(std::uint8_t mode) {
  TransactionExportOptions options;
  options.separateLines = mode == kTransExportPerLine || mode == kTransExportUserLines;
  options.omitSystemLines = mode == kTransExportUserLines;
  options.xml = mode == kTransExportXML;
  return options;
}

// XML wins over the other choices, and omitSystemLines counts only with separateLines, so leftover
// settings cannot change the shape.
std::uint8_t TransactionExportOptions::Mode() const {
  if (xml) return kTransExportXML;
  if (separateLines) return omitSystemLines ? kTransExportUserLines : kTransExportPerLine;
  return kTransExportRepeating;
}

OSErr ExportTransactions(CSelection& selection, CTextFile* file, std::uint8_t mode) {
  // Refused export is an error the caller sees, never an empty success.
  if (!CheckPrivilege(kExportingPrivilege, true)) return kExportPrivilegeErr;
  if (!file) return kExportStopped;
  if (mode == kTransExportXML) {
    if (!ExportSelectionAsXML(selection, file, true, 0, INT32_MAX, 0)) return kExportStopped;
    return noErr;
  }
  // An unknown mode such as 7 falls back to the repeating shape before the header and the writer
  // are chosen from it.
  if (mode > kTransExportXML) mode = kTransExportRepeating;
  TableExportLayout layout;
  layout.header = Header(mode);
  layout.sortByFirstKey = false;
  layout.serverFlags = mode;
  // The callback holds a reference to this writer, so it must outlive the run.
  CTransactionLines writer(mode);
  return RunTableExport(selection, file, layout,
                        [&writer](CRecord& record, std::vector<CExportLine>& lines) { writer.Write(record, lines); });
}

// Whole transactions are exported, not just the selected lines: lines with parents 12, 12 and 15
// give every line of transactions 12 and 15, system lines included.
OSErr ExportDetailLines(CSelection& details, CTextFile* file) {
  Owned<CSelection> parents(NewSelection(kTransactionTable));
  parents->Clear();
  Owned<CRecord> line(NewRecordForTable(kDetailTable));
  line->AttachSelection(&details);
  std::set<std::uint32_t> seen;
  for (std::int32_t i = 0; i < details.Count(); ++i) {
    if (!line->LoadAt(i)) continue;
    // Zero means no parent and is skipped; the set keeps a parent shared by several lines from
    // being searched for again.
    const std::uint32_t parent = RawField32(*line, DetailFields::ParentSeq);
    if (parent != 0 && seen.insert(parent).second)
      parents->Search(kSearchAdd, TransactionFields::SequenceNumber, kRelationEqual, std::intptr_t(parent));
  }
  return ExportTransactions(*parents, file, kTransExportPerLine);
}
