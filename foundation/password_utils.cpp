#include "foundation/password_utils.h"

#include <openssl/evp.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <cstring>
#include <string>

#include "foundation/failure.h"

namespace {

// The digest fills the document's password field: a length byte and 29 bytes.
constexpr int kDigestLength = 29;
constexpr int kIterations = 100000;
// Not a secret: it keeps these digests apart from any other use of the same KDF.
constexpr char kSalt[] = "Brantovale document password";

// The NFC form of the UTF-8 text, so that one password typed two ways gives one digest;
// text that is not valid UTF-8 is kept as it is.
std::string Normalised(const std::string& text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return text;
  icu::UnicodeString source = icu::UnicodeString::fromUTF8(text);
  icu::UnicodeString normal = nfc->normalize(source, status);
  if (U_FAILURE(status)) return text;
  std::string out;
  normal.toUTF8String(out);
  return out;
}

}  // namespace

void ScramblePassword(StringPtr password) {
  if (password[0] == 0) return;
  std::string text = Normalised(std::string(reinterpret_cast<const char*>(password + 1), password[0]));
  unsigned char digest[kDigestLength];
  int made = PKCS5_PBKDF2_HMAC(text.data(), int(text.size()), reinterpret_cast<const unsigned char*>(kSalt),
                               int(sizeof kSalt - 1), kIterations, EVP_sha256(), kDigestLength, digest);
  OPENSSL_cleanse(text.data(), text.size());
  // No byte of the password may outlive the call, also past the digest's length.
  OPENSSL_cleanse(password + 1, password[0]);
  if (made != 1) BV_FAIL("password digest failed");
  std::memcpy(password + 1, digest, kDigestLength);
  password[0] = kDigestLength;
}
