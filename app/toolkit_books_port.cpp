/*
 * Answers the toolkit's questions from the program's globals: the open document's file, its
 * preferences, the periods and the script name table. Where a method finds its document, file or
 * table missing, it gives an empty, false or zero answer instead of failing. Formulas and
 * validation rules both run through the script parser and create the global name table if it is
 * not there yet. The port itself holds no data; the last click count lives in a file-level
 * variable.
 */
#include "app/toolkit_books_port.h"

#include <algorithm>
#include <cstdlib>

#include "accounting/periods.h"
#include "controls/owner_draw.h"
#include "documents/global.h"
#include "documents/global_preferences.h"
#include "documents/periods_and_tax.h"
#include "documents/privileges.h"
#include "documents/recent_documents.h"
#include "documents/sounds.h"
#include "foundation/memory.h"
#include "foundation/num_formatter.h"
#include "foundation/object.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/tsv_table.h"
#include "records/data/tables/privilege_numbers.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/compiler/script_debugging.h"
#include "script/global_value_source.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "script/record_evaluation.h"
#include "script/script_value.h"
#include "script/value_conversions.h"
#include "storage/destination_file.h"
#include "storage/file_spec.h"
#include "storage/file_types.h"
#include "storage/scratch_file.h"
#include "storage/working_copy.h"
#include "storage/x_data_file.h"
#include "ui/framework/window_placement.h"

namespace {

constexpr std::int32_t kFormulaOutputFormat = 9;  // the money format a field's formula shows its value in

constexpr FourCharCode kRuleType = 'vali', kRequiredType = 'reva';  // field validation rules
constexpr std::int16_t kListNameField = 4, kListItemField = 5;        // of the validation lists' table

// The file that keeps the store's placement records.
CXDataFile* PlacementFile(PlacementStore store) {
  // With no document open, a document placement is read from and kept in the global preferences
  // file, which may itself be absent, so callers test the result.
  if (store == PlacementStore::kDocument && CurrentDocumentFile) return CurrentDocumentFile;
  return gGlobalPrefs;
}

}  // namespace

bool CProgramToolkitBooks::PreferenceOn(std::string_view key) {
  if (!gGlobal || key.size() != 4) return false;
  FourCharCode code = 0;
  // Packs the key with its first character in the highest byte: "dPik" becomes 0x6450696B. The
  // unsigned char keeps bytes above 127 from spreading their sign bit over the others.
  for (const unsigned char c : key) code = (code << 8) | c;
  const PrefKeyInfo* info = FindPrefKey(code);
  // A key of another type answers false rather than having its bytes read as a boolean, and a
  // negative offset is ruled out before the cast would turn it into a huge one.
  return info && info->type == PrefType::kBoolean && info->offset >= 0 &&
         PreferencesOf(*gGlobal).Boolean(std::size_t(info->offset));
}

std::int16_t CProgramToolkitBooks::DatePickerMode() {
  const PrefKeyInfo* info = FindPrefKey(MakeFourCharCode("dPik"));
  if (!info || !gGlobal) return 0;
  return PreferencesOf(*gGlobal).Short(info->offset);
}

bool CProgramToolkitBooks::WindowsCompositing() { return gWindowsCompositing; }

bool CProgramToolkitBooks::DocumentReadOnly() { return GlobalValueSource().IsReadOnly(); }

std::string CProgramToolkitBooks::HistoryPeriodBadge(int n) {
  if (!gPeriods) return {};
  return PeriodBadgeName(gPeriods->PeriodForHistoryItem(n, true), gPeriods->Current(), gPeriods->Block().PeriodsPerYear);
}

bool CProgramToolkitBooks::FormulasAllowed() { return CheckPrivilege(kExpressionEvaluationPrivilege, false); }

// The result is written only when the expression parses; otherwise the caller's string keeps what
// it held.
bool CProgramToolkitBooks::EvaluateFormula(const std::string& expression, std::string& result) {
  if (!gNameTable) MakeParser();
  CNumFormatter& formatter = StartNumFormatter();
  // The money format belongs to a formatter that outlives this call, so it is changed just for the
  // evaluation and put back before returning. A return added in between must restore it too.
  const std::int32_t saved = formatter.mMoneyFormat;
  formatter.mMoneyFormat = kFormulaOutputFormat;
  CParser parser;
  ScriptValue value;
  const bool parsed = parser.ParseExpression(expression.c_str(), value, gNameTable);
  if (parsed) {
    char buffer[1021];
    ValueToCString(parser.Modes(), value, buffer, sizeof buffer);
    result = buffer;
  }
  value.Clear();
  parser.ReleaseOperands();
  formatter.mMoneyFormat = saved;
  return parsed;
}

