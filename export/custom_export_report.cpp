/*
 * Finds the report files that act as custom export formats and runs one of them over a chosen set
 * of records. A format name is first matched against the listed files, and the path comes from
 * that match. A run then defines the caller's variables in a name table of its own, installs the
 * records as the context selection and reads the outcome from the request. The raw-text variant
 * wraps this run and collects the output in the caller's string.
 */
#include "export/custom_export_report.h"

#include <filesystem>

#include "books/analysis/context_selection.h"
#include "documents/global.h"
#include "foundation/pstring.h"
#include "foundation/str_case.h"
#include "reports/report_file.h"
#include "reports/run/report_run.h"
#include "script/builtins/report_variables.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "scriptide/plugins/plugin_menus.h"
#include "storage/file_types.h"

namespace {

constexpr std::size_t kMaxVariableName = 32;

bool HasPrefix(const std::string& name, const std::string& prefix) {
  // The name must be longer than the prefix, so a file named by the prefix alone never yields an
  // empty format name.
  return name.size() > prefix.size() && StrCaseEqual(std::string_view(name).substr(0, prefix.size()), prefix);
}

// Sets the context selection for the length of a run.
class StContextSelection {
 public:
  explicit StContextSelection(CSelection* selection) {
    SetReportContextSelection(selection);
  }
  ~StContextSelection() {
    // Clears the selection instead of putting back an earlier one, so these scopes must not be
    // nested.
    SetReportContextSelection(nullptr);
  }
  StContextSelection(const StContextSelection&) = delete;
  StContextSelection& operator=(const StContextSelection&) = delete;
};

// Adds one fixed constant to the table. A date travels in the number field as seconds since 1904,
// so kNumber and kDate read the same member.
void Define(CNameTable& names, const CustomExportVariable& variable) {
  Str255 name;
  StringToPStr(variable.name, name, kMaxVariableName);
  auto* constant = new CConstant;
  constant->SetName(name);
  constant->mFixed = true;
  switch (variable.kind) {
    case CustomExportVariable::Kind::kText:
      constant->SetText(CutReportText(variable.text));
      break;
    case CustomExportVariable::Kind::kNumber:
      constant->SetNumber(variable.number);
      break;
    case CustomExportVariable::Kind::kDate:
      constant->mValue.SetDate(Date1904(variable.number));
      break;
  }
  names.Insert(constant);
}

}  // namespace

std::string CustomBankFormatPrefix() { return std::string(1, CurrentCountryLetter()) + ".Bank."; }

std::vector<std::string> CustomExportFormatNames(const std::string& prefix) {
  std::vector<std::string> names;
  for (const std::string& file : BuildFilePopup(kReportsMenuKind, {kCustomReportType})) {
    if (!HasPrefix(file, prefix)) continue;
    const std::string name = file.substr(prefix.size());
    bool listed = false;
    // Names that differ just in case count as one, and the first found stays, so the order of the
    // file list decides which is kept.
    for (const std::string& other : names) listed = listed || StrCaseEqual(other, name);
    if (!listed) names.push_back(name);
  }
  return names;
}

std::string CustomExportReportPath(const std::string& prefix, const std::string& name) {
  for (const std::string& listed : CustomExportFormatNames(prefix)) {
    if (!StrCaseEqual(listed, name)) continue;
    // Opens by the listed spelling, not the caller's: a request for KIWIBANK looks for the file
    // listed as Kiwibank.
    const std::string path = OpenDataFileAtPath(prefix + listed, true, true);
    const std::string extension = std::filesystem::path(path).extension().string();
    // The extension includes its dot, which is stripped before the type lookup; the size test
    // rules out a lone dot. A file of another type gives an empty path.
    if (!path.empty() && extension.size() > 1 && FileTypeFromExtension(extension.substr(1)) == kCustomReportType)
      return path;
  }
  return {};
}

bool RunCustomReportOver(const std::string& path, CSelection& records, const std::vector<CustomExportVariable>& variables,
                         ReportRequest& request, std::string& error) {
  CNameTable names(nullptr, "caller");
  const StReportSettings settings(names);
  for (const CustomExportVariable& variable : variables) Define(names, variable);
  {
    // The inner block ends the context selection as soon as the run returns, before the result is
    // looked at.
    StContextSelection context(&records);
    RunCustomReport(path, &request, &names);
  }
  if (request.result == 0) return true;
  error = request.message.empty() ? "the custom report could not be run" : request.message;
  return false;
}

bool RunCustomExportReport(const std::string& path, CSelection& records,
                           const std::vector<CustomExportVariable>& variables, std::uint32_t from, std::uint32_t to,
                           std::string& text, std::string& error) {
  text.clear();
  ReportRequest request;
  request.destination = kReportRawTextInMemory;
  request.rawText = true;
  // The report writes straight into the caller's string, which must outlive the run.
  request.output = &text;
  request.from = from;
  request.to = to;
  if (RunCustomReportOver(path, records, variables, request, error)) return true;
  // Drops whatever a failed run had already written, so the caller never gets partial output.
  text.clear();
  return false;
}

