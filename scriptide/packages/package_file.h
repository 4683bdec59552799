// Blob files ('ZOra', .bvblob) and package files ('Sbpk', .bvpkg): one resource list
// (foundation/blob_list.h) of compressed scripts, window definitions and a signature.
//
// | offset | size | field                                                        |
// |--------|------|--------------------------------------------------------------|
// | 0      | 4    | "MooM" (readers also accept "InnI")                          |
// | 4      | 4    | file type 'ZOra' or 'Sbpk'; the other type is refused (-7)   |
// | 8      | 4    | 0, else refused (999)                                        |
// | 12     | 4    | resource count, at most 10,000 (else 998)                    |
// | 16     |      | per resource: length n, type, id (16), 0 (16), n data bytes  |
//
// Resources (B = 0 in a blob file, 1000 in a package file; readers stop at the first
// missing id of each type):
//   'form' B, B+1, ...  a window definition: its own resource list of type 'form' holding
//                       'fhdr' 0 (starting with the length-prefixed name) and 'fitm' 1..n
//   'scpz' B, B+1, ...  length-prefixed name, 16-bit flag word (low byte: active), 32-bit
//                       length m, m bytes of the zlib-compressed text
//   'ssig' 0            "sig:" identity ":" signature of the kind and version
//   'ssig' 1            16-bit signature version: 1 protected, 2 unprotected or unsigned;
//                       absent: 0, the legacy form
//   'ssig' 2            "sig:" identity ":" signature of the kind, version and the digest of
//                       the items (code_signature.h), so that a changed item fails
// Every length is bounded by the bytes left; a script whose data is damaged or does not
// inflate is dropped alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <openssl/evp.h>

#include "foundation/types.h"

constexpr FourCharCode kBlobFileType = MakeFourCharCode("ZOra");
constexpr FourCharCode kPackageFileType = MakeFourCharCode("Sbpk");
constexpr OSErr kWrongPackageType = -7;

struct PackageScript {
  std::string name;  // at most 31 bytes of UTF-8
  std::uint16_t flags = 1;  // low byte: active
  std::string text;
  bool Active() const { return (flags & 0xFF) != 0; }
};

struct PackageForm {
  std::string name;
  std::string definition;  // the 'form' resource list's bytes
};

struct PackageContents {
  std::vector<PackageForm> forms;
  std::vector<PackageScript> scripts;
};

struct PackageFile {
  FourCharCode type = kBlobFileType;
  PackageContents contents;
  std::string signatureText;     // 'ssig' 0, "" when absent
  std::string contentSignature;  // 'ssig' 2, "" when absent
  std::int16_t version = 0;      // 'ssig' 1
  std::string itemsDigest;       // over the 'form' and 'scpz' resources as stored
};

// Reads bytes as a file of expectedType into file. 0, kWrongPackageType, or the
// resource-list errors (997-999) and -39 for a file that is not a resource list.
OSErr ReadPackageFile(const std::string& bytes, FourCharCode expectedType, PackageFile& file);

// The bytes of a file of type holding contents, signed with key under identity at
// version (1 or 2) when key is given; unsigned (version 2) otherwise. "" when the key
// cannot sign (a failed signing never gives a signed-looking file).
std::string WritePackageFile(const PackageContents& contents, FourCharCode type, const std::string& identity,
                             EVP_PKEY* key, std::int16_t version);

// The name at the start of a window definition's 'fhdr' 0; false when it has none.
bool WindowDefinitionName(const std::string& definition, std::string& name);
