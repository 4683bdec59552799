// Fuzz target of the search-expression reader: any text is split into selection tokens and
// run as a search of a small generated book (relational chains, the stack, simple terms and
// expression searches alike), once the general way and once with the search's fast path:
// both must find the same records. Refusals are expected; crashes and sanitizer reports are
// not.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/object.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/parser.h"
#include "selection/search_expression.h"
#include "selection/search_fast_paths.h"
#include "selection/selection_fixture_test_util.h"
#include "selection/selection_operation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  selection_fixture::FuzzBook("search_expression_fuzz.bvd");
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string rest = text;
  std::string token;
  while (NextSelectionToken(rest, token)) {
  }
  const std::string zeroFree = text.substr(0, text.find('\0'));
  for (const std::int16_t table : {kTransactionTable, kDetailTable}) {
    std::vector<std::uint32_t> found[2];
    bool answered[2] = {false, false};
    for (const bool fast : {false, true}) {
      StSearchFastPaths fastPaths(fast);
      Owned<CSelection> selection(NewSelection(table));
      selection->SelectAll();
      answered[fast] = RunSearchExpression(zeroFree.c_str(), selection.get(), true, true, nullptr, size % 2 == 1);
      found[fast] = selection_fixture::SelectedSlots(*selection);
    }
    if (answered[0] != answered[1] || found[0] != found[1]) std::abort();
  }
  return 0;
}
