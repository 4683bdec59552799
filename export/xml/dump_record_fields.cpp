#include "export/xml/dump_record_fields.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/base64.h"
#include "foundation/byte_order.h"
#include "foundation/dates.h"
#include "foundation/encodings.h"
#include "foundation/money.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "storage/field_codec.h"
#include "storage/schema.h"
#include "storage/xml_writer.h"

namespace {

// The old log-in record keeps its e-mail's continuation in an unnamed field.
constexpr std::int16_t kLoginEmailField = 9;
constexpr std::int16_t kLoginEmailRestField = 12;

// A text XML holds as it is: no control character but tab, CR and LF, and no trailing
// blank or control character (which the writer's trimming would drop).
bool TextSurvivesXML(const std::string& text) {
  for (unsigned char c : text) {
    if (c < 0x20 && c != '\t' && c != '\r' && c != '\n') return false;
  }
  return text.empty() || static_cast<unsigned char>(text.back()) > 0x20;
}

void WriteLeaf(XMLWriter& writer, const char* name, const std::string& text) {
  writer.OpenTag(name);
  writer.WriteEscaped(text.data(), std::int32_t(text.size()));
  writer.CloseTag(name);
}

void WriteHexLeaf(XMLWriter& writer, const char* name, const std::string& bytes) {
  writer.AddPStrAttribute("hex", PStrConstant("p1"));
  WriteLeaf(writer, name, HexEncodeBytes(bytes.data(), bytes.size()));
}

std::string DateText(std::uint32_t date, bool withTime) {
  const DateFields f = DateToFields(date);
  char text[32];
  // A date that carries a time of day keeps it.
  if (withTime || f.hour != 0 || f.minute != 0 || f.second != 0) {
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", f.year, f.month, f.day, f.hour, f.minute, f.second);
  } else {
    std::snprintf(text, sizeof text, "%04d%02d%02d", f.year, f.month, f.day);
  }
  return text;
}

std::string MoneyText(std::int64_t cents) {
  const std::uint64_t magnitude = cents < 0 ? std::uint64_t(-cents) : std::uint64_t(cents);
  char text[40];
  std::snprintf(text, sizeof text, "%s%" PRIu64 ".%02" PRIu64, cents < 0 ? "-" : "", magnitude / 100, magnitude % 100);
  return text;
}

// The characters of a code, first character in the high byte.
std::string CodeText(std::uint32_t code, int width) {
  std::string text;
  for (int i = width - 1; i >= 0; --i) text.push_back(char((code >> (8 * i)) & 0xFF));
  return text;
}

bool IsPrintableASCII(const std::string& text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

// A field left out of every dump that does not carry secrets.
bool IsSecret(std::int16_t table, std::int16_t field) {
  return (table == kLoginTable && field == LoginFields::Password) ||
         (table == kNameTable && field == NameFields::CreditCardNum);
}

std::string ShortText(CRecord& record, std::int16_t field) {
  unsigned char bytes[256] = {0};
  record.GetRawField(field, bytes);
  return std::string(reinterpret_cast<const char*>(bytes + 1), bytes[0]);
}

}  // namespace

std::string DumpTextAsUTF8(std::string text, bool fromVersion6) {
  if (IsValidUTF8(text.data(), text.size())) return text;
  if (fromVersion6) return MacRomanToUTF8(text.data(), text.size());
  RepairUTF8(text.data(), text.size());
  return text;
}

std::string DumpDoubleText(double value) {
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char text[64];
  const double magnitude = std::fabs(value);
  std::snprintf(text, sizeof text, magnitude != 0 && magnitude < 1 ? "%0.16f" : "%lf", value);
  if (std::strtod(text, nullptr) != value && !std::isnan(value)) std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

void WriteDumpRecordFields(XMLWriter& writer, CRecord& record, const DumpFieldOptions& options) {
  const TableDescriptor& table = *record.Table();
  const std::int16_t tableNumber = record.TableNumber();
  const bool oldLogin = tableNumber == kLoginTable && table.fieldCount > kLoginEmailRestField &&
                        table.fields[kLoginEmailRestField].name[0] == 0;
  for (std::int16_t f = 1; f < table.fieldCount; ++f) {
    const FieldDescriptor& field = table.fields[f];
    if (f == 3 || field.name[0] == 0 || field.name[1] == '#') continue;
    if (!options.withSecrets && IsSecret(tableNumber, f)) continue;
    const std::string element = "_" + std::to_string(f);
    const char* name = element.c_str();
    unsigned char bytes[256] = {0};
    if (field.type != kTextField) record.GetRawField(f, bytes);
    switch (field.type) {
      case kLongField: {
        const std::int32_t value = std::int32_t(ReadLittle32(bytes));
        if (value != 0) writer.WriteInt(name, value);
        break;
      }
      case kShortField: {
        const std::int16_t value = std::int16_t(ReadLittle16(bytes));
        if (value != 0) writer.WriteInt(name, value);
        break;
      }
      case kBooleanField: {
        const std::uint16_t value = ReadLittle16(bytes);
        if (value != 0) writer.WriteUnsigned(name, value);
        break;
      }
      case kByteField:
        writer.WriteInt(name, static_cast<signed char>(bytes[0]));
        break;
      case kDateField:
      case kDateTimeField: {
        const std::uint32_t date = ReadLittle32(bytes);
        if (date != 0) WriteLeaf(writer, name, DateText(date, field.type == kDateTimeField));
        break;
      }
      case kFourCharField:
      case kTwoCharField:
      case kCharField: {
        const int width = field.type == kFourCharField ? 4 : field.type == kTwoCharField ? 2 : 1;
        const std::uint32_t code = width == 4 ? ReadLittle32(bytes) : width == 2 ? ReadLittle16(bytes) : bytes[0];
        const std::string text = CodeText(code, width);
        if (IsPrintableASCII(text) && text.back() != ' ') {
          WriteLeaf(writer, name, text);
        } else {
          WriteHexLeaf(writer, name, text);
        }
        break;
      }
      case kMoneyField: {
        const std::int64_t cents = MoneyToCents(LoadMoneyValue(bytes));
        if (cents != 0) WriteLeaf(writer, name, MoneyText(cents));
        break;
      }
      case kDoubleField:
      case kFloatField: {
        double value = 0;
        if (field.type == kDoubleField) {
          const std::uint64_t bits = ReadLittle64(bytes);
          std::memcpy(&value, &bits, sizeof value);
        } else {
          const std::uint32_t bits = ReadLittle32(bytes);
          float single = 0;
          std::memcpy(&single, &bits, sizeof single);
          value = single;
        }
        if (value != 0) WriteLeaf(writer, name, DumpDoubleText(value));
        break;
      }
      case kTextField: {
        std::string text = CRecord::IsLongTextField(field) ? record.GetFieldString(f) : ShortText(record, f);
        if (f == options.continuedField) text += options.continuation;
        if (oldLogin && f == kLoginEmailField) {
          text += ShortText(record, kLoginEmailRestField);
          if (text.size() > 255) text.resize(255);
        }
        if (text.empty()) break;
        text = DumpTextAsUTF8(text, options.fromVersion6);
        if (TextSurvivesXML(text)) {
          WriteLeaf(writer, name, text);
        } else {
          WriteHexLeaf(writer, name, text);
        }
        break;
      }
      default:
        break;  // binary fields are not dumped
    }
  }
}
