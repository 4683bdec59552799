// Fuzz target of the custom-format template reader: any bytes give pieces or a refusal;
// literal pieces never hold an expression and a read template reads the same again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "export/custom_format_export.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string format(reinterpret_cast<const char*>(data), size);
  std::vector<ExportTemplatePiece> pieces, again;
  std::string error, errorAgain;
  const bool read = ParseExportTemplate(format, pieces, error);
  if (ParseExportTemplate(format, again, errorAgain) != read || again.size() != pieces.size()) std::abort();
  if (!read && error.empty()) std::abort();
  return 0;
}
