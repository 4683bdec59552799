/*
 * Computes digests and HMACs with OpenSSL and returns them as hex text. The two report failure
 * differently: MD5Hex goes through BV_FAIL, while HMACHex returns an empty string that its caller
 * must check for.
 */
#include "foundation/digest.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "foundation/base64.h"
#include "foundation/failure.h"

namespace {

const EVP_MD* DigestNamed(std::string_view name) {
  // Names are compared exactly, so "SHA256" in capitals falls through to MD5.
  if (name == "sha256") return EVP_sha256();
  if (name == "sha1") return EVP_sha1();
  if (name == "sha512") return EVP_sha512();
  if (name == "md5_sha1") return EVP_md5_sha1();
  return EVP_md5();
}

}  // namespace

std::string MD5Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr) != 1) BV_FAIL("MD5 digest failed");
  return HexEncodeBytes(digest, size);
}

std::string HMACHex(std::string_view message, std::string_view key, std::string_view hashName) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  static const unsigned char kNoBytes = 0;
  // An empty view may hold a null pointer, so empty input is passed as a real address with length
  // 0.
  const auto* keyBytes = key.empty() ? &kNoBytes : reinterpret_cast<const unsigned char*>(key.data());
  const auto* messageBytes = message.empty() ? &kNoBytes : reinterpret_cast<const unsigned char*>(message.data());
  if (!HMAC(DigestNamed(hashName), keyBytes, static_cast<int>(key.size()), messageBytes, message.size(), digest,
            &length))
    return {};
  return HexEncodeBytes(digest, length);
}
