// The XML and JSON exports of a selection and the field writer they share with the
// whole-document dump.
//
// Document written by ExportSelectionAsXML (one TAB of indentation per level, LF line ends):
//   <?xml version="1.0"?>
//   <table name="Transaction" count="2" start="0" found="2" [omitted="n"]>
//     <transaction>                        one element per record, TableElementName
//       <ourref>INV1</ourref>              one element per written field, FieldElementName
//       <subfile name="Detail">            transactions only: their lines in Detail.Sort order
//         <detail> ... </detail>
//       </subfile>
//     </transaction>
//   </table>
//
// The output goes through the writer's capture string and reaches the file record by
// record, so that a failed write stops the export and is reported instead of being lost
// inside the writer.
#include "export/selection_xml_export.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <climits>
#include <cstring>
#include <string>

#include "accounting/detail_lines.h"
#include "export/export_access.h"
#include "export/export_file.h"
#include "export/export_text.h"
#include "export/spooled_export.h"
#include "foundation/byte_order.h"
#include "foundation/dates.h"
#include "foundation/log.h"
#include "foundation/money.h"
#include "foundation/object.h"
#include "foundation/pstring.h"
#include "import/import_map.h"
#include "records/field_numbers.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "script/builtins/json_xml_conversion.h"
#include "storage/field_codec.h"
#include "storage/record_xml.h"
#include "storage/schema.h"
#include "storage/text_file.h"
#include "storage/xml_writer.h"

