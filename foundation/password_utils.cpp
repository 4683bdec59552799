#include "foundation/password_utils.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <cstring>
#include <string>

#include "foundation/digest.h"
#include "foundation/encodings.h"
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

// The full Unicode upper case of UTF-8 text ("straße" becomes "STRASSE").
std::string UpperCased(const std::string& text) {
  icu::UnicodeString wide = icu::UnicodeString::fromUTF8(text);
  wide.toUpper(icu::Locale::getRoot());
  std::string out;
  wide.toUTF8String(out);
  // The ICU buffer held the password too.
  if (wide.length() > 0) {
    char16_t* units = wide.getBuffer(-1);
    if (units) {
      OPENSSL_cleanse(units, std::size_t(wide.length()) * sizeof(char16_t));
      wide.releaseBuffer(0);
    }
  }
  return out;
}

}  // namespace

std::string HashPasswordMD5Hex(const std::string& password) {
  if (password.empty()) return "";
  std::string upper = UpperCased(password);
  std::string ansi = UTF8ToANSI(upper.data(), upper.size());
  std::string hash = MD5Hex(ansi);
  OPENSSL_cleanse(upper.data(), upper.size());
  OPENSSL_cleanse(ansi.data(), ansi.size());
  return hash;
}

bool ConstantTimeEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  return a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

bool LoginPasswordMatches(const std::string& storedHash, const std::string& typed) {
  if (typed.empty() || storedHash.empty()) return false;
  return ConstantTimeEqual(HashPasswordMD5Hex(typed), storedHash);
}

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
