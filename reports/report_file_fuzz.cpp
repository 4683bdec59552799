// Reads arbitrary bytes as a custom report file: damage must be refused with an error or
// read within its bounds. A report that reads must also write and read back to the same
// bytes, so nothing read from damage breaks the writer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "reports/report_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CReportDocument report;
  if (ReadReportBytes(bytes, kCustomReportType, report) != noErr) return 0;
  const std::string written = WriteReportBytes(report, kCustomReportType);
  CReportDocument again;
  if (ReadReportBytes(written, kCustomReportType, again) != noErr) std::abort();
  if (WriteReportBytes(again, kCustomReportType) != written) std::abort();
  return 0;
}
