// Fuzz target of signing a plug-in file: any bytes, as a custom report of another
// workstation may hold, are signed for a user and unsigned again. A file that signs must
// then list the user as signed, and no longer once unsigned; nothing may crash. Signing
// takes the key of the open document, a new one kept for the whole run.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "import/fuzz_document_util.h"
#include "scriptwin/signing_window_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static import_fuzz::CFuzzDocument document("signfuzz");
  const std::string path = "/tmp/signing_fuzz_" + std::to_string(getpid()) + ".crep";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  std::int32_t written = 0;
  if (SignFileForUsers(path, {"clerk"}, true, written) == ESigningResult::kDone) {
    if (written != 1 || SignedUsersText(path).find("clerk") == std::string::npos) std::abort();
    if (SignFileForUsers(path, {"clerk"}, false, written) != ESigningResult::kDone) std::abort();
    if (SignedUsersText(path).find("clerk") != std::string::npos) std::abort();
  }
  std::remove(path.c_str());
  return 0;
}
