// Signatures of report-kind files (custom reports, chains, analyses, form layouts): in a
// document with users such a file, which can carry scripts, is used only when it is
// signed for the user (or the user's role), signed for everyone, or the user holds
// privilege 38 (using unsigned forms and reports).
//
// A signature is a 'Priv' resource (ids 0, 1, 2, ...; the first missing id ends the
// list) holding one length-prefixed text "user\tdocument\tk1:mac": the user's name, the
// document's identity (its "guid" stamp) and the HMAC-SHA256, under the document's own
// signing key (documents/document_signing_key.h), of "user\tdocument\t" followed by the
// file's signed content (SignedContent of foundation/signed_content.h, which leaves the
// signatures themselves out), in lower-case hexadecimal. So a writer of the file who has
// not the document's key cannot sign it, and any change of what the file runs voids every
// signature. "@\t@\tk1:mac" signs the file for every user of this document.
//
// The older form "user\tdocument\tchecksum" (the content checksum in decimal; "@\t@\t..."
// for every document) has no key: it is accepted only while the document has no key. The
// document's first keyed signature makes the key and first re-signs, in the keyed form,
// every older entry of the custom plug-in folders still valid here; from then on older
// entries are refused and logged ("[ERROR] unkeyed signature ignored").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/data/tables/privilege_numbers.h"

class CXDataFile;

// The older form: "user\tdocument\tchecksum" for the user (the logged-in user when empty)
// in the open document, and the entry that signed a file for everyone.
std::string MakeSignatureIdentity(const std::string& user, std::uint32_t checksum);
std::string EveryoneSignatureIdentity(std::uint32_t checksum);
// Splits an identity at its first two tabs into user, GUID text and number (0 when none can be
// read after the second tab). Without two tabs: false, user and GUID empty, number untouched.
bool ParseSignatureIdentity(const std::string& identity, std::string& user, std::string& guid, long& number);

// The key new signatures are made with. Refused ("", the privilege alert unless quiet) for
// a user without privilege 38. When the document has no key yet it is made here, after the
// older entries are re-signed as above. "" (logged) when no key can be had.
std::string SigningKeyForSigning(bool quiet);
// The keyed entry signing file for user ("@": everyone; "": the logged-in user) in this
// document, under key (SigningKeyForSigning's).
std::string MakeSignatureEntry(CXDataFile& file, const std::string& user, const std::string& key);

// Whether the file may be used. forThisUser (may be null) becomes true when it is allowed
// for this user in particular (a signature of the user or the user's role, privilege 38,
// or a document without users) and stays false when only the everyone entry allows it. A
// refusal shows the privilege alert (unless quiet) and answers false; a file that is no
// resource list is refused without one.
bool IsSignedForUser(CXDataFile& file, bool* forThisUser, bool quiet = false);
// The same for the file at path, read as the type of its extension.
bool IsPathSignedForUser(const std::string& path, bool* forThisUser, bool quiet = false);

// The users (not "@") for whom the file's entries are valid in this document, in entry
// order; with logStale a stale entry is logged ("[ERROR] signed for %s but checksum
// invalid"). The file's map must be read.
std::vector<std::string> SignedUsersOf(CXDataFile& file, bool logStale);
// SignedUsersOf the file at path, or with privileges set, the privileges its Check
// Privilege controls require; one name per line, each ended by "\n". An unreadable file
// is logged and gives "".
std::string GetAllSignatures(const std::string& path, bool privileges);

// Adds the keyed signature entry for user ("@": everyone) in the next free slot of the
// file at path and writes the file; false when the user may not sign (privilege 38), no
// key can be had, or the file cannot be read or written.
bool AddSignature(const std::string& path, const std::string& user);
