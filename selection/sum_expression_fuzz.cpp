// Fuzz target of the texts that sums and listings read (a server hands them over on a
// list's behalf): the mode character, items separated by tabs and line feeds, the slot
// list of the "?" mode, over ranges in both directions of a small generated book; and the
// same bytes as full-text and sub-record text patterns. Crashes and sanitizer reports are
// the faults; any answer is fine.
#include <cstdint>
#include <string>

#include "foundation/int_set.h"
#include "foundation/object.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/parser.h"
#include "selection/selection_fixture_test_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  selection_fixture::FuzzBook("sum_expression_fuzz.bvd");
  if (size < 2) return 0;
  // The first two bytes choose the range; the rest is the text, up to its first zero byte.
  const std::int32_t first = data[0] % 50 - 5;
  const std::int32_t last = data[1] % 50 - 5;
  const std::string raw(reinterpret_cast<const char*>(data + 2), size - 2);
  const std::string text = raw.substr(0, raw.find('\0'));
  CSet mask(8);
  mask.Select(data[0] % 8);
  for (const std::int16_t table : {kTransactionTable, kDetailTable}) {
    Owned<CSelection> selection(NewSelection(table));
    selection->SelectAll();
    std::string output;
    selection->SumExpression(text.c_str(), first, last, 0, &output, size % 3 == 0 ? &mask : nullptr);
    Owned<CSelection> source(NewSelection(table));
    source->SelectAll();
    for (const char* prefix : {"#fulltext1 ", "#fulltext2:"}) {
      Owned<CSelection> found(NewSelection(table == kDetailTable ? std::int16_t(kTransactionTable) : table));
      found->SearchWithExpression(source.get(), (prefix + text).c_str(), first < 0 ? 0 : first, 0);
    }
  }
  return 0;
}
