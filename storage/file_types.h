// The file-type table: one row per four-character file type with its description,
// extension, short extension and dialog flags, searched in order. The rows are data
// (storage/data/file_types.tsv), compiled into the program at build time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/types.h"

// Dialog flags of a row.
constexpr std::uint32_t kFileTypeMultiOpen = 0x1;  // several at a time; "All Readable Files"
constexpr std::uint32_t kFileTypeReports = 0x2;
constexpr std::uint32_t kFileTypeForms = 0x4;
constexpr std::uint32_t kFileTypeDocuments = 0x8;  // documents and backups: one at a time
constexpr std::uint32_t kFileTypePictures = 0x10;

// A null description or extension is absent; "" is an empty text.
struct FileTypeRow {
  FourCharCode type;
  const char* description;
  const char* extension;
  const char* shortExtension;
  std::uint32_t flags;
};

// The rows in order, followed by a row of type 0 (FileTypeTableCount does not count it).
extern const FileTypeRow FileTypeTable[];
extern const std::size_t FileTypeTableCount;

// The type of the first row whose extension or short extension equals the text without
// regard to case (rows with an absent extension skipped); 0 when none matches.
FourCharCode FileTypeFromExtension(const char* extension);
inline FourCharCode FileTypeFromExtension(const std::string& extension) {
  return FileTypeFromExtension(extension.c_str());
}
// The extension of the first row of the type; empty when the type is not in the table.
std::string FileTypeExtension(FourCharCode type);
// The description of the first row of the type; "File" when the type is not in the
// table, empty for a row without a description.
std::string FileTypeDescription(FourCharCode type);
// True when the text is the extension or short extension of some row.
bool IsKnownExtension(const char* extension);

// Shortens a bare file name (no folder part) by its extension, dot included, when the
// table knows the extension; other names and names under 2 bytes stay as they are.
void StripKnownExtension(Str255 fileName);
