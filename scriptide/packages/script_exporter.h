// Writing a script host's scripts and window definitions out of the program: as a blob or
// package file (package_file.h) and as a package folder with its manifest
// (package_manifest.h), signed with an identity's private key when one is given.
//
// A package folder is written whole into a new folder beside the destination and then
// renamed into place, so a failure leaves the old folder (or none) as it was. Every file
// named in the manifest was written; a failed signature fails the export (never a
// manifest line without its signature); an item whose name would leave the folder fails
// it too.
#pragma once

#include <string>

#include <openssl/evp.h>

#include "foundation/types.h"
#include "scriptide/packages/package_file.h"

class NativeHelperScript;

// Errors besides 0 and the file system's (negative errno values).
constexpr OSErr kExportBadName = -37;     // an item name that is no file name
constexpr OSErr kExportSigningFailed = -5000;

// The items of host in list order; withExternal: also the items that came from files.
PackageContents HostContents(NativeHelperScript* host, bool withExternal);

// The package folder of host's items (every item, external ones included) at folder,
// signed with key under identity when key is given. 0 or the first error.
OSErr ExportPackageFolder(NativeHelperScript* host, const std::string& folder, const std::string& identity,
                          EVP_PKEY* key);

// The blob ('ZOra') or package ('Sbpk') file of host's own items (external ones passed
// over) at path, signed as WritePackageFile does. 0 or the first error.
OSErr ExportPackageFile(NativeHelperScript* host, const std::string& path, FourCharCode type,
                        const std::string& identity, EVP_PKEY* key, std::int16_t version);
