#include "documents/global_stamps.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "foundation/checksum.h"
#include "foundation/dates.h"
#include "foundation/pstring.h"
#include "foundation/random_bytes.h"
#include "foundation/server_hooks.h"
#include "storage/special_folders.h"
#include "storage/working_copy.h"
#include "storage/x_data_file.h"

namespace {

constexpr std::size_t kStampLength = 29;

// The machine's identity (its machine id), or the host name where there is none.
std::string InstallationIdentity() {
  std::string identity;
  std::ifstream("/etc/machine-id") >> identity;
  if (identity.empty()) {
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) identity = host;
  }
  return identity;
}

// The open document's file name (its working copy's while one exists).
std::string DocumentNameForStamp() {
  std::string path;
  // A server document's current file is the resource file fetched from the server, which
  // names no document.
  if (CurrentDocumentFile && !ServerClientMode) path = CurrentDocumentFile->GetPath();
  if (path.empty()) path = DocumentFileSpec.GetPathString();
  if (path.empty()) return "<no document is open>";
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

StringPtr MakeGuidString(StringPtr out) {
  unsigned char g[16];
  FillRandomBytes(g, sizeof g);
  g[6] = std::uint8_t((g[6] & 0x0F) | 0x40);  // version 4
  g[8] = std::uint8_t((g[8] & 0x3F) | 0x80);  // the standard variant
  char text[40];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", g[0], g[1],
                g[2], g[3], g[4], g[5], g[6], g[7], g[8], g[9], g[10], g[11], g[12], g[13], g[14], g[15]);
  CToPStr(text, out);
  return out;
}

void MakeUniqueStamp(StringPtr out) {
  std::string identity = InstallationIdentity();
  identity.erase(0, std::min<std::size_t>(10, identity.size()));
  const std::string name = DocumentNameForStamp();
  const std::uint32_t checksum = SignedAdler32(0, name.data(), std::uint32_t(name.size()));
  char numbers[40];
  std::snprintf(numbers, sizeof numbers, "%x%x%x", checksum, unsigned(DateTimeNow()), unsigned(Ticks()));
  std::string text = identity + numbers + name + std::string(kStampLength, 'x');
  text.resize(kStampLength);
  out[0] = std::uint8_t(kStampLength);
  std::memcpy(out + 1, text.data(), kStampLength);
}