std::vector<RecentDocument> CProgramToolkitBooks::RecentDocuments() {
  std::vector<RecentDocument> documents;
  for (const std::string& path : RecentDocumentsList()) {
    // The name is what follows the last slash: "/home/books/Shop" gives "Shop". Without a slash,
    // npos + 1 wraps to 0 and the whole path is the name.
    RecentDocument document{path, path.substr(path.find_last_of('/') + 1), IsServerEntry(path)};
    if (document.server) {
      CFileSpec spec;
      spec.SetPath(path.c_str());
      document.name = spec.GetNameString();
    }
    documents.push_back(std::move(document));
  }
  return documents;
}

bool CProgramToolkitBooks::ReadWindowPlacement(std::int16_t id, PlacementStore store, std::string& bytes) {
  CXDataFile* file = PlacementFile(store);
  Handle data = file ? file->GetResourceData(kPlacementRecordType, id) : nullptr;
  if (!data) return false;
  // The length comes from the handle, since the record is raw bytes that may contain zeros.
  bytes.assign(*data, static_cast<std::size_t>(GetHandleSize(data)));
  return true;
}

void CProgramToolkitBooks::KeepWindowPlacement(std::int16_t id, PlacementStore store, const std::string& bytes) {
  CXDataFile* file = PlacementFile(store);
  if (!file) return;
  Handle data = NewHandle(bytes.size());
  if (!data) return;
  std::copy(bytes.begin(), bytes.end(), *data);
  file->AddResource(kPlacementRecordType, id, data);
}

std::string CProgramToolkitBooks::FieldValidationRule(std::int16_t number) {
  if (!CurrentDocumentFile) return {};
  Str255 rule;
  CurrentDocumentFile->GetPStringResource(kRuleType, number, rule);
  // Byte 0 of a Pascal string is its length and the text starts at byte 1.
  return std::string(reinterpret_cast<const char*>(rule + 1), rule[0]);
}

bool CProgramToolkitBooks::FieldValueRequired(std::int16_t number) {
  // The resource's presence is the answer; the byte in it is not looked at.
  return CurrentDocumentFile && CurrentDocumentFile->GetResourceData(kRequiredType, number) != nullptr;
}

void CProgramToolkitBooks::StoreFieldValidation(std::int16_t number, const std::string& rule, bool required) {
  if (!CurrentDocumentFile) return;
  Str255 text;
  // A Str255 counts its length in one byte, so a rule of 300 characters loses its last 45.
  StringToPStr(rule.substr(0, 255), text);
  CurrentDocumentFile->PutPStringResource(kRuleType, number, text);
  // Not required is stored by removing the resource, because a stored 0 would still read as
  // required.
  if (required) CurrentDocumentFile->PutByteResource(kRequiredType, number, 1);
  else CurrentDocumentFile->RemoveResource(kRequiredType, number);
}

// Goes through the whole lists table and keeps the items whose list name matches exactly, letter
// case included. Items come in the selection's order, with duplicates kept.
std::vector<std::string> CProgramToolkitBooks::ValidationListItems(const std::string& list) {
  std::vector<std::string> items;
  OwnedRecord record(NewRecordForTable(kListsTable));
  if (!record) return items;
  CSelection* selection = NewSelection(kListsTable);
  record->AttachSelection(selection);
  // Hands the selection over to the record, which is why it is not disposed of here.
  record->ownsSelection = 1;
  selection->SelectAll();
  Str255 text;
  for (std::int32_t i = 0; i < selection->Count(); ++i) {
    if (!record->LoadAt(i)) continue;
    record->GetFieldText(kListNameField, text);
    if (PStrToString(text) != list) continue;
    record->GetFieldText(kListItemField, text);
    items.push_back(PStrToString(text));
  }
  return items;
}

