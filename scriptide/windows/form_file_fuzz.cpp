// Fuzz target of the FORM designer's file readers: any bytes are read as a FORM file or a
// legacy flat file, or refused, without reading outside them; a file that was read writes a
// FORM file that reads back to the same header and item count and writes the same bytes again.
// The same bytes as FORM_IDENTS.h text and as a resource script give an id in range and
// only plain file names.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "scriptide/windows/form_file.h"
#include "scriptide/windows/form_idents.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  FormFile file;
  std::string error;
  if (ReadFormFile(bytes, file, error)) {
    const std::string written = WriteFormFile(file.header, file.items);
    FormFile again;
    if (!ReadFormFile(written, again, error) || again.legacy) std::abort();
    if (!(again.header.form == file.header.form) || again.items.size() != file.items.size()) std::abort();
    if (WriteFormFile(again.header, again.items) != written) std::abort();
    FormDumpLines(written);
  } else if (!file.items.empty()) {
    std::abort();
  }
  bool found = false;
  const std::int16_t id = FormIdentInText(bytes, "F_FUZZ", found);
  if (!found && id < kFirstFormIdent) std::abort();
  for (const RcFormLine& line : RcFormLines(bytes))
    if (line.id < 1 || line.file.empty() || line.file.find('/') != std::string::npos || line.file == "..")
      std::abort();
  return 0;
}
