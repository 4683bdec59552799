/*
 * Exports records as text lines whose columns come from a data table, and product recipes whose
 * columns are fixed in code. ColumnsOf resolves the data table once into Column entries, and
 * ColumnValue turns a loaded record and one Column into text. The exports hand RunTableExport a
 * layout and a callback that adds the lines for each record. RecordFieldValue reaches the same
 * conversion for a single field without a row in the data table.
 */
#include "export/record_exports.h"

#include <string_view>

#include "export/data/record_export_columns_table.h"
#include "export/selection_text_export.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "platform/tsv_table.h"
#include "records/field_numbers.h"
#include "records/job.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/owned_record.h"
#include "records/record_services.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/table_lookup.h"
#include "storage/schema.h"

using export_data::kRecordExportColumnsTable;

namespace {

// Product flags the exports read besides those of product.h.
constexpr std::uint32_t kProductHasRecipe = 0x400;
constexpr std::uint32_t kProductUnitConversion = kProductSerialTracked;
// Job flag: the job takes the document's default markup.
constexpr std::uint16_t kJobDefaultMarkup = 0x2;

// How a column gets its text. Some values only format the stored field, while others, such as
// kPrice, kStock and kStatus, compute or translate it; kNone marks a code that EncodingOf doesn't
// know.
enum class Encoding {
  kStoredText, kFieldText, kDate, kMoney, kInteger, kUnsigned, kReal, kColour,
  kPricing, kPrice, kBreakPrice, kConversion, kStock, kUnitValue, kCost, kMarkup, kWIPAccount,
  kStatus, kSequence, kNone,
};

// One column of an export, with its field already resolved to an index. The last three members
// matter only to the encodings named beside them and otherwise keep their defaults.
struct Column {
  std::string heading;
  std::int16_t field = 0;
  Encoding encoding = Encoding::kNone;
  const char* realFormat = nullptr;  // kReal
  char priceCode = 'A';              // kPrice, kBreakPrice
  std::int16_t argument = 0;         // kPrice: the price mode; kBreakPrice: the break
};

// Any other code gets four decimals, including codes that aren't reals, whose format is then not
// used.
const char* RealFormat(std::string_view code) {
  if (code == "R2") return "%1.2f";
  if (code == "R6") return "%1.6f";
  if (code == "R12") return "%1.12f";
  return "%1.4f";
}

Encoding EncodingOf(std::string_view code) {
  struct Named {
    std::string_view code;
    Encoding encoding;
  };
  static constexpr Named kNames[] = {
      {"T", Encoding::kStoredText},       {"F", Encoding::kFieldText},   {"D", Encoding::kDate},
      {"M", Encoding::kMoney},            {"I", Encoding::kInteger},     {"U", Encoding::kUnsigned},
      {"C", Encoding::kColour},           {"PRICING", Encoding::kPricing}, {"PRICE", Encoding::kPrice},
      {"BREAKPRICE", Encoding::kBreakPrice}, {"CONVERSION", Encoding::kConversion}, {"STOCK", Encoding::kStock},
      {"UNITVALUE", Encoding::kUnitValue}, {"COST", Encoding::kCost},   {"MARKUP", Encoding::kMarkup},
      {"WIPACCOUNT", Encoding::kWIPAccount}, {"STATUS", Encoding::kStatus}, {"SEQUENCE", Encoding::kSequence},
  };
  // Reals are recognised by shape, an R and at most two more characters, so R2 and R12 both land
  // here. No name in the list begins with R, so testing this first hides none of them.
  if (!code.empty() && code[0] == 'R' && code.size() <= 3) return Encoding::kReal;
  for (const Named& named : kNames)
    if (named.code == code) return named.encoding;
  return Encoding::kNone;
}

// The columns of every table from the data file, resolved against the current schema once.
const std::vector<Column>& ColumnsOf(std::int16_t table) {
  // Filled for all tables on the first call, so the schema must be ready by then; a later change
  // to it would not be seen here.
  static const std::vector<std::vector<Column>> sColumns = [] {
    std::vector<std::vector<Column>> columns(kCurrentTableCount);
    const TsvTable& data = kRecordExportColumnsTable;
    const std::size_t tableColumn = data.Column("table"), headingColumn = data.Column("header"),
                      fieldColumn = data.Column("field"), encodingColumn = data.Column("encoding"),
                      argumentColumn = data.Column("argument");
    for (std::size_t row = 0; row < data.rows; ++row) {
      Str255 name;
      // The one name buffer serves twice: the table must be looked up before the field name
      // overwrites it, and the field lookup needs the table's number.
      StringToPStr(data.Cell(row, tableColumn), name);
      const std::int16_t number = FindTableByName(name);
      StringToPStr(data.Cell(row, fieldColumn), name);
      Column column;
      column.heading = data.Cell(row, headingColumn);
      column.field = FindFieldIndex(number, name);
      const std::string_view code = data.Cell(row, encodingColumn);
      const std::string_view argument = data.Cell(row, argumentColumn);
      column.encoding = EncodingOf(code);
      column.realFormat = RealFormat(code);
      // A two-character argument is a price code and a digit: B3 gives priceCode B and argument 3.
      // Any other length leaves the defaults, A and 0.
      if (argument.size() == 2) {
        column.priceCode = argument[0];
        column.argument = std::int16_t(argument[1] - '0');
      }
      // Columns keep the order of the data rows, which is the order of both the headings and the
      // cells.
      columns[std::size_t(number)].push_back(column);
    }
    return columns;
  }();
  // Returned for a table number out of range, so callers get an empty list and need no check of
  // their own.
  static const std::vector<Column> none;
  return table >= 0 && table < kCurrentTableCount ? sColumns[std::size_t(table)] : none;
}

// Reads the field at its stored width and keeps the sign of long and 16-bit values: a 16-bit
// 0xFFFF gives -1. A byte field is unsigned, so 0xFF gives 255.
std::int64_t StoredInteger(CRecord& record, std::int16_t field) {
  switch (record.Field(field).type) {
    case kLongField:
      return std::int32_t(RawField32(record, field));
    case kByteField: {
      unsigned char bytes[256] = {0};
      record.GetRawField(field, bytes);
      return bytes[0];
    }
    default:
      return std::int16_t(RawField16(record, field));
  }
}

std::string DateText(CRecord& record, std::int16_t field) {
  const Date1904 date = RawField32(record, field);
  // A stored 0 means no date and gives an empty cell.
  if (date == 0) return {};
  Str255 text = {0};
  StartNumFormatter().FormatDate(0, date, text);
  return PStrToString(text);
}

// The value of one column of the loaded record.
std::string ColumnValue(CRecord& record, const Column& column) {
  const std::int16_t field = column.field;
  switch (column.encoding) {
    case Encoding::kStoredText:
      return StoredFieldText(record, field);
    case Encoding::kFieldText:
      return FieldDisplayText(record, field);
    case Encoding::kDate:
      return DateText(record, field);
    case Encoding::kMoney:
      return PrintedNumber("%1.2f", record.GetNumber(field));
    case Encoding::kInteger:
      return std::to_string(StoredInteger(record, field));
    case Encoding::kUnsigned:
      return std::to_string(RawField32(record, field));
    case Encoding::kReal:
      return PrintedNumber(column.realFormat, record.GetNumber(field));
    case Encoding::kColour: {
      Str255 label = {0};
      GetCategoryLabel(std::int16_t(RawField16(record, field)), label, record.TableNumber());
      return PStrToString(label);
    }
    case Encoding::kPricing: {
      const std::string pricing = FieldDisplayText(record, field);
      // Only the first character is written, and an empty field counts as A.
      return pricing.empty() ? "A" : pricing.substr(0, 1);
    }
    case Encoding::kPrice:
      return PrintedNumber("%1.4f", static_cast<CProduct&>(record).GetSellPrice(column.priceCode, column.argument, 0,
                                                                          nullptr, false));
    case Encoding::kBreakPrice: {
      auto& product = static_cast<CProduct&>(record);
      // The break fields are taken to follow one another in the schema: break 3 reads the field
      // two after QtyBreak1. The price is then asked for at exactly that quantity.
      const double quantity = record.GetNumber(std::int16_t(ProductFields::QtyBreak1 + column.argument - 1));
      return PrintedNumber("%1.4f", product.GetSellPrice(column.priceCode, 0, quantity, nullptr, false));
    }
    case Encoding::kConversion:
      // With the flag set the conversion is 1, whatever the field holds.
      return PrintedNumber("%1.12f", (RawField32(record, ProductFields::Flags) & kProductUnitConversion)
                                   ? 1.0
                                   : record.GetNumber(field));
    case Encoding::kStock: {
      const std::uint32_t flags = RawField32(record, ProductFields::Flags);
      // The stocked flag is tested first, so a product with both flags shows StockOnHand. With
      // neither flag the stock is 0.
      const double stock = (flags & kProductStocked)        ? record.GetNumber(ProductFields::StockOnHand)
                           : (flags & kProductCountedStock) ? record.GetNumber(ProductFields::Count)
                                                            : 0.0;
      return PrintedNumber("%1.4f", stock);
    }
    case Encoding::kUnitValue:
      return PrintedNumber("%1.4f", static_cast<CProduct&>(record).GetUnitCost());
    case Encoding::kCost:
      return PrintedNumber("%1.4f", static_cast<CProduct&>(record).GetCostPrice());
    case Encoding::kMarkup:
      // With the flag set, the document's default replaces the job's own markup, even if the field
      // holds a figure.
      return PrintedNumber("%1.2f", (RawField16(record, JobFields::Flags) & kJobDefaultMarkup)
                                  ? JobServices().DefaultMarkup()
                                  : record.GetNumber(field));
    case Encoding::kWIPAccount: {
      const std::string account = StoredFieldText(record, field);
      return account.empty() ? JobServices().DefaultWIPAccount() : account;
    }
    case Encoding::kStatus: {
      const std::uint16_t status = RawField16(record, field);
      // The status is two letters packed into 16 bits, the first in the high byte: BU is 0x4255.
      // Any value other than the two tested here counts as processed.
      if (status == ('B' << 8 | 'U')) return "Budget";
      if (status == ('P' << 8 | 'E')) return "Actual Pending";
      return "Actual Processed";
    }
    case Encoding::kSequence:
      // Taken from the record's selection and not from a field, so the record must have a
      // selection with this row current.
      return std::to_string(std::int32_t(record.Selection()->CurrentSequenceNumber()));
    case Encoding::kNone:
      break;
  }
  return {};
}

}  // namespace

