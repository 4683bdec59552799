// Signatures of report-kind files (custom reports, chains, analyses, form layouts): in a
// document with users such a file, which can carry scripts, is used only when it is
// signed for the user (or the user's role), signed for everyone, or the user holds
// privilege 38 (using unsigned forms and reports).
//
// A signature is a 'Priv' resource (ids 0, 1, 2, ...; the first missing id ends the
// list) holding one length-prefixed text "user\tdocument\tchecksum": the user's name,
// the document's identity (its "guid" stamp) and the file's content checksum at signing
// time (CXDataFile::ResourceChecksum, which leaves the signatures themselves out). So
// any change of what the file runs, in this document or another, voids every signature.
// "@\t@\tchecksum" signs the file for every user of every document.
#pragma once

#include <cstdint>
#include <string>

class CXDataFile;

constexpr std::int16_t kSigningPrivilege = 38;

// "user\tdocument\tchecksum" for the user (the logged-in user when empty) in the open
// document.
std::string MakeSignatureIdentity(const std::string& user, std::uint32_t checksum);
// The entry that signs a file for everyone.
std::string EveryoneSignatureIdentity(std::uint32_t checksum);
// Splits an identity at its first two tabs into user, GUID text and number (0 when none can be
// read after the second tab). Without two tabs: false, user and GUID empty, number untouched.
bool ParseSignatureIdentity(const std::string& identity, std::string& user, std::string& guid, long& number);

// Whether the file may be used. forThisUser (may be null) becomes true when it is allowed
// for this user in particular (a signature of the user or the user's role, privilege 38,
// or a document without users) and stays false when only the everyone entry allows it. A
// refusal shows the privilege alert (unless quiet) and answers false; a file that is no
// resource list is refused without one.
bool IsSignedForUser(CXDataFile& file, bool* forThisUser, bool quiet = false);
// The same for the file at path, read as the type of its extension.
bool IsPathSignedForUser(const std::string& path, bool* forThisUser, bool quiet = false);

// The users for whom the file at path holds a valid signature in this document, or with
// privileges set, the privileges its Check Privilege controls require; one name per line,
// each ended by "\n". A stale entry is logged ("[ERROR] signed for %s but checksum
// invalid") and left out; an unreadable file is logged and gives "".
std::string GetAllSignatures(const std::string& path, bool privileges);

// Adds a signature entry for user (EveryoneSignatureIdentity when user is "@") in the next
// free slot of the file at path and writes the file; false when it cannot be read or
// written. The signing window's store; tests sign with it.
bool AddSignature(const std::string& path, const std::string& user);
