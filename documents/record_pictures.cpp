/*
 * Sends each picture operation either to the server or to the document's pictures folder,
 * depending on whether the open document is a server client. Locally, the code or key is turned
 * into a base file name and the kind into a folder, and the folder functions then find, read,
 * replace or delete by that pair. Finding, storing and deleting must all build the name through
 * Base, or they would miss each other's files.
 */
#include "documents/record_pictures.h"

#include <cstdio>

#include "documents/document_hooks.h"
#include "documents/global.h"
#include "documents/picture_data.h"
#include "documents/picture_folder.h"
#include "documents/server_pictures.h"
#include "foundation/log.h"

namespace {

// The view does not include the literal's terminating zero, which is why EscapePictureName tests
// for a zero byte separately.
constexpr std::string_view kEscapedCharacters = "*<>:/\\|";
constexpr std::size_t kMaxPictureFileName = 255;

PictureFolderKind FolderKind(std::string_view kind) {
  return kind == kProductPictureKind ? PictureFolderKind::kProducts : PictureFolderKind::kUser;
}

// A code's files are "<code>.<extension>" escaped; the extensions hold no escaped
// characters, so the escaped code is the base. It is cut so that the longest extension
// (".tiff") still fits a 255-byte file name, where a cut of the whole name would lose it.
constexpr std::size_t kMaxPictureBase = kMaxPictureFileName - 5;
std::string Base(std::string_view code) { return EscapePictureName(code).substr(0, kMaxPictureBase); }

// A server document keeps its pictures on the server (server_pictures.h).
bool OnServer() { return DocumentHooks().IsServerClient(); }

}  // namespace

std::string EscapePictureName(std::string_view name) {
  std::string escaped;
  for (char c : name) {
    // A zero byte, which no file name can hold, is escaped as well.
    if (kEscapedCharacters.find(c) == std::string_view::npos && c != 0) {
      escaped += c;
      continue;
    }
    // Room for "@", two digits and the terminating zero: "A/B" becomes "A@2fB".
    char code[4];
    std::snprintf(code, sizeof code, "@%02x", unsigned(static_cast<unsigned char>(c)));
    escaped += code;
  }
  if (escaped.size() > kMaxPictureFileName) escaped.resize(kMaxPictureFileName);
  return escaped;
}

bool FindPictureFile(std::string_view code, CFileSpec& spec) {
  // On a server document this answers false without touching spec, as there is no local file to
  // point to.
  return !OnServer() && FindPictureFileOf(PictureFolderKind::kProducts, Base(code), spec);
}

bool FindUserPictureFile(std::string_view key, CFileSpec& spec) {
  return !OnServer() && FindPictureFileOf(PictureFolderKind::kUser, Base(key), spec);
}

void DeletePictureFiles(std::string_view code) { DeletePictureFilesOfKind(code, kProductPictureKind); }

void DeleteUserPictureFiles(std::string_view key) { DeletePictureFilesOfKind(key, kUserPictureKind); }

void DeletePictureFilesOfKind(std::string_view code, std::string_view kind) {
  if (OnServer()) {
    RemoveServerPicture(PictureOwnerOfKind(code, kind));
    return;
  }
  DeletePictureFilesOf(FolderKind(kind), Base(code));
}

bool StorePictureData(std::string_view code, std::string_view data, std::string_view kind) {
  // Applies the same limit of 5 bytes as the local branch, passing such short data on as empty.
  if (OnServer()) return PutServerPicture(PictureOwnerOfKind(code, kind), data.size() <= 5 ? std::string_view() : data);
  if (data.size() <= 5) {
    DeletePictureFilesOfKind(code, kind);
    return true;
  }
  std::string extension = PictureDataExtension(data);
  // Data of no recognised kind is stored as "jpg" without the wholeness test, which applies only
  // to recognised kinds. The damaged case returns before anything is replaced, so the old picture
  // survives.
  if (extension.empty()) {
    extension = "jpg";
  } else if (!IsWholePicture(data)) {
    LogMessage("[ERROR] damaged picture data for %s", std::string(code).c_str());
    return false;
  }
  return ReplacePictureFileOf(FolderKind(kind), Base(code), extension, data);
}

bool LoadPictureFile(std::string_view code, const CFileSpec& source, std::string_view kind) {
  if (OnServer()) return ImportProductImageFile(code, source, kind);
  if (source.IsEmpty()) {
    DeletePictureFilesOfKind(code, kind);
    return true;
  }
  std::string extension;
  std::string data;
  // Reading and checking come before the replacement, so a refused source leaves the old picture
  // alone.
  if (!ReadPictureFileToImport(source, extension, data)) return false;
  return ReplacePictureFileOf(FolderKind(kind), Base(code), extension, data);
}

bool ImportProductPictureFile(std::string_view code, const CFileSpec& source) {
  return LoadPictureFile(code, source, kProductPictureKind);
}

bool GetProductImage(std::string_view code, std::string& data) {
  if (OnServer()) return GetServerPicture(ProductPictureOwner(code), data);
  return ReadPictureFileOf(PictureFolderKind::kProducts, Base(code), data);
}

bool GetUserImage(std::string_view key, std::string& data) {
  if (OnServer()) return GetServerPicture(UserPictureOwner(key), data);
  return ReadPictureFileOf(PictureFolderKind::kUser, Base(key), data);
}

bool GetLogoPicture(std::string& data, FourCharCode* kind) {
  // A stored but empty picture counts as no logo.
  const bool found = GetUserImage(kLogoPictureKey, data) && !data.empty();
  if (!found) data.clear();
  // The kind is set even when there is no logo, so a caller never reads an unset value.
  if (kind) *kind = found && PictureDataExtension(data) == "emf" ? kLogoMetafileKind : kLogoImageKind;
  return found;
}

std::string PrintedLogoPicture() {
  std::string logo;
  // The result can be ignored because GetLogoPicture leaves the text empty when it finds nothing.
  if (gGlobal && gGlobal->Boolean(kBooleanPrintLogo)) GetLogoPicture(logo);
  return logo;
}
