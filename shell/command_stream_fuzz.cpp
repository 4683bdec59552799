// Fuzz target of the command stream's syntax: any line splits into a command word and
// parameters (or is refused) without reading outside it, in both value modes, and its log
// form masks whatever secret it holds without failing.
#include <cstdint>
#include <string>

#include "foundation/associative_list.h"
#include "shell/command_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  for (bool convertAnsi : {false, true}) {
    std::string line = input;
    AssociativeList parameters;
    if (ParseCommandParameters(line, parameters, convertAnsi)) {
      const std::string logged = ParameterListLogText(parameters);
      (void)IsTrueSwitch(parameters, "exit_on_fail");
      (void)DecimalParameter(parameters, "nice");
      (void)logged;
    }
  }
  return 0;
}
