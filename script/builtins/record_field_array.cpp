/*
 * Converts between a record's buffer and a script array, using the table's field descriptors to
 * decide what is copied and how. Reading walks the fields once, storing each value under its short
 * name and then any tags found in its text. Writing first indexes the array by case-folded name,
 * then fills the writable fields, and last rebuilds one tagged text from the "_" elements. Reading
 * only adds or replaces elements, so an array used for another record keeps old tags unless
 * RemoveTagElements is run on it.
 */
#include "script/builtins/record_field_array.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "foundation/str_case.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "script/builtins/array_builtins.h"
#include "script/builtins/tagged_value_builtins.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/script_value.h"
#include "storage/schema.h"

namespace {

constexpr std::uint16_t kLeftOutFlags = kFieldHidden | 0x800;
constexpr std::uint16_t kWritableFlags = kFieldMutable | kFieldScriptOnly;

// Clears the caller's value as well as the key, so anything still needed from the value must be
// copied out before the call.
void Store(CAssociativeArray& array, const std::string& name, ScriptValue& value) {
  ScriptValue key;
  key.SetText(name);
  StoreArrayElement(&array, key, value);
  key.Clear();
  value.Clear();
}

bool IsNumberType(std::int16_t type) {
  return type == kLongField || type == kShortField || type == kMoneyField || type == kDoubleField ||
         type == kFloatField;
}

// The element's value as text (long texts whole).
std::string ElementText(CVariable& element) {
  ScriptValue value;
  element.GetValue(value);
  std::string text;
  // GetText fills a Str255, which holds at most 255 bytes, so text values are taken directly to
  // keep long ones whole.
  if (value.IsText()) {
    text = std::string(value.Text());
  } else {
    Str255 cut;
    element.GetText(cut);
    text = PStrToString(cut);
  }
  value.Clear();
  return text;
}

std::string ElementName(CIdentifier& identifier) { return PStrToString(identifier.mName); }

std::string Folded(std::string text) {
  for (char& c : text) c = static_cast<char>(AsciiLower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::string FieldElementName(const FieldDescriptor& field) {
  std::string name = field.name ? PStrToString(field.name) : std::string();
  // Only the part up to the first dot goes: "Name.Code" becomes "Code", and "A.B.C" becomes "B.C".
  if (const auto dot = name.find('.'); dot != std::string::npos) name.erase(0, dot + 1);
  return name;
}

void ReadRecordIntoArray(CRecord& record, CAssociativeArray& array) {
  const TableDescriptor* table = record.Table();
  if (!table) return;
  for (std::int16_t f = 0; f < table->fieldCount; ++f) {
    const FieldDescriptor& field = table->fields[f];
    if ((field.flags & kLeftOutFlags) != 0 && field.type != kDoubleField) continue;
    ScriptValue value;
    if (IsNumberType(field.type)) {
      Str255 text;
      record.GetFieldText(f, text);
      value.SetNumber(CNumFormatter::ParseNumber(0, text));
    } else if (field.type == kDateField || field.type == kDateTimeField) {
      value.SetDate(Date1904(RawField32(record, f)));
    } else if (field.type == kFourCharField || field.type == kTwoCharField || field.type == kCharField) {
      Str255 text;
      record.GetFieldText(f, text);
      value.SetText(PStrToString(text));
    } else {
      value.SetText(record.GetFieldString(f));
    }
    // Copied now because Store clears the value, and the tags below are parsed from this text.
    const std::string text = value.IsText() ? std::string(value.Text()) : std::string();
    Store(array, FieldElementName(field), value);
    if ((field.flags & kFieldTaggedText) == 0) continue;
    for (const auto& [tag, entry] : ReadTaggedText(text)) {
      ScriptValue tagged;
      tagged.SetText(entry);
      Store(array, tag, tagged);
    }
  }
}

void WriteArrayIntoRecord(CAssociativeArray& array, CRecord& record) {
  const TableDescriptor* table = record.Table();
  if (!table) return;
  std::unordered_map<std::string, CVariable*> byName;
  std::vector<CVariable*> tags;
  for (std::int32_t i = 1; i <= array.Count(); ++i) {
    CIdentifier* identifier = array.IdentifierAt(i);
    CVariable* element = identifier ? identifier->AsVariable() : nullptr;
    if (!element) continue;
    const std::string name = ElementName(*element);
    // emplace keeps the first entry, so if an array holds both "Code" and "code", the earlier
    // element is the one written.
    byName.emplace(Folded(name), element);
    if (!name.empty() && name[0] == '_') tags.push_back(element);
  }
  for (std::int16_t f = kRecordHeaderFields; f < table->fieldCount; ++f) {
    const FieldDescriptor& field = table->fields[f];
    if ((field.flags & kWritableFlags) == 0) continue;
    const auto found = byName.find(Folded(FieldElementName(field)));
    // A field without an element keeps what the record already had.
    if (found == byName.end()) continue;
    const std::string text = ElementText(*found->second);
    if (field.IsLongText()) {
      record.SetTextFromString(f, text, field.length);
    } else {
      Str255 pascal;
      // A Str255 has room for 255 bytes, and CutUTF8 shortens the text to that limit first.
      StringToPStr(CutUTF8(text, 255), pascal);
      record.Stash(f, pascal);
    }
  }
  // Searching from the end finds the last tagged field, and the break leaves the others alone. The
  // text is built from empty, so tags without an element disappear, and an array with no tags
  // empties the field.
  for (std::int16_t f = static_cast<std::int16_t>(table->fieldCount - 1); f >= kRecordHeaderFields; --f) {
    if ((table->fields[f].flags & kFieldTaggedText) == 0) continue;
    std::string tagged;
    for (CVariable* element : tags) tagged = SetTaggedText(tagged, ElementName(*element), ElementText(*element));
    record.SetTextFromString(f, tagged, table->fields[f].length);
    break;
  }
}

void RemoveTagElements(CAssociativeArray& array) {
  // Runs backwards because removal shifts later elements down: going up, removing element 2 would
  // move element 3 into its place and skip it.
  for (std::int32_t i = array.Count(); i >= 1; --i) {
    CIdentifier* identifier = array.IdentifierAt(i);
    if (identifier && identifier->mName[0] > 0 && identifier->mName[1] == '_') {
      array.Remove(identifier);
      identifier->Dispose();
    }
  }
}