// Builds a temporary Column whose price code and argument stay at A and 0, so PRICE gives the
// price for code A in mode 0. An unknown encoding gives an empty text.
std::string RecordFieldValue(CRecord& record, std::int16_t field, std::string_view encoding) {
  Column column;
  column.field = field;
  column.encoding = EncodingOf(encoding);
  column.realFormat = RealFormat(encoding);
  return ColumnValue(record, column);
}

namespace {

// Shared by the exports whose columns come from the data table; the table is that of the
// selection. Each record handed to the callback gives one line.
OSErr ExportRecordColumns(CSelection& selection, CTextFile* file, bool sortByFirstKey) {
  const std::int16_t table = selection.TableNumber();
  TableExportLayout layout;
  layout.header = RecordExportHeadings(table);
  layout.sortByFirstKey = sortByFirstKey;
  const std::vector<Column>& columns = ColumnsOf(table);
  return RunTableExport(selection, file, layout, [&](CRecord& record, std::vector<CExportLine>& lines) {
    CExportLine& line = lines.emplace_back();
    for (const Column& column : columns) {
      if (column.encoding == Encoding::kNone) continue;
      std::string value = ColumnValue(record, column);
      // Must come before Add, so that the line receives the value as masking leaves it.
      MaskSecretValue(table, column.field, value);
      line.Add(value);
    }
  });
}

// The recipe exports set no headings and are not offered to the server.
TableExportLayout RecipeLayout(bool sortByFirstKey) {
  TableExportLayout layout;
  layout.sortByFirstKey = sortByFirstKey;
  layout.offerToServer = false;
  return layout;
}

}  // namespace

