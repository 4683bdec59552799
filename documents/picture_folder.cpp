/*
 * Finds, reads, replaces and deletes picture files that share a base name but differ in extension.
 * The extension table drives it: LookupOrder turns its ranks into the sequence that finding,
 * deleting and cleaning up all follow, and SpecInFolder turns each resulting name into a path. An
 * import is checked by ReadPictureFileToImport, whereas ReplacePictureFileOf stores the bytes it
 * is given without checking them.
 */
#include "documents/picture_folder.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "documents/data/picture_extensions_table.h"
#include "documents/picture_data.h"
#include "foundation/log.h"
#include "platform/tsv_table.h"
#include "storage/data_file.h"
#include "storage/file_types.h"
#include "storage/plugin_folders.h"

using documents_data::kPictureExtensionsTable;

namespace {

PlugInFolder FolderOf(PictureFolderKind kind) {
  switch (kind) {
    case PictureFolderKind::kProducts: return PlugInFolder::ProductPictures;
    case PictureFolderKind::kTransactions: return PlugInFolder::TransactionPictures;
    case PictureFolderKind::kUser: break;
  }
  return PlugInFolder::UserPictures;
}

// The extensions of the kind's lookup order, first to last.
std::vector<std::string> LookupOrder(PictureFolderKind kind) {
  // User pictures share the product column; only transactions have their own order.
  const std::size_t column =
      kPictureExtensionsTable.Column(kind == PictureFolderKind::kTransactions ? "transaction" : "product");
  const std::size_t extension = kPictureExtensionsTable.Column("extension");
  std::vector<std::pair<int, std::string>> ranked;
  for (std::size_t row = 0; row < kPictureExtensionsTable.rows; ++row) {
    const std::string_view rank = kPictureExtensionsTable.Cell(row, column);
    // A "-" leaves the extension out of this kind's order, so its files are neither found nor
    // deleted. Any other cell must be a number, or std::stoi throws.
    if (rank != "-") ranked.emplace_back(std::stoi(std::string(rank)), kPictureExtensionsTable.Cell(row, extension));
  }
  // Ranks sort as numbers, so 2 comes before 10; equal ranks fall back to the extension's name.
  std::sort(ranked.begin(), ranked.end());
  std::vector<std::string> order;
  for (auto& [rank, name] : ranked) order.push_back(std::move(name));
  return order;
}

bool IsImportedExtension(const std::string& lowered) {
  const std::size_t extension = kPictureExtensionsTable.Column("extension");
  const std::size_t imports = kPictureExtensionsTable.Column("imports");
  for (std::size_t row = 0; row < kPictureExtensionsTable.rows; ++row) {
    if (lowered == kPictureExtensionsTable.Cell(row, extension)) {
      return std::string_view(kPictureExtensionsTable.Cell(row, imports)) == "yes";
    }
  }
  return false;
}

// Where a file of the folder lives, as a CFileSpec; false when the folder is not set up
// or the name does not fit a path.
bool SpecInFolder(PictureFolderKind kind, const std::string& name, CFileSpec& spec) {
  const CFileSpec& folder = PlugInFolderSpec(FolderOf(kind));
  if (folder.IsEmpty() || !folder.valid) return false;
  return spec.MakeChild(folder, name.c_str());
}

std::string Lowered(std::string text) {
  // Only A to Z change, whatever the locale, which is enough to match the table's extensions.
  for (char& c : text) c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return text;
}

bool ReadWholeFile(const char* path, std::string& data) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    LogMessage("[ERROR] failed to open picture file");
    return false;
  }
  data.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  if (file.bad()) {
    LogMessage("[ERROR] failed to read picture file");
    return false;
  }
  return true;
}

}  // namespace

std::string PictureFileName(std::string_view base, std::string_view extension) {
  std::string name(base);
  name += '.';
  name += extension;
  return name;
}

bool FindPictureFileOf(PictureFolderKind kind, std::string_view base, CFileSpec& spec) {
  for (const std::string& extension : LookupOrder(kind)) {
    // A separate candidate keeps the caller's spec unchanged when no file is found.
    CFileSpec candidate;
    if (SpecInFolder(kind, PictureFileName(base, extension), candidate) && candidate.Exists(0)) {
      spec = candidate;
      return true;
    }
  }
  return false;
}

void DeletePictureFilesOf(PictureFolderKind kind, std::string_view base) {
  // Goes through the whole order instead of stopping at the first hit, because a leftover file of
  // a later extension would otherwise become the picture found next.
  for (const std::string& extension : LookupOrder(kind)) {
    CFileSpec file;
    if (SpecInFolder(kind, PictureFileName(base, extension), file) && file.Exists(0)) file.Delete();
  }
}

bool ReadPictureFileOf(PictureFolderKind kind, std::string_view base, std::string& data) {
  CFileSpec file;
  return FindPictureFileOf(kind, base, file) && ReadWholeFile(file.path, data);
}

bool ReplacePictureFileOf(PictureFolderKind kind, std::string_view base, std::string_view extension,
                          std::string_view data) {
  // Has to run before SpecInFolder, which refuses a folder that is not set up.
  EnsureCustomPluginsFolder();
  CFileSpec target;
  const std::string name = PictureFileName(base, extension);
  if (!SpecInFolder(kind, name, target)) {
    LogMessage("[ERROR] no pictures folder for %s", name.c_str());
    return false;
  }
  const OSErr error = ReplaceFileAtomically(target.path, 0600, [&](int fd) -> OSErr {
    // write may take only part of the data, so the loop continues from at; with 100 bytes and 60
    // written, the next call sends the last 40. An interrupted call is repeated, and a result of 0
    // counts as failure so that the loop cannot spin. Empty data writes nothing and succeeds.
    for (std::size_t at = 0; at < data.size();) {
      const ssize_t wrote = ::write(fd, data.data() + at, data.size() - at);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) return OSErr(-36);
      at += std::size_t(wrote);
    }
    return noErr;
  });
  if (error != noErr) {
    LogMessage("[ERROR] failed to write picture file %s (%d)", target.path, int(error));
    return false;
  }
  // Runs only once the new file is in place, so a failed write never costs the old picture. After
  // storing "png", an old "jpg" goes while the new file is skipped by its extension. Without this
  // step, an old file earlier in the lookup order would hide the new one.
  for (const std::string& other : LookupOrder(kind)) {
    CFileSpec file;
    if (other != extension && SpecInFolder(kind, PictureFileName(base, other), file) && file.Exists(0)) file.Delete();
  }
  return true;
}

bool ReadPictureFileToImport(const CFileSpec& source, std::string& extension, std::string& data) {
  const std::string given = Lowered(source.GetExtension());
  if (!IsImportedExtension(given)) {
    LogMessage("[ERROR] unsupported image type");
    return false;
  }
  // Maps spellings to the stored one, so "photo.JPEG" is lowered to "jpeg" and becomes "jpg", the
  // form PictureDataExtension returns and the comparison below needs.
  extension = FileTypeExtension(FileTypeFromExtension(given));
  if (!ReadWholeFile(source.path, data)) return false;
  // PNG bytes in a file named .jpg are refused here even when the picture is whole. By now
  // extension and data are already overwritten, so the caller should use them only on true.
  if (PictureDataExtension(data) != extension || !IsWholePicture(data)) {
    LogMessage("[ERROR] damaged picture file %s", source.path);
    return false;
  }
  return true;
}
