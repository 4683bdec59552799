// Reads arbitrary bytes as a caller's parameters (lines of name, TAB, value) and a custom
// control label: every pair becomes a constant within its limits, and controls take the
// values back without overrunning them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/associative_list.h"
#include "reports/run/report_settings.h"
#include "script/name_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  AssociativeList pairs;
  std::vector<CCustomControl> controls;
  std::size_t start = 0;
  while (start <= bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    const std::string line = bytes.substr(start, end - start);
    const std::size_t tab = line.find('\t');
    const std::string name = line.substr(0, tab);
    pairs.Add(name, tab == std::string::npos ? std::string() : line.substr(tab + 1));
    controls.push_back({1, name, "", "", ""});
    start = end + 1;
  }
  CNameTable names(nullptr, "caller");
  SetReportSettingsFromPairs(names, pairs);
  UpdateControlsFromNames(controls, &names);
  for (const CCustomControl& control : controls) {
    if (control.valueText.size() > 255) std::abort();
    if (ControlVariableName(control.label).size() != control.label.size() &&
        control.label.find(':') == std::string::npos) {
      std::abort();
    }
  }
  DisposeReportSettings(names);
  return 0;
}
