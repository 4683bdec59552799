/*
 * Supplies the user window with the facts for cloud log-ins, read afresh from gServerClient and
 * gGlobal on each call, and with a random starting password.
 */
#include "adminwin/cloud_access.h"

#include <openssl/rand.h>

#include "documents/global.h"
#include "server/server_client_state.h"

namespace {
constexpr char kTemporaryAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_-~";
constexpr std::size_t kTemporaryLength = 14;
}  // namespace

bool CloudAccessOffered() {
  const std::string& host = gServerClient.current.host;
  // The empty test must come before host[0]; a leading digit marks a numeric address.
  return IsServerClient() && gServerClient.cloud && !host.empty() && !(host[0] >= '0' && host[0] <= '9');
}

CloudDocumentPlace CurrentCloudPlace() {
  CloudDocumentPlace place;
  place.host = gServerClient.current.host;
  place.folderUser = gServerClient.current.serverUser;
  place.folderPassword = gServerClient.cloudFolderPassword;
  place.document = gServerClient.current.document;
  place.company = gGlobal ? gGlobal->Text("name") : std::string();
  return place;
}

std::string TemporaryCloudPassword() {
  unsigned char random[kTemporaryLength];
  // On failure the result is empty, so callers must check for that.
  if (RAND_bytes(random, sizeof random) != 1) return "";
  std::string password;
  // The -1 leaves out the terminating zero: of 39 characters, byte 200 picks index 5.
  for (unsigned char r : random) password += kTemporaryAlphabet[r % (sizeof kTemporaryAlphabet - 1)];
  return password;
}
