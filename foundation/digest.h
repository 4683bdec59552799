// Message digests in their text form. MD5 stays where stored passwords and the server
// expect it; it is not used to protect anything new.
#pragma once

#include <string>
#include <string_view>

// The RFC 1321 MD5 digest of text's bytes as 32 lower-case hexadecimal characters.
std::string MD5Hex(const std::string& text);

// The HMAC of message under key with the digest named by hashName ("sha256", "sha1",
// "sha512", "md5_sha1"; any other name: MD5), as lower-case hex.
std::string HMACHex(std::string_view message, std::string_view key, std::string_view hashName);
