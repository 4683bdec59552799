// Message digests in their text form. MD5 stays where stored passwords and the server
// expect it; it is not used to protect anything new.
#pragma once

#include <string>

// The RFC 1321 MD5 digest of text's bytes as 32 lower-case hexadecimal characters.
std::string MD5Hex(const std::string& text);
