#include "script/builtins/privilege_builtins.h"

#include <string>

#include "records/privileges.h"
#include "script/builtins/builtin_args.h"
#include "script/script_value.h"

namespace {

// The number of the privilege named by the first argument; false after an error.
bool NamedPrivilege(CParser* parser, ParameterArray* parameters, std::int16_t& number) {
  if (!CheckExactCount(parser, parameters, 1)) return false;
  std::string name;
  if (!TextArgument(parser, parameters, 0, name)) return false;
  number = PrivilegeNumberForName(name);
  return true;
}

}  // namespace

void IntrinsicAllowed(CParser* parser, ParameterArray* parameters, ScriptValue* result) {
  std::int16_t number = -1;
  if (NamedPrivilege(parser, parameters, number)) result->SetNumber(RecordPrivilegeCheck(number, true) ? 1 : 0);
}

void IntrinsicGetPrivilegeByName(CParser* parser, ParameterArray* parameters, ScriptValue* result) {
  std::int16_t number = -1;
  if (NamedPrivilege(parser, parameters, number)) result->SetNumber(number);
}
