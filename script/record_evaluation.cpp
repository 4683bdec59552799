/*
 * Looks up a built-in's length-prefixed name, ignoring letter case, in the refusal table or a
 * two-name exception list, and defines the two flags that scopes elsewhere set.
 */
#include "script/record_evaluation.h"

#include <strings.h>

#include <cstring>
#include <string_view>

#include "foundation/process_state.h"
#include "platform/tsv_table.h"
#include "script/data/side_effect_functions_table.h"

using script_data::kSideEffectFunctionsTable;

unsigned char gNoSideEffects = 0;
bool gArraysAllowed = false;
const ProcessStateReset kResetNoSideEffects([] {
  gNoSideEffects = 0;
  gArraysAllowed = false;
});

bool IsSideEffectFunction(const unsigned char* pascalName) {
  if (!pascalName) return false;
  std::string_view name(reinterpret_cast<const char*>(pascalName + 1), pascalName[0]);
  // A record method such as loop.Sort is looked up as Sort; a name without a dot stays whole.
  if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);
  const TsvTable& table = kSideEffectFunctionsTable;
  for (std::size_t row = 0; row < table.rows; ++row) {
    std::string_view listed = table.Cell(row, 0);
    const bool prefix = !listed.empty() && listed.back() == '*';
    if (prefix) listed.remove_suffix(1);
    // An entry ab* accepts ab and abc, an entry ab only ab. Checking lengths first also keeps
    // strncasecmp inside both views.
    if (prefix ? name.size() < listed.size() : name.size() != listed.size()) continue;
    if (strncasecmp(name.data(), listed.data(), listed.size()) == 0) return true;
  }
  return false;
}

bool AllowedWhileDeclaring(const unsigned char* pascalName) {
  if (!pascalName) return false;
  const std::string_view name(reinterpret_cast<const char*>(pascalName + 1), pascalName[0]);
  // The whole name must match here, since no part before a dot is dropped.
  for (std::string_view builder : {"CreateArray", "CreateTable"})
    if (name.size() == builder.size() && strncasecmp(name.data(), builder.data(), builder.size()) == 0) return true;
  return false;
}