std::vector<std::string> RecordExportHeadings(std::int16_t table) {
  std::vector<std::string> headings;
  for (const Column& column : ColumnsOf(table)) headings.push_back(column.heading);
  return headings;
}

OSErr ExportNames(CSelection& selection, CTextFile* file) { return ExportRecordColumns(selection, file, true); }
OSErr ExportProducts(CSelection& selection, CTextFile* file) { return ExportRecordColumns(selection, file, true); }
OSErr ExportJobs(CSelection& selection, CTextFile* file) { return ExportRecordColumns(selection, file, true); }
// Unlike the other exports here that use the data table, the job sheet doesn't ask for sorting by
// the first key.
OSErr ExportJobSheet(CSelection& selection, CTextFile* file) { return ExportRecordColumns(selection, file, false); }
OSErr ExportAssets(CSelection& selection, CTextFile* file) { return ExportRecordColumns(selection, file, true); }
OSErr ExportAssetCategories(CSelection& selection, CTextFile* file) {
  return ExportRecordColumns(selection, file, true);
}

// Goes from products to their parts: a product gives one line for each of its build rows, or none
// when it has no recipe flag.
OSErr ExportRecipes(CSelection& selection, CTextFile* file) {
  // One build record serves all products; each search replaces its selection with the rows of the
  // current product.
  OwnedRecord row = NewRecordOnSelection(kBuildTable);
  CSelection* rows = row->Selection();
  return RunTableExport(selection, file, RecipeLayout(true), [&](CRecord& product, std::vector<CExportLine>& lines) {
    if (!(RawField32(product, ProductFields::Flags) & kProductHasRecipe)) return;
    const std::string code = StoredFieldText(product, ProductFields::Code);
    const std::uint32_t sequence = product.Selection()->CurrentSequenceNumber();
    if (rows->Search(kSearchNew, BuildFields::ProductSeq, kRelationEqual, std::intptr_t(sequence)) != noErr) return;
    // Sorts the parts by their Order field, so the lines follow the recipe's own sequence.
    const std::int16_t order = BuildFields::Order;
    const std::uint32_t ascending = kDirectionAscending;
    rows->VSortByField(1, &order, &ascending);
    for (rows->GoToFirst(); !rows->EndSelection(); rows->NextRecord()) {
      // An unreadable row is passed over; the loop still steps on to the next one.
      if (row->ReadCurrent() != noErr) continue;
      CExportLine& line = lines.emplace_back();
      line.Add(code);
      line.Add(StoredFieldText(*row, BuildFields::PartCode));
      line.Add(PrintedNumber("%1.4f", row->GetNumber(BuildFields::Qty)));
    }
  });
}

// Goes the other way from ExportRecipes: the selection holds build rows, and each gives one line
// with its product looked up by sequence number. The quantity comes before the part code here.
OSErr ExportBuildRecipes(CSelection& selection, CTextFile* file) {
  OwnedRecord product = NewRecordOnSelection(kProductTable);
  CSelection* products = product->Selection();
  return RunTableExport(selection, file, RecipeLayout(false), [&](CRecord& row, std::vector<CExportLine>& lines) {
    const std::uint32_t sequence = RawField32(row, BuildFields::ProductSeq);
    // Stays empty when the product can't be found or loaded; the line is still written, with an
    // empty first cell.
    std::string code;
    if (products->Search(kSearchNew, ProductFields::SequenceNumber, kRelationEqual, std::intptr_t(sequence)) ==
            noErr &&
        products->Count() > 0 && product->LoadAt(0))
      code = StoredFieldText(*product, ProductFields::Code);
    CExportLine& line = lines.emplace_back();
    line.Add(code);
    line.Add(PrintedNumber("%1.4f", row.GetNumber(BuildFields::Qty)));
    line.Add(StoredFieldText(row, BuildFields::PartCode));
  });
}