bool CProgramToolkitBooks::ValidationExpressionHolds(const std::string& expression, const std::string& value) {
  // Any user may store a rule in the document: it runs without the built-ins that reach
  // files, the network, other processes or write records.
  SavedFlagRestorer noSideEffects;
  if (!gNameTable) MakeParser();
  CNameTable names(gNameTable, nullptr);
  // The value under test goes into a table local to this call, so the rule can use "_value"
  // without it becoming a script global.
  names.Insert(NewVariableWithText("_value", value));
  CParser parser;
  ScriptValue result;
  parser.ParseExpression(expression.c_str(), result, &names);
  bool holds = false;
  // Text counts by the number it starts with: "12abc" holds, while "0", "abc" and empty text do
  // not. A result that is neither text, number nor date does not hold.
  if (result.IsText()) holds = std::strtod(std::string(result.Text()).c_str(), nullptr) != 0;
  else if (result.kind == kValueNumber) holds = result.payload.number != 0;
  else if (result.kind == kValueDate) holds = result.payload.date != 0;
  result.Clear();
  names.DisposeItems();  // the table forgets its identifiers; "_value" is ours
  return holds;
}

bool CProgramToolkitBooks::WriteDestinationFile(const std::string& path, std::string_view bytes,
                                                std::string& refusal) {
  refusal.clear();
  if (WriteWholeDestination(path, bytes) == noErr) return true;
  refusal = DestinationRefusal(path.c_str());
  return false;
}

std::uint32_t CProgramToolkitBooks::FileTypeOfPath(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  // A dot counts only after the last slash: "/a.b/file" has no extension and gives 0, while
  // "/a/.profile" has the extension "profile".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return 0;
  return FileTypeFromExtension(path.substr(dot + 1));
}

std::string CProgramToolkitBooks::WriteTemporaryFile(const char* name, std::uint32_t type, const std::string& bytes) {
  Owned<CXDataFile> file(MakeTempDataFile(name, type));
  // The path is handed out only after the bytes are written and the file is closed; a failure at
  // either step gives an empty path.
  if (!file || file->WriteAllFromString(bytes) != noErr || file->Close() != noErr) return {};
  return file->GetPath();
}

void CProgramToolkitBooks::PlaySound(std::int16_t sound) { PlaySoundEffect(sound); }

bool CProgramToolkitBooks::IsScriptGlobal(const std::string& name) {
  // Unlike the evaluating methods, this one does not create the name table: until it exists, no
  // name is a global.
  if (!gNameTable) return false;
  Str255 p;
  StringToPStr(name, p);
  return CNameTable::Lookup(gNameTable, p, kWholeChain) != nullptr;
}

void CProgramToolkitBooks::AnsweredWithCtrlShift(bool held) { StopRunningScriptOnCtrlShift(held); }

namespace {
std::int32_t sLastClickCount = 0;
const ProcessStateReset kResetClicks([] { sLastClickCount = 0; });
}  // namespace

// Each call replaces the count, nothing is added up.
void CProgramToolkitBooks::NoteClicks(std::int32_t count) { sLastClickCount = count; }

std::int32_t LastNotedClickCount() { return sLastClickCount; }

std::optional<OfferedFileType> CProgramToolkitBooks::FileTypeOffered(std::uint32_t type) {
  for (std::size_t i = 0; i < FileTypeTableCount; ++i) {
    const FileTypeRow& row = FileTypeTable[i];
    if (row.type != type) continue;
    // The multiple-open flag is reported as its own boolean and masked out of the flags passed on,
    // while the documents flag appears in both. Null texts in the row become empty strings.
    return OfferedFileType{row.description ? row.description : "", row.extension ? row.extension : "",
                           (row.flags & kFileTypeMultiOpen) != 0, (row.flags & kFileTypeDocuments) != 0,
                           row.flags & ~kFileTypeMultiOpen};
  }
  // An unknown type is told apart from a known one whose description and extension are empty.
  return std::nullopt;
}

std::uint32_t CProgramToolkitBooks::FileTypeOfExtension(const std::string& extension) {
  return FileTypeFromExtension(extension);
}

std::string CProgramToolkitBooks::ChosenFilePath(const std::string& path) {
  CFileSpec spec;
  // Returns the path as the file spec gives it back, or an empty string when the spec does not
  // accept it.
  return spec.SetPath(path.c_str()) ? spec.GetPathString() : std::string();
}

bool CProgramToolkitBooks::ServerDocumentOpen() { return GlobalValueSource().IsServerDocument(); }

void InstallProgramToolkitBooks() {
  // Static, because the toolkit is given its address and goes on using it after this function
  // returns.
  static CProgramToolkitBooks books;
  InstallToolkitBooks(&books);
}
