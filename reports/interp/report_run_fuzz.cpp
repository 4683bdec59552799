// Runs arbitrary bytes as a custom report without a document (so without loops over
// tables, account parts and unposted figures, which need one, and its record selections; their reports are
// still read): whatever the file holds
// (damaged kinds, nesting, formulas, accumulator operations, cells on any crossing), the
// run ends with success or a report error, never a crash or an overrun. Only the
// language's constants are named (no built-ins), and list loops whose length the input
// chooses (ranges, files, formulas, more than two lists) are left out so every run stays short.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "records/loop_sources.h"
#include "reports/interp/report_interpreter.h"
#include "reports/report_device.h"
#include "reports/report_file.h"
#include "script/parser.h"

namespace {

bool RunsBriefly(const CReportDocument& report) {
  if (report.params.allCodes) return false;
  int listLoops = 0;
  for (const CRGPart& part : report.parts) {
    switch (part.partKind) {
      case kPartAccountCode: case kPartAccountsOfType: case kPartAccountsOfCategory: case kPartAccountRange:
      case kPartFindAccounts: case kPartFindLedgers:
        return false;
      default:
        break;
    }
    if (part.partKind != kPartForEach) continue;
    if (ForEachToFile(part.loopSource) >= 0) return false;
    if (ForEachToFile(part.loopSource) != -1) continue;
    if (++listLoops > 2) return false;
    const std::string text = part.SpecText();
    if (text.find("..") != std::string::npos || text.find(':') != std::string::npos ||
        (!text.empty() && text[0] == '=') || text.size() > 64)
      return false;
  }
  return report.parts.size() <= 200;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!gNameTable) MakeParser();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CReportDocument document;
  if (ReadReportBytes(bytes, kCustomReportType, document) != noErr || !RunsBriefly(document)) return 0;
  std::string text;
  CReport report;
  report.Setup("Fuzz", nullptr, nullptr);
  report.textResult = &text;
  if (!report.OpenReport(kReportTextInMemory, 0)) return 0;
  {
    CRGTerp terp;
    terp.Init(&report);
    terp.ReadReport(document, nullptr);
    terp.ApplySettings(document.params, document.reportFlags, false, &document.customControls, nullptr);
    terp.options &= ~kOptIncludeUnposted;  // the unposted ledgers are built from a document's records
    const bool ok = terp.Run(202, true);
    report.CloseReport(ok);
  }
  return 0;
}
