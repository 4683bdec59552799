// The built-in global variables: the table of names read from data, their installation in
// gNameTable and the computation of each value from its source.
#include "script/global_variables.h"

#include <array>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/app_flags.h"
#include "foundation/dates.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "platform/tsv_table.h"
#include "script/data/global_variables_table.h"
#include "script/data/statement_variables_table.h"
#include "script/global_value_source.h"
#include "script/name_table.h"
#include "script/parser.h"

using script_data::kGlobalVariablesTable;
using script_data::kStatementVariablesTable;

namespace {

// Where a global's value comes from (the source column of the table).
enum class Source {
  kDocumentText,
  kDocumentNumber,
  kDocumentDate,
  kDocumentFlag,
  kConstant,
  kDocumentPath,
  kDocumentName,
  kPlatformDocumentPath,
  kApplicationPath,
  kCustomPlugInsPath,
  kStandardPlugInsPath,
  kTaxLabel,
  kUserName,
  kUserInitials,
  kCurrentPeriod,
  kPeriodsInYear,
  kPeriodNames,
  kHaveLogo,
  kLastAged,
  kCountryName,
  kTaxGuideName,
  kNetworkLatency,
  kLogFilePath,
  kRemoteHost,
  kServerMaintenanceDate,
  kServerBuildDate,
  kCacheFolder,
  kReadOnly,
  kNavigatorActive,
  kNavigatorPanel,
  kAutomationFolder,
  kServiceFlags,
  kMailNumber,
  kMailTemplate,
};

struct SourceName {
  const char* name;
  Source source;
};

constexpr SourceName kSourceNames[] = {
    {"document_text", Source::kDocumentText},
    {"document_number", Source::kDocumentNumber},
    {"document_date", Source::kDocumentDate},
    {"document_flag", Source::kDocumentFlag},
    {"constant", Source::kConstant},
    {"document_path", Source::kDocumentPath},
    {"document_name", Source::kDocumentName},
    {"platform_document_path", Source::kPlatformDocumentPath},
    {"application_path", Source::kApplicationPath},
    {"custom_plugins_path", Source::kCustomPlugInsPath},
    {"standard_plugins_path", Source::kStandardPlugInsPath},
    {"tax_label", Source::kTaxLabel},
    {"user_name", Source::kUserName},
    {"user_initials", Source::kUserInitials},
    {"current_period", Source::kCurrentPeriod},
    {"periods_in_year", Source::kPeriodsInYear},
    {"period_names", Source::kPeriodNames},
    {"have_logo", Source::kHaveLogo},
    {"last_aged", Source::kLastAged},
    {"country_name", Source::kCountryName},
    {"tax_guide_name", Source::kTaxGuideName},
    {"network_latency", Source::kNetworkLatency},
    {"log_file_path", Source::kLogFilePath},
    {"remote_host", Source::kRemoteHost},
    {"server_maintenance_date", Source::kServerMaintenanceDate},
    {"server_build_date", Source::kServerBuildDate},
    {"cache_folder", Source::kCacheFolder},
    {"read_only", Source::kReadOnly},
    {"navigator_active", Source::kNavigatorActive},
    {"navigator_panel", Source::kNavigatorPanel},
    {"automation_folder", Source::kAutomationFolder},
    {"service_flags", Source::kServiceFlags},
    {"mail_number", Source::kMailNumber},
    {"mail_template", Source::kMailTemplate},
};

// Document flags read by more than one global.
constexpr int kFlagLogo = 2;
constexpr int kFlagUserLogins = 147;
// The period number that names the year end.
constexpr std::int32_t kYearEndPeriod = 99;

// The texts are the compiled-in table's own cells (each ends in a zero byte), so that reading
// the table copies nothing.
struct GlobalRow {
  std::string_view name;
  std::string_view alias;
  Source source;
  std::string_view argument;
};

std::vector<GlobalRow> LoadRows() {
  const TsvTable& table = kGlobalVariablesTable;
  const std::size_t name = table.Column("name");
  const std::size_t alias = table.Column("alias");
  const std::size_t source = table.Column("source");
  const std::size_t argument = table.Column("argument");
  std::vector<GlobalRow> rows;
  rows.reserve(table.rows);
  for (std::size_t row = 0; row < table.rows; ++row) {
    const std::string_view sourceName = table.Cell(row, source);
    const SourceName* found = nullptr;
    for (const SourceName& candidate : kSourceNames)
      if (sourceName == candidate.name) {
        found = &candidate;
        break;
      }
    if (!found) {
      // A source the program does not know reads as an empty text rather than a guess.
      LogMessage("[ERROR] Global variable %s has unknown source %s", table.Cell(row, name), table.Cell(row, source));
      rows.push_back({table.Cell(row, name), table.Cell(row, alias), Source::kConstant, ""});
      continue;
    }
    rows.push_back({table.Cell(row, name), table.Cell(row, alias), found->source, table.Cell(row, argument)});
  }
  return rows;
}

const std::vector<GlobalRow>& Rows() {
  static const std::vector<GlobalRow> rows = LoadRows();
  return rows;
}

std::string PeriodNames(CGlobalValueSource& source) {
  std::string names;
  const std::int32_t count = source.HasPeriodTable() ? source.PeriodsInYear() : 0;
  for (std::int32_t period = 1; period <= count; ++period) {
    std::string name;
    if (period == kYearEndPeriod)
      name = "yrEnd";
    else if (!source.PeriodName(period, name))
      name = "?";
    if (period > 1) names += ',';
    names += name;
  }
  return names;
}

void ComputeRow(const GlobalRow& row, ScriptValue& value) {
  CGlobalValueSource& source = GlobalValueSource();
  const bool open = source.IsDocumentOpen();
  switch (row.source) {
    case Source::kDocumentText:
      value.SetText(open ? source.DocumentText(row.name) : std::string());
      return;
    case Source::kDocumentNumber:
      value.SetNumber(open ? source.DocumentNumber(row.name) : 0);
      return;
    case Source::kDocumentDate:
      value.SetDate(open ? source.DocumentDate(row.name) : 0);
      return;
    case Source::kDocumentFlag:
      value.SetNumber(open ? source.DocumentFlag(std::atoi(row.argument.data())) : 0);
      return;
    case Source::kConstant:
      value.SetText(row.argument);
      return;
    case Source::kDocumentPath:
      value.SetText(open ? source.DocumentPath() : std::string());
      return;
    case Source::kDocumentName:
      if (!open)
        value.SetText("");
      else if (!source.HasDataFile())
        value.SetText("<no document is open>");
      else
        value.SetText(source.DocumentName());
      return;
    case Source::kPlatformDocumentPath:
      value.SetText(open && !source.IsServerDocument() ? source.DocumentPath() : std::string());
      return;
    case Source::kApplicationPath:
      value.SetText(source.ApplicationPath());
      return;
    case Source::kCustomPlugInsPath:
      value.SetText(source.CustomPlugInsPath());
      return;
    case Source::kStandardPlugInsPath:
      value.SetText(source.StandardPlugInsPath());
      return;
    case Source::kTaxLabel:
      value.SetText(source.TaxNumberLabel(std::atoi(row.argument.data())));
      return;
    case Source::kUserName:
    case Source::kUserInitials: {
      const bool logins = open && source.DocumentFlag(kFlagUserLogins) != 0;
      if (!logins)
        value.SetText("");
      else
        value.SetText(row.source == Source::kUserName ? source.UserName() : source.UserInitials());
      return;
    }
    case Source::kCurrentPeriod:
      value.SetNumber(source.HasPeriodTable() ? source.CurrentPeriod() : 0);
      return;
    case Source::kPeriodsInYear:
      value.SetNumber(source.HasPeriodTable() ? source.PeriodsInYear() : 0);
      return;
    case Source::kPeriodNames:
      value.SetText(open ? PeriodNames(source) : std::string());
      return;
    case Source::kHaveLogo:
      value.SetNumber(open && source.DocumentFlag(kFlagLogo) != 0 && source.HasLogoPicture() ? 1 : 0);
      return;
    case Source::kLastAged:
      value.SetDate(open ? source.LastAgedTime() : 0);
      return;
    case Source::kCountryName:
      value.SetText(source.CountryShortName());
      return;
    case Source::kTaxGuideName:
      value.SetText(source.TaxGuideName());
      return;
    case Source::kNetworkLatency:
      value.SetNumber(open && source.IsServerDocument() && !source.HasLocalFile() ? source.AverageRoundTrip() : 0);
      return;
    case Source::kLogFilePath:
      value.SetText(LogFilePath());
      return;
    case Source::kRemoteHost:
      value.SetText(source.RemoteHost());
      return;
    case Source::kServerMaintenanceDate:
      value.SetDate(source.ServerMaintenanceDate());
      return;
    case Source::kServerBuildDate:
      value.SetDate(source.ServerBuildDate());
      return;
    case Source::kCacheFolder:
      value.SetText(ProgramDataFolder() + "Cache/");
      return;
    case Source::kReadOnly:
      value.SetNumber(source.IsReadOnly() ? 1 : 0);
      return;
    case Source::kNavigatorActive:
      value.SetNumber(source.NavigatorExists() && source.NavigatorPaneShown() ? 1 : 0);
      return;
    case Source::kNavigatorPanel:
      value.SetText(source.NavigatorExists() ? source.NavigatorPanel() : std::string());
      return;
    case Source::kAutomationFolder:
      value.SetText(source.AutomationFilesFolder());
      return;
    case Source::kServiceFlags:
      value.SetNumber(source.ServiceFlags());
      return;
    case Source::kMailNumber:
      value.SetNumber(source.MailNumber(row.name));
      return;
    case Source::kMailTemplate:
      value.SetText(source.MailTemplate());
      return;
  }
}

std::array<unsigned char, 256> PascalName(const char* name) {
  std::array<unsigned char, 256> pascal;
  CToPStr(name, pascal.data());
  return pascal;
}

void InsertNamed(CNameTable* table, std::string_view name, std::int16_t index) {
  table->Insert(NewGlobalVar(PascalName(name.data()).data(), index));
}

}  // namespace

