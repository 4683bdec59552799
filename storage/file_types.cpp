// Searches of the file-type table; the rows themselves are generated from
// storage/data/file_types.tsv.
#include "storage/file_types.h"

#include <cstring>

#include "foundation/pstring.h"
#include "foundation/str_case.h"
#include "storage/file.h"

namespace {

// Type 0 ends the loop before it is compared, so asking for type 0 gives null, not the end row.
const FileTypeRow* FirstRowOfType(FourCharCode type) {
  for (const FileTypeRow* row = FileTypeTable; row->type != 0; ++row) {
    if (row->type == type) return row;
  }
  return nullptr;
}

}  // namespace

FourCharCode FileTypeFromExtension(const char* extension) {
  if (!extension) return 0;
  for (const FileTypeRow* row = FileTypeTable; row->type != 0; ++row) {
    // Skips the row's short extension too; an empty extension is still compared.
    if (!row->extension) continue;
    if (StrCaseCompare(row->extension, extension) == 0) return row->type;
    // Both texts of a row are tried before the next row, so an earlier short extension wins over a
    // later full one.
    if (row->shortExtension && StrCaseCompare(row->shortExtension, extension) == 0) return row->type;
  }
  return 0;
}

bool IsKnownExtension(const char* extension) { return FileTypeFromExtension(extension) != 0; }

std::string FileTypeExtension(FourCharCode type) {
  const FileTypeRow* row = FirstRowOfType(type);
  return row && row->extension ? row->extension : "";
}

std::string FileTypeDescription(FourCharCode type) {
  const FileTypeRow* row = FirstRowOfType(type);
  if (!row) return "File";
  return row->description ? row->description : "";
}

void StripKnownExtension(Str255 fileName) {
  int length = fileName[0];
  if (length < 2) return;
  const char* text = reinterpret_cast<const char*>(fileName + 1);
  if (std::memchr(text, '/', length)) return;
  // The copy supplies the ending zero that a length-prefixed name need not have.
  std::string name(text, length);
  int dot = PathExtensionOffset(name.c_str());
  // Only the length byte changes: "Sales.crep" has its dot at offset 5, so 10 becomes 5 and the
  // old bytes stay behind it.
  if (dot >= 0 && IsKnownExtension(name.c_str() + dot + 1)) fileName[0] = static_cast<unsigned char>(dot);
}
