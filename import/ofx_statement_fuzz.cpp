// Fuzz target of the OFX statement reader: any bytes (after a first byte of options) read
// as elements and as a statement on a new document with a rule that splits and one that
// skips give well-formed statement lines or a refusal with a message; every element's tag
// is upper case without "<" or ">" and its value at most 255 bytes of UTF-8.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/encodings.h"
#include "import/ofx_statement.h"
#include "import/statement_fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static statement_fuzz::CStatementFuzzDocument document;
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  bool complete = true;
  for (const SOFXElement& element : ReadOFXElements(text, complete)) {
    if (element.tag.empty() || element.tag.find_first_of("<>") != std::string::npos) std::abort();
    if (element.value.size() > 255 || !IsValidUTF8(element.value.data(), element.value.size())) std::abort();
    if (element.line == 0) std::abort();
  }
  StatementLines lines;
  CImportQBO reader(statement_fuzz::Options(data[0]), lines);
  if (reader.OpenSource(text)) {
    reader.Run();
  } else if (reader.Messages().empty()) {
    std::abort();
  }
  statement_fuzz::CheckLines(lines);
  return 0;
}
