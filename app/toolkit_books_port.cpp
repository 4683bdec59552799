#include "app/toolkit_books_port.h"

#include <cstdlib>

#include "accounting/periods.h"
#include "controls/owner_draw.h"
#include "documents/data/preference_keys_table.h"
#include "documents/global.h"
#include "documents/global_preferences.h"
#include "documents/periods_and_tax.h"
#include "documents/privileges.h"
#include "documents/recent_documents.h"
#include "documents/sounds.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "platform/tsv_table.h"
#include "records/data/tables/privilege_numbers.h"
#include "script/builtins/utility_builtins.h"
#include "script/compiler/script_debugging.h"
#include "script/global_value_source.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "script/script_value.h"
#include "script/value_conversions.h"
#include "storage/file_spec.h"

using documents_data::kPreferenceKeysTable;

namespace {

constexpr std::int32_t kFormulaOutputFormat = 9;  // the money format a field's formula shows its value in

}  // namespace

bool CProgramToolkitBooks::PreferenceOn(std::string_view key) {
  if (!gGlobal) return false;
  const std::size_t type = kPreferenceKeysTable.Column("type"), offset = kPreferenceKeysTable.Column("offset");
  for (std::size_t row = 0; row < kPreferenceKeysTable.rows; ++row) {
    if (key != kPreferenceKeysTable.Cell(row, 0)) continue;
    const char* at = kPreferenceKeysTable.Cell(row, offset);
    if (std::string_view(kPreferenceKeysTable.Cell(row, type)) != "boolean" || *at < '0' || *at > '9') return false;
    return PreferencesOf(*gGlobal).Boolean(static_cast<std::size_t>(std::atoi(at)));
  }
  return false;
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

bool CProgramToolkitBooks::EvaluateFormula(const std::string& expression, std::string& result) {
  if (!gNameTable) MakeParser();
  CNumFormatter& formatter = StartNumFormatter();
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

void CProgramToolkitBooks::PlaySound(std::int16_t sound) { PlaySoundEffect(sound); }

bool CProgramToolkitBooks::IsScriptGlobal(const std::string& name) {
  if (!gNameTable) return false;
  Str255 p;
  StringToPStr(name, p);
  return CNameTable::Lookup(gNameTable, p, kWholeChain) != nullptr;
}

void CProgramToolkitBooks::AnsweredWithCtrlShift(bool held) { StopRunningScriptOnCtrlShift(held); }

void CProgramToolkitBooks::NoteClicks(std::int32_t count) { gLastClickCount = count; }

void InstallProgramToolkitBooks() {
  static CProgramToolkitBooks books;
  InstallToolkitBooks(&books);
}