namespace {

constexpr OSErr kNoTableErr = -50;

// A field's value as the export judges it: its element text and whether it counts as a
// value for the terse form.
struct FieldValue {
  std::string text;
  bool present = false;
};

std::string LowerCase(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Printed(const char* format, double value) {
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// "inf", "-inf", sixteen decimals strictly between -1 and 1 (0 excluded), else six.
std::string DoubleText(double value) {
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  const double magnitude = value < 0 ? -value : value;
  return Printed(magnitude > 0 && magnitude < 1 ? "%0.16f" : "%lf", value);
}

// The element text of a field by its type (the header comment of the header lists them).
FieldValue ReadFieldValue(CRecord& record, std::int16_t field) {
  const FieldDescriptor& descriptor = record.Field(field);
  FieldValue value;
  unsigned char raw[256] = {0};
  if (descriptor.type != kTextField) record.GetRawField(field, raw);
  switch (descriptor.type) {
    case kLongField: {
      const std::uint32_t n = ReadLittle32(raw);
      value.text = descriptor.IsUnsigned() ? std::to_string(n) : std::to_string(std::int32_t(n));
      value.present = n != 0;
      break;
    }
    case kDateField:
    case kDateTimeField: {
      const Date1904 date = ReadLittle32(raw);
      value.text = ExportDateText(date, descriptor.type == kDateTimeField, false);
      value.present = date != 0;
      break;
    }
    case kShortField: {
      const std::int16_t n = std::int16_t(ReadLittle16(raw));
      value.text = std::to_string(n);
      value.present = n != 0;
      break;
    }
    case kMoneyField: {
      const std::int64_t cents = MoneyToCents(LoadMoneyValue(raw));
      value.text = Printed("%0.2lf", double(cents) / 100.0);
      value.present = cents != 0;
      break;
    }
    case kDoubleField:
    case kFloatField: {
      double number = 0;
      if (descriptor.type == kDoubleField) {
        std::memcpy(&number, raw, sizeof number);
      } else {
        float single = 0;
        std::memcpy(&single, raw, sizeof single);
        number = single;
      }
      value.text = DoubleText(number);
      value.present = number != 0;
      break;
    }
    case kBooleanField: {
      const std::uint16_t flag = ReadLittle16(raw);
      value.text = std::to_string(flag);
      value.present = flag != 0;
      break;
    }
    case kByteField:
      value.text = std::to_string(unsigned(raw[0]));
      value.present = true;
      break;
    case kTextField: {
      if (CRecord::IsLongTextField(descriptor)) {
        value.text = record.GetFieldString(field);
      } else {
        Str255 text;
        record.ShortFieldText(field, text);
        value.text = PStrToString(text);
      }
      value.present = !value.text.empty();
      break;
    }
    case kFourCharField:
    case kTwoCharField:
    case kCharField: {
      Str255 text;
      record.GetFieldText(field, text);
      value.text = PStrToString(text);
      value.present = true;
      break;
    }
    default:  // binary: nothing
      break;
  }
  return value;
}

bool IsNeverWritten(const FieldDescriptor& descriptor, std::int16_t field, bool skipHidden) {
  if (field == 0 || field == 3) return true;
  if (descriptor.name && descriptor.name[0] > 0 && descriptor.name[1] == '#') return true;
  return skipHidden && (descriptor.flags & kFieldHidden);
}

// Whether the importable-only rule makes the field a system field.
bool IsSystemField(std::int16_t table, std::int16_t field) {
  if (table == kDetailTable && (field == DetailFields::Debit || field == DetailFields::Credit)) return true;
  return !IsFieldImportable(table, field);
}

void WriteLeaf(XMLWriter& writer, const char* name, const std::string& text, bool system) {
  if (system) writer.AddPStrAttribute("system", PStrConstant("true"));
  writer.WriteText(name, text.data(), std::int32_t(text.size()));
}

// The derived net of a detail line: Debit - Credit on a journal, the debit of purchase-side
// types and the credit of sales-side types. Lines of a transaction whose type is none of
// these (damaged or foreign data) get no derived net rather than a failed invariant.
void WriteDerivedNet(XMLWriter& writer, CRecord& line, CTransaction& parent) {
  const std::uint16_t type = parent.TypeCode();
  double net = 0;
  if (type == kTransJN) {
    net = line.GetNumber(DetailFields::Debit) - line.GetNumber(DetailFields::Credit);
  } else if (type == kTransCI || type == kTransCP || type == kTransPO) {
    net = line.GetNumber(DetailFields::Debit);
  } else if (type == kTransDI || type == kTransCR || type == kTransSO || type == kTransQU) {
    net = line.GetNumber(DetailFields::Credit);
  } else {
    return;
  }
  const std::string text = Printed("%0.2lf", net);
  writer.WriteText("detail.net", text.data(), std::int32_t(text.size()));
}

bool HasDefaultImportMap(std::int16_t table) { return !DefaultImportMap(table).empty(); }

// Writes the detail lines of the transaction the record holds inside a "subfile" element.
void WriteDetailLines(XMLWriter& writer, CTransaction& transaction, bool terse) {
  Owned<CSelection> lines(NewSelection(kDetailTable));
  const std::uint32_t parent = transaction.Selection()->CurrentSequenceNumber();
  lines->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(parent));
  const std::int16_t sortField = DetailFields::Sort;
  const std::uint32_t ascending = kDirectionAscending;
  lines->VSortByField(1, &sortField, &ascending);
  Owned<CRecord> line(NewRecordForTable(kDetailTable));
  line->AttachSelection(lines.get());
  writer.AddPStrAttribute("name", PStrConstant("Detail"));
  writer.StartElement("subfile");
  const std::int32_t count = lines->Count();
  for (std::int32_t i = 0; i < count; ++i) {
    if (!line->LoadAt(i)) continue;
    unsigned char flags[256] = {0};
    line->GetRawField(DetailFields::Flags, flags);
    const bool system = (ReadLittle16(flags) & kLineSystem) != 0;
    if (system && terse) continue;
    if (system) writer.AddPStrAttribute("system", PStrConstant("true"));
    writer.StartElement("detail");
    WriteRecordXMLFields(writer, *line, &transaction, true, !system, terse);
    writer.EndElement("detail");
  }
  writer.EndElement("subfile");
}

}  // namespace

const char* TableElementName(const TableDescriptor& table) {
  static thread_local std::string name;
  name = LowerCase(XMLElementName(table.name));
  return name.c_str();
}

const char* FieldElementName(const TableDescriptor& table, std::int16_t field) {
  static thread_local std::string name;
  std::string made = field >= 0 && field < table.fieldCount ? LowerCase(XMLElementName(table.fields[field].name)) : "_";
  name.swap(made);
  return name.c_str();
}

void WriteRecordXMLFields(XMLWriter& writer, CRecord& record, CTransaction* parent, bool skipHidden,
                          bool importableOnly, bool terse) {
  const TableDescriptor& table = *record.Table();
  const std::int16_t tableNumber = record.TableNumber();
  for (std::int16_t field = 0; field < table.fieldCount; ++field) {
    const FieldDescriptor& descriptor = table.fields[field];
    if (IsNeverWritten(descriptor, field, skipHidden)) continue;
    if (IsWithheldExportField(tableNumber, field)) continue;
    if (descriptor.type == kBinaryField) continue;
    const bool system = importableOnly && IsSystemField(tableNumber, field);
    if (importableOnly && parent && tableNumber == kDetailTable && field == DetailFields::Debit) {
      WriteDerivedNet(writer, record, *parent);
    }
    const FieldValue value = ReadFieldValue(record, field);
    if (terse) {
      if (system && !(descriptor.flags & kFieldMaintained) && field != 2) continue;
      if (!value.present) continue;
    }
    const std::string name = FieldElementName(table, field);
    WriteLeaf(writer, name.c_str(), value.text, system && !terse);
  }
}

CTextFile* ExportSelectionAsXML(CSelection& selection, CTextFile* file, bool terse, std::int32_t start,
                                std::int32_t limit, std::int32_t omitted) {
  if (!MayExport()) return nullptr;
  CExportTarget target(file, MakeFourCharCode("XML "));
  if (!target.Open()) return nullptr;
  const TableDescriptor* table = selection.Table();
  if (!table) return target.Fail(kNoTableErr);
  // A server document's server writes the whole file itself when it can.
  if (SpooledXMLExport(selection, *target.File(), terse, start, limit, omitted)) return target.Finish();
  Owned<CRecord> record(NewRecordForTable(selection.TableNumber()));
  if (!record) return target.Fail(memFullErr);
  record->AttachSelection(&selection);
  const bool importable = HasDefaultImportMap(selection.TableNumber());
  const ExportRange range = ClampExportRange(selection.Count(), start, limit);

  std::string output;
  XMLWriter writer(target.File(), true, true, true);
  writer.capture = &output;
  // Attributes go out last added first.
  if (omitted != 0) writer.AddIntAttribute("omitted", omitted);
  writer.AddIntAttribute("found", selection.Count());
  writer.AddIntAttribute("start", range.start);
  writer.AddIntAttribute("count", range.count);
  writer.AddPStrAttribute("name", table->name);
  writer.StartElement("table");
  const std::string recordName = TableElementName(*table);
  for (std::int32_t i = range.start; i < range.start + range.count; ++i) {
    writer.StartElement(recordName.c_str());
    if (record->LoadAt(i)) {
      WriteRecordXMLFields(writer, *record, nullptr, true, importable, terse);
      if (selection.TableNumber() == kTransactionTable) {
        WriteDetailLines(writer, static_cast<CTransaction&>(*record), terse);
      }
    }
    writer.EndElement(recordName.c_str());
    if (!target.Write(output)) return target.Fail(target.Error());
  }
  writer.EndElement("table");
  if (!target.Write(output)) return target.Fail(target.Error());
  return target.Finish();
}

CTextFile* ExportSelectionAsJSON(CSelection& selection, CTextFile* file, bool terse) {
  CTextFile* written = ExportSelectionAsXML(selection, file, terse, 0, INT32_MAX, 0);
  if (!written) return nullptr;
  return RewriteExportFile(*written, file == nullptr, [&](const std::string& xml) {
    return ConvertXMLToJSON(xml, selection.Table());
  });
}
