#include "foundation/digest.h"

#include <openssl/evp.h>

#include "foundation/base64.h"
#include "foundation/failure.h"

std::string MD5Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr) != 1) BV_FAIL("MD5 digest failed");
  return HexEncodeBytes(digest, size);
}
