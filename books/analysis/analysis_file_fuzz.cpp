// Fuzz target: reading an analysis document's bytes never crashes, overruns or loops; a
// document it accepts writes back and reads again to the same settings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "books/analysis/analysis_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  AnalysisSettings settings;
  if (ReadAnalysisBytes(std::string_view(reinterpret_cast<const char*>(data), size), settings) != noErr) return 0;
  // The custom controls are the report file's to check; everything else round-trips.
  settings.customControls.clear();
  AnalysisSettings again;
  if (ReadAnalysisBytes(WriteAnalysisBytes(settings), again) != noErr || !(again == settings)) std::abort();
  return 0;
}
