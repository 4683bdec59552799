/*
 * Turns specifier strings into kinds and passes a kind on to one process-wide routine that
 * supplies the records. Until a routine is set, ContextSelectionFor returns null.
 */
#include "selection/selection_specifier.h"

#include <strings.h>

#include <string>

#include "foundation/process_state.h"

namespace {

ContextSelectionRoutine sContextRoutine = nullptr;
const ProcessStateReset kResetContextRoutine([] { sContextRoutine = nullptr; });

}  // namespace

void SetContextSelectionRoutine(ContextSelectionRoutine routine) { sContextRoutine = routine; }

ContextSelectionRoutine CurrentContextSelectionRoutine() { return sContextRoutine; }

// An ordinary search expression, parsed as kNotASpecifier, never reaches the routine.
CSelection* ContextSelectionFor(std::int16_t table, SelectionSpecifierKind kind) {
  return sContextRoutine && kind != kNotASpecifier ? sContextRoutine(table, kind) : nullptr;
}

SelectionSpecifierKind ParseSelectionSpecifier(std::string_view text) {
  struct Row {
    const char* text;
    SelectionSpecifierKind kind;
  };
  static const Row kRows[] = {{"*", kSpecifierAll},           {"**", kSpecifierHighlighted},
                              {"*Highlight", kSpecifierHighlighted}, {"*f", kSpecifierFound},
                              {"*Found", kSpecifierFound},    {"*FoundOrAll", kSpecifierFoundOrAll},
                              {"*Movements", kSpecifierMovements}};
  // strcasecmp needs a terminated string, which a string_view doesn't promise, hence the copy.
  const std::string whole(text);
  for (const Row& row : kRows)
    if (strcasecmp(whole.c_str(), row.text) == 0) return row.kind;
  return kNotASpecifier;
}
