// The one-way forms of passwords. The document keeps its single password as a slow
// salted digest, so the stored value never yields the password back. A log-in record keeps
// its user's password as the document format has it: MD5 of the password upper-cased
// (full Unicode upper case) and converted to Windows-1252 ("?" for what it lacks), as 32
// lower-case hexadecimal digits; so local passwords are not case-sensitive.
#pragma once

#include <string>
#include <string_view>

#include "foundation/types.h"

// The stored hash of a local log-in password (see above); an empty password gives "".
std::string HashPasswordMD5Hex(const std::string& password);
// True when typed hashes to the stored hash, compared in constant time. An empty typed
// password or an empty stored hash never matches: there is no way in without a password.
bool LoginPasswordMatches(const std::string& storedHash, const std::string& typed);
// Equal lengths and bytes, in time that does not depend on where they differ.
bool ConstantTimeEqual(std::string_view a, std::string_view b);

// Replaces the password in place by its digest (29 bytes); an empty password stays empty.
void ScramblePassword(StringPtr password);
