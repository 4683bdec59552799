// Custom bank and accountant exports: report files of the Reports folders (custom folder
// first, then the standard one) whose run produces the export file's text themselves. A
// custom bank format is named "<country letter>.Bank.<format>.crep", a custom accountant
// export "W.ExSys.<format>.crep"; the format's name is what follows the prefix. The report
// runs once over the range it is given with text output, its caller's variables in a name
// table in front of the script globals, and the records to export as the run's context
// selection (what a For Each over "*" of their table walks). Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/dates.h"

class CSelection;
struct ReportRequest;

// The prefix of the custom bank formats of the current country ("N.Bank." ...) and of the
// custom accountant exports.
std::string CustomBankFormatPrefix();
constexpr const char* kCustomAccountantPrefix = "W.ExSys.";

// The names of the custom formats of a prefix, custom folder first, each once.
std::vector<std::string> CustomExportFormatNames(const std::string& prefix);
// The report file of a listed custom format (names compared ignoring ASCII case); empty
// when none is listed, so a name never reaches the file system unless a file has it.
std::string CustomExportReportPath(const std::string& prefix, const std::string& name);

// One variable of a custom export's run.
struct CustomExportVariable {
  enum class Kind { kText, kNumber, kDate } kind = Kind::kText;
  std::string name;
  std::string text;
  double number = 0;  // a number, or a date (seconds since 1904)
};

// Runs the report at path as the request says (destination, title, range) over records,
// made the run's context selection for its length, with the variables defined. False with
// error set when the run failed (the request's result and message say how).
bool RunCustomReportOver(const std::string& path, CSelection& records, const std::vector<CustomExportVariable>& variables,
                         ReportRequest& request, std::string& error);

// Runs the report at path over records (made the run's context selection for its length)
// for the periods from .. to (period numbers, or dates that stand for the periods holding
// them), with the variables defined. True with text set to the report's output (empty
// when it produced none); false with error set when the run failed.
bool RunCustomExportReport(const std::string& path, CSelection& records,
                           const std::vector<CustomExportVariable>& variables, std::uint32_t from, std::uint32_t to,
                           std::string& text, std::string& error);
