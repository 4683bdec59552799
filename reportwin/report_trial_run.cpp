#include "reportwin/report_trial_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "documents/privileges.h"
#include "foundation/log.h"
#include "platform/external_process.h"
#include "platform/ui_port.h"
#include "reports/report_device.h"
#include "reports/report_file.h"
#include "reports/run/report_run.h"
#include "reports/run/report_signatures.h"
#include "reportwin/report_body_pane.h"
#include "reportwin/report_designer.h"
#include "storage/file_types.h"
#include "storage/temp_folder.h"

namespace {

// Enough tries for any folder a user keeps; past them no log is written.
constexpr int kMaxTraceLogNames = 1000;

TraceLogViewer gTraceLogViewer = nullptr;

// The report's name: the window's title without a known extension.
std::string RunName(const std::string& path) {
  const std::string title = ReportWindowTitle(path);
  const std::size_t dot = title.rfind('.');
  if (dot == std::string::npos || FileTypeFromExtension(title.substr(dot + 1)) == 0) return title;
  return title.substr(0, dot);
}

// Writes the trace into a new log named after the report and shows it; nothing when no
// log could be made (logged).
void WriteTraceLog(const std::string& name, const std::vector<std::string>& lines) {
  const std::string folder = PrivateTempFolder();
  std::string path;
  const int fd = folder.empty() ? -1 : CreateTraceLogFile(folder, name, path);
  if (fd < 0) {
    LogMessage("[ERROR] the report's trace log could not be made");
    return;
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  if (!WriteAllAndClose(fd, path, reinterpret_cast<const unsigned char*>(text.data()), text.size())) {
    LogMessage("[ERROR] the report's trace log could not be written");
    return;
  }
  LogMessage("report trace written to %s", path.c_str());
  (gTraceLogViewer ? gTraceLogViewer : OpenWithDesktop)(path);
}

}  // namespace

int CreateTraceLogFile(const std::string& folder, const std::string& name, std::string& path) {
  std::string base = name;
  for (char& c : base)
    if (c == '/') c = '_';
  for (int i = 0; i < kMaxTraceLogNames; ++i) {
    path = folder + base + (i == 0 ? std::string() : " (" + std::to_string(i) + ")") + ".log";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    if (errno != EEXIST) break;
  }
  path.clear();
  return -1;
}

void SetTraceLogViewer(TraceLogViewer viewer) { gTraceLogViewer = viewer; }

void CRGForm::RunReport() {
  if (!CheckPrivilege(kSigningPrivilege, false)) return;
  const std::string name = RunName(path);
  // Alt held as Print is chosen (Ctrl is Print's own accelerator): a trace, and the
  // output of a failing run kept.
  const bool tracing = CurrentUIPort().KeyIsDown(kKeyOption);
  std::vector<std::string> trace;
  ReportDocumentRun run;
  run.name = name;
  run.setupReportRefuses = false;
  run.keepFailedOutput = tracing;
  run.trace = tracing ? &trace : nullptr;
  run.timeParts = true;
  CReport device;
  ReportPageSetup setup = ReportPageSetupOf(report);
  CheckPrintersAvailable(setup.record);
  device.Setup(name.c_str(), &setup.record, &setup.margins);
  device.printScale = setup.scale;
  std::int16_t from = GetFromPeriod(), to = GetToPeriod();
  RunReportInMemory(report, device, nullptr, nullptr, from, to, run);
  // The settings the dialog chose are the report's now.
  if (run.asked) MarkModified();
  if (!run.passed && run.failedPart >= 1 && run.failedPart <= std::int32_t(report.parts.size())) {
    DesignerSelection stopped;
    if (run.failedCellColumn >= 1) stopped.SelectCell(run.failedCellColumn, run.failedPart);
    else stopped.SelectParts(run.failedPart, run.failedPart);
    SetSelection(stopped);
    RevealSelection();
  }
  if (tracing && run.asked) WriteTraceLog(name, trace);
  ReportChanged();
  if (body) body->BecomeTarget();
}
