/*
 * Passes a script's data and map name to APIImport with an empty file argument;
 * InstallScriptImport hands that function to the built-ins.
 */
#include "import/script_import.h"

#include "foundation/associative_list.h"
#include "import/api_import.h"
#include "platform/startup_code.h"
#include "script/builtins/record_builtins.h"

std::string ImportForScript(const std::string& data, const std::string& map, std::string& output) {
  AssociativeList parameters;
  parameters.Add("return_seq", "true");
  return APIImport(data, "", map, output, parameters);
}

BV_STARTUP_CODE void InstallScriptImport() { SetScriptImportRoutine(&ImportForScript); }