std::int32_t CGlobalVar::IdentifierClass() const { return kClassGlobalVar; }

bool CGlobalVar::IsAssignable() const { return false; }

void CGlobalVar::GetValue(ScriptValue& value) { ComputeGlobalValue(Index(), value); }

CGlobalVar* NewGlobalVar(ConstStr255Param name, std::int16_t index) {
  auto* global = new CGlobalVar;
  global->SetName(name);
  global->mBound = false;  // globals may be folded as constants of the moment
  global->mValue.kind = kValueEmpty;
  global->mValue.payload.bits = 0;
  global->mValue.payload.code = index;
  return global;
}

std::int16_t GlobalVariableCount() { return static_cast<std::int16_t>(Rows().size()); }

std::string_view GlobalVariableName(std::int16_t index) {
  if (index < 1 || index > GlobalVariableCount()) return {};
  return Rows()[index - 1].name;
}

void ComputeGlobalValue(std::int16_t index, ScriptValue& value) {
  value.Clear();
  if (index < 1 || index > GlobalVariableCount()) return;
  ComputeRow(Rows()[index - 1], value);
}

CVariable* NewStatementVariable(std::size_t row, Date1904 statementDate) {
  const TsvTable& table = kStatementVariablesTable;
  const auto name = PascalName(table.Cell(row, table.Column("name")));
  const std::string_view kind = table.Cell(row, table.Column("kind"));
  const char* value = table.Cell(row, table.Column("value"));
  if (kind == "number") return NewIdentifier(name.data(), kValueNumber, std::strtod(value, nullptr));
  if (kind == "date") {
    CVariable* variable = NewIdentifier(name.data(), kValueDate);
    variable->mValue.SetDate(statementDate);
    return variable;
  }
  return NewIdentifier(name.data(), kValueText, PascalName(value).data());
}

void InstallGlobalVariables(CNameTable* table, Date1904 statementDate) {
  const std::vector<GlobalRow>& rows = Rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].name.empty()) break;
    InsertNamed(table, rows[i].name, static_cast<std::int16_t>(i + 1));
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string_view alias = rows[i].alias;
    if (alias.empty()) continue;
    if (alias[0] == '_') break;  // an end marker closes the aliases
    InsertNamed(table, alias, static_cast<std::int16_t>(i + 1));
  }

  for (std::size_t row = 0; row < kStatementVariablesTable.rows; ++row)
    table->Insert(NewStatementVariable(row, statementDate));
}
