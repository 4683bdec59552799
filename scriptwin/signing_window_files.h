// What the Signing window does to the custom plug-in files, without the window: the tree of
// signable files (custom Reports, Forms and Navigator Extras; on the Upload tab everything
// in the custom plug-ins folder), signing and unsigning a file for users of the open
// document, listing whom a file is signed for, and revoking every signature of the
// document by giving it a new identity. Signature entries are the 'Priv' resources of
// report_signatures.h. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/hier_list.h"

constexpr std::int16_t kSigningFolderIcon = 325;
constexpr std::int16_t kSigningOtherFileIcon = 329;

// The icon of a file type on the tree (0: not signable).
std::int16_t SigningIconOfType(std::uint32_t fileType);

// Refills tree: each valid root folder with its files and folders to depth 4, names in
// order. revealPath, when not empty, names a file whose 1-based node number is answered
// (0 when it is not listed).
std::int32_t FillPluginList(CHierList& tree, bool uploadTab, const std::string& revealPath = {});
// The file of a row path (CHierList::GetRowPath: the roots are named after their folders, so
// the path is relative to the custom plug-ins folder) in the custom plug-ins folder.
std::string SigningFilePath(const std::string& rowPath);

// The upload path of a row of the Upload tab: below the custom plug-ins folder, names joined
// by ':' ("" for the folder itself).
std::string SigningUploadPath(const std::string& rowPath);
// Copies the file at source into the custom folder of its type (fileType; 0: the type of its
// extension): reports to Reports, form layouts to Forms, import maps to Import Maps, anything
// else to Scripts, replacing a file of the same name. The new file's path, or "" with error
// set.
std::string CopyIntoPluginFolder(const std::string& source, std::uint32_t fileType, int& error);

enum class ESigningResult { kDone, kUnreadable, kUnwritable, kRefused };
// Signs (or unsigns) the file for each user of this document: signing puts the keyed entry
// (reports/run/report_signatures.h) in the user's first entry for this document, or the
// first free slot, and blanks the user's other entries; unsigning blanks every such entry
// to "*\t*\t0". written counts the entries signed. kRefused (with the privilege alert)
// when the logged-in user may not sign; kUnwritable also when no key can be had.
ESigningResult SignFileForUsers(const std::string& path, const std::vector<std::string>& users, bool sign,
                                std::int32_t& written);
// The users the file holds a valid signature for in this document, joined by ", ".
std::string SignedUsersText(const std::string& path);
// Gives the document a new identity (sent to the server for a server document), which
// voids every per-user signature made for it; the new identity.
std::string RevokeAllSignatures();
