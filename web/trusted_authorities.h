// Certificate authorities the user trusts besides the system's, for private servers (a
// company's mail server with its own authority, say): the PEM file "trusted_authorities.pem"
// in the settings folder. The user puts it there; the program never writes it.
#pragma once

#include <string>

// The file's path (it need not exist).
std::string TrustedAuthoritiesPath();
// Makes the web client and the mail sender trust the file's authorities when it exists.
// Program start, main thread.
void InstallTrustedAuthorities();
