// The document-information text of the about window: versions, the open document's
// paths, size, last backup and caches (or its server connection), the program's folders,
// command line and the machine's memory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The text, lines ended as the about window shows them ("\r\n" and "\r"), with the
// program's version text as the caller gives it. Secrets on the command line are masked.
std::string GetDocumentInfoText(std::string_view applicationVersion = {});

// A command line for showing: the arguments joined by blanks, with the values of secret
// parameters ("pass=", "docpass=", "login=" ...), the password of "-u name:password" and
// the password of an address ("scheme://user:password@host") replaced by "***".
std::string MaskCommandLineSecrets(const std::vector<std::string>& arguments);
