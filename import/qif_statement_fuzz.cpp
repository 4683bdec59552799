// Fuzz target of the QIF statement reader: any bytes (after a first byte of options: day
// first, payee and memo swapped, auto-reconcile), read on a new document with a rule that
// splits and one that skips, give well-formed statement lines - first lines of type "CR" or
// "CP" each followed by its continuation lines, finite amounts and line amounts, texts
// within their widths - or a refusal with a message; the date and amount readers never
// read past their text.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "import/fuzz_document_util.h"
#include "import/qif_statement.h"
#include "import/statement_fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static statement_fuzz::CStatementFuzzDocument document;
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  StatementLines lines;
  CImportQIF reader(statement_fuzz::Options(data[0]), lines);
  if (reader.OpenSource(text)) {
    reader.Run();
  } else if (reader.Messages().empty()) {
    std::abort();  // a refusal always says why
  }
  statement_fuzz::CheckLines(lines);
  double amount = 0;
  if (CImportQIF::ReadStatementAmount(text.substr(0, 64), amount) && !std::isfinite(amount)) std::abort();
  const Date1904 date = ReadQIFDate(text.substr(0, 32), (data[0] & 1) != 0);
  if (date != 0 && (DateYear(date) < 1904 || DateYear(date) > 2039)) std::abort();
  return 0;
}
