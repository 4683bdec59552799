// Fuzz target of the search-expression reader: any text is split into selection tokens and
// run as a search of a small generated book (relational chains, the stack, simple terms and
// expression searches alike). Refusals are expected; crashes and sanitizer reports are not.
#include <cstdint>
#include <string>

#include "foundation/object.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/parser.h"
#include "selection/search_expression.h"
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
    Owned<CSelection> selection(NewSelection(table));
    selection->SelectAll();
    RunSearchExpression(zeroFree.c_str(), selection.get(), true, true, nullptr, size % 2 == 1);
  }
  return 0;
}
