// Reads arbitrary bytes as a stored document script: never past the data; a script that
// reads writes back to bytes that read the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "script/compiler/stored_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  StoredScript script;
  if (ReadStoredScript(data, size, script) != StoredScriptResult::kRead) return 0;
  const std::string bytes = WriteStoredScript(script);
  StoredScript again;
  const auto* copy = reinterpret_cast<const unsigned char*>(bytes.data());
  if (ReadStoredScript(copy, bytes.size(), again) != StoredScriptResult::kRead || again.text != script.text ||
      again.flags != script.flags)
    std::abort();
  return 0;
}
