#include "script/builtins/tagged_value_builtins.h"

#include <map>

#include "foundation/pstring.h"
#include "foundation/str_case.h"
#include "records/field_numbers.h"
#include "records/name.h"
#include "records/owned_record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/builtin_table.h"
#include "script/builtins/script_application.h"
#include "script/parser.h"
#include "script/script_value.h"

namespace {

constexpr std::size_t kValueMax = 255;
constexpr std::size_t kEntryLimit = 255;
constexpr std::size_t kNameCodeMax = 32;

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return text;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> ReadTaggedText(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> entries;
  const std::string s = " " + text;
  std::size_t i = 0;
  for (;;) {
    const std::size_t e = s.find(" _", i);
    if (e == std::string::npos) break;
    const std::size_t g = s.find(": ", e);
    if (g == std::string::npos) break;
    const std::size_t j = s.find("; ", g);
    if (j == std::string::npos) break;
    std::string value = s.substr(g + 2, j - g - 2);
    // The value is kept to 255 bytes (the stored form keeps no more).
    value = CutText(value, kValueMax);
    ReplaceAll(value, " ._", " _");
    ReplaceAll(value, ":_ ", ": ");
    ReplaceAll(value, ";_ ", "; ");
    entries.emplace_back(s.substr(e + 1, g - e - 1), value);
    i = j;
  }
  return entries;
}

std::string SetTaggedText(const std::string& text, const std::string& tag, const std::string& value) {
  std::map<std::string, std::pair<std::string, std::string>> table;  // by upper-cased tag
  for (auto& [entryTag, entryValue] : ReadTaggedText(text)) table[Upper(entryTag)] = {entryTag, entryValue};
  table[Upper(tag)] = {tag, CutText(value, kValueMax)};
  std::string out;
  for (auto& [key, entry] : table) {
    if (entry.first.empty() || entry.first[0] != '_' || entry.second.empty()) continue;
    std::string escaped = entry.second;
    ReplaceAll(escaped, " _", " ._");
    ReplaceAll(escaped, ": ", ":_ ");
    ReplaceAll(escaped, "; ", ";_ ");
    const std::string written = entry.first + ": " + escaped + "; ";
    if (written.size() < kEntryLimit) out += written;
  }
  return out;
}

void IntrinsicGetTaggedValue(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 2)) return;
  std::string text, tag;
  if (!TextArgument(parser, args, 0, text) || !TextArgument(parser, args, 1, tag)) return;
  tag = CutText(tag, kValueMax);
  for (auto& [entryTag, value] : ReadTaggedText(text)) {
    if (Upper(entryTag) == Upper(tag)) return result->SetText(value);
  }
  result->SetText("");
}

void IntrinsicSetTaggedValue(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 3)) return;
  std::string text, tag, value;
  if (!TextArgument(parser, args, 0, text) || !TextArgument(parser, args, 1, tag) ||
      !TextArgument(parser, args, 2, value))
    return;
  result->SetText(SetTaggedText(text, CutText(tag, kValueMax), value));
}

void IntrinsicGetRoleForRoleName(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 1)) return;
  std::string role;
  if (!TextArgument(parser, args, 0, role)) return;
  result->SetNumber(RoleMaskForName(CutText(role, kValueMax)));
}

void IntrinsicGetAllContactEmailsForRole(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!RequireDocumentAccess(parser)) return;
  if (!CheckArgumentCount(parser, args, 2)) return;
  std::string code;
  if (!TextArgument(parser, args, 0, code)) return;
  std::uint32_t mask = 0;
  if ((*args)[1]->kind == kValueNumber) {
    std::int32_t number = 0;
    if (!TruncatedArgument(parser, args, 1, number)) return;
    mask = std::uint32_t(number);
  } else {
    std::string role;
    if (!TextArgument(parser, args, 1, role)) return;
    mask = RoleMaskForName(role);
  }
  bool detailed = false;
  if (args->Count() > 2 && (*args)[2]->IsText()) detailed = !(*args)[2]->Text().empty() && (*args)[2]->Text()[0] == '*';
  result->SetText("");
  OwnedRecord record = NewRecordOnSelection(kNameTable);
  Str255 key;
  CToPStr(CutText(code, kNameCodeMax).c_str(), key, kNameCodeMax);
  CSelection* selection = record->Selection();
  if (selection->Search(kSearchNew, NameFields::Code, kRelationEqual, std::intptr_t(key)) != noErr ||
      selection->Count() != 1)
    return;
  selection->GoToFirst();
  if (record->ReadCurrent() != noErr) return;
  auto& name = static_cast<CName&>(*record);
  result->SetText(detailed ? name.ContactEmailsDetailed(mask) : name.ContactEmails(mask));
}

void IntrinsicPreviewXMLtoPDF(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 1)) return;
  std::string path;
  if (!TextArgument(parser, args, 0, path)) return;
  const std::string pdf = ScriptApplication().SpoolToPdf(path);
  if (!pdf.empty()) result->SetText(pdf);
}
