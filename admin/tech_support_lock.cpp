/*
 * Decides whether support-only functions may run, by comparing a marker file's digest with one
 * kept in the credential store. A separate exchange turns a clock-based number into a keyed
 * six-digit response and lengthens the wait after each wrong answer. Both routes depend on the
 * stored secrets, and an empty secret makes its route refuse.
 */
#include "admin/tech_support_lock.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "documents/global_preferences.h"
#include "foundation/app_flags.h"
#include "foundation/digest.h"
#include "foundation/log.h"
#include "foundation/password_utils.h"
#include "platform/credential_store.h"

const char kTechSupportDigestTarget[] = "markerDigest@Brantovale Support";
const char kTechSupportKeyTarget[] = "responseKey@Brantovale Support";
const char kDeveloperMarkerName[] = "vostrel_private.txt";

namespace {

constexpr std::int32_t kChallengeRange = 1000000;
constexpr std::int32_t kFirstWaitTicks = 30;
constexpr std::int32_t kLongestWaitTicks = 60 * 60;

std::string HomeFolder() {
  // getenv returns null when HOME is unset, and a std::string must not be built from null; the
  // empty result makes IsDeveloperMachine refuse.
  const char* home = std::getenv("HOME");
  return home ? home : "";
}

}  // namespace

TechSupportSecrets ReadTechSupportSecrets(const std::string& credentialsPath) {
  TechSupportSecrets secrets;
  CCredentialStore store(credentialsPath);
  store.ReadCredential(kTechSupportDigestTarget, &secrets.markerDigest);
  store.ReadCredential(kTechSupportKeyTarget, &secrets.responseKey);
  return secrets;
}

bool IsDeveloperMachine(const std::string& homeFolder, const TechSupportSecrets& secrets) {
  // With an empty folder the path below would name a file in the root directory.
  if (secrets.markerDigest.empty() || homeFolder.empty()) return false;
  std::ifstream file(homeFolder + "/" + kDeveloperMarkerName, std::ios::binary);
  if (!file) return false;
  const std::string contents((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The comparison takes the same time wherever the digests first differ.
  return ConstantTimeEqual(MD5Hex(contents), secrets.markerDigest);
}

std::int32_t TechSupportChallenge(std::uint64_t seconds, std::uint64_t ticks) {
  // The mask keeps the sum within 31 bits and the remainder gives the range: 1234567890 seconds
  // and 10 ticks make 567900.
  return std::int32_t(((seconds + ticks) & 0x7fffffffu) % kChallengeRange);
}

std::int32_t ExpectedTechSupportResponse(std::string_view challenge, const std::string& key) {
  // -1 lies outside 0 to 999999, so no response can equal it.
  if (key.empty()) return -1;
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!HMAC(EVP_sha256(), key.data(), int(key.size()), reinterpret_cast<const unsigned char*>(challenge.data()),
            challenge.size(), mac, &length) ||
      length < 4) {
    return -1;
  }
  // Each byte is widened before its shift, since mac[0] << 24 as an int could overflow. Bytes 00
  // 0f 42 41 give 1000001, hence response 1.
  const std::uint32_t number = (std::uint32_t(mac[0]) << 24) | (std::uint32_t(mac[1]) << 16) |
                               (std::uint32_t(mac[2]) << 8) | std::uint32_t(mac[3]);
  // A plain memset of a buffer about to go out of scope may be optimized away.
  OPENSSL_cleanse(mac, sizeof mac);
  return std::int32_t(number % kChallengeRange);
}

CTechSupportChallenge::CTechSupportChallenge(std::int32_t challenge, std::string key)
    : mChallenge(challenge), mKey(std::move(key)), mWaitTicks(kFirstWaitTicks) {}

bool CTechSupportChallenge::Answer(std::string_view response) {
  const std::int32_t expected = ExpectedTechSupportResponse(std::to_string(mChallenge), mKey);
  bool digits = ResponseComplete(response);
  for (char c : response) digits = digits && c >= '0' && c <= '9';
  // The digit test comes first because atoi would read "12ab56" as 12. Leading zeros drop out, so
  // "004242" matches 4242.
  if (expected >= 0 && digits && std::atoi(std::string(response).c_str()) == expected) return true;
  // From 30 ticks the waits run 60, 120 and so on to 1920, then 3600, since 3840 is over the
  // limit.
  mWaitTicks = mWaitTicks * 2 > kLongestWaitTicks ? kLongestWaitTicks : mWaitTicks * 2;
  return false;
}

bool RequireTechSupportAuth() {
  const TechSupportSecrets secrets = ReadTechSupportSecrets(CredentialsFilePath());
  // Tested before the headless flag, so a headless run on a developer machine passes.
  if (IsDeveloperMachine(HomeFolder(), secrets)) return true;
  if (HeadlessFlag) return false;
  // The "Authenticate" window comes with the window framework; until then nobody can
  // answer a challenge, so the lock stays shut.
  LogMessage("[ERROR] technical support authentication is not available");
  return false;
}
