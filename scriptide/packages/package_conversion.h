// The work of the shell's "convertpkg": a blob or package file read into a quiet host of
// its own (not in the chain, nothing compiled or run) and written out as a package folder
// signed with the key that the user's credential store holds for the file's signer.
#pragma once

#include <string>

// "" on success; else the failure to reply.
std::string ConvertPackageToFolder(const std::string& source, const std::string& folder);
