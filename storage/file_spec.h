// CFileSpec: the system's name for a file or folder, a path with the positions of its
// file name and extension and a flag that says whether the thing it names is known to
// exist. Every subsystem passes files around as CFileSpec values (copied by value).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/object.h"
#include "foundation/types.h"

// Kinds of CFileSpec::Exists besides 0 and the file types: any file (completing the
// name's extension) and a folder.
constexpr FourCharCode kAnyFileKind = MakeFourCharCode("****");
constexpr FourCharCode kFolderKind = MakeFourCharCode("fold");

// The start of a document's address on a server ("brantovale://host/name").
constexpr std::string_view kServerAddressScheme = "brantovale://";

// The path buffer: at most 259 bytes of UTF-8 and a terminating zero.
constexpr int kFileSpecPathSize = 260;
constexpr int kFileSpecMaxPath = kFileSpecPathSize - 1;

// Paths are Linux paths: '/' is the only separator, names are case-sensitive and SamePath
// and IsInsideFolder compare exactly. A path longer than 259 bytes is refused (the
// file spec is left empty and not valid), never cut. Owns nothing beyond itself; any
// thread may use its own values.
class CFileSpec : public CObject {
 public:
  CFileSpec() = default;
  CFileSpec(const CFileSpec&) = default;
  CFileSpec& operator=(const CFileSpec&) = default;
  CObject* Clone() override;

  // ---- Setting paths ----

  // Null or empty text clears the path and valid. Otherwise valid is set; a relative text
  // holding neither '@' nor "brantovale://" is put after the current folder and '/'; the path is split, and a
  // symbolic link whose name ends in ".lnk" is resolved (at most twice). False, with the
  // file spec cleared, when the path would pass 259 bytes or the current folder
  // cannot be read.
  bool SetPath(const char* text);
  // UTF-16 text: converted to UTF-8, then SetPath.
  bool SetPathWide(const char16_t* text);
  // SetPath with the other's path, then its valid flag.
  void CopyFrom(const CFileSpec& other);
  // The folder's path and valid; a non-empty name is put inside it (SetName).
  bool SpecifyInFolder(const CFileSpec& folder, ConstStr255Param name);
  // The parent's path, '/' and the name (one leading separator dropped, every '\' made
  // '/'), through SetPath; an empty name copies the parent, an empty parent leaves the
  // name relative to the current folder. False (cleared) when the result is too long.
  bool MakeChild(const CFileSpec& parent, const char* name);
  // Replaces the file-name part with the name (one leading '/' dropped) and splits the
  // path again. False, with the path unchanged, when the result would be too long.
  bool SetName(ConstStr255Param name);
  // Cuts the path before its file name, so that it names the folder, and sets isFolder.
  // "/a/b" gives "/a", "/a" gives "/". False, unchanged, for "/" and names without a
  // separator (or whose name starts at index 1 of a relative path).
  bool MakeParent();
  // The target of the link at path (made absolute against the link's folder). Returns 0,
  // or a negative failure code with the target left empty. Linux links are symbolic
  // links; there is no shell-link format to read.
  static std::int32_t ResolveShortcut(const char* path, std::string& target);

  // ---- Queries ----

  // The name to show: a "brantovale://" address whole, a path holding a tab and
  // "brantovale://" up to the tab, otherwise the file name without its extension.
  void GetName(Str255 out) const;
  std::string GetNameString() const;
  // The extension without its dot, or empty.
  std::string GetExtension() const;
  // FileTypeFromExtension of the extension (splits the path first).
  FourCharCode GetFileType();
  std::string GetPathString() const { return path; }
  // A handle holding the path and its terminating zero.
  Handle NewPathHandle() const;
  // Exact comparison (Linux names are case-sensitive); a trailing '/' is not significant.
  bool SamePath(const CFileSpec& other) const;
  // True when an ancestor of the file spec's parent folder, or that folder itself, is
  // the folder (exact comparison).
  bool IsInsideFolder(const CFileSpec& folder) const;
  // Whether something of the kind exists at the path: 0 exactly this name, a file type,
  // kAnyFileKind (completing the extension when the name has none) or kFolderKind. Sets
  // valid to the answer.
  bool Exists(FourCharCode kind);
  bool IsEmpty() const { return path[0] == 0; }

  // ---- Changes on disk ----

  // Creates the folder the path names (its parent must exist); an existing folder counts
  // as made. Sets valid to the result.
  bool CreateFolder();
  // Removes the folder (when Exists(kFolderKind)) or deletes the file.
  OSErr Delete();
  // Renames within the folder; never replaces an existing file (-48). The new name must
  // be one plain component (-37 otherwise). On success the path is the new one.
  OSErr MoveTo(const char* newName);

  // ---- Special folders (special_folders.cpp) ----

  // Sets the file spec to the name inside the special folder of kind (0-36); mode 0
  // the file may be new, 1 it must exist, 2 as 1 and a missing folder leaves the path
  // untouched, 3 as 1 and a file of the name with any known extension is found. Returns
  // valid. Names holding "." or ".." components are refused (valid false, path untouched).
  bool SpecifyInMagicFolder(int kind, ConstStr255Param name, int mode);
  bool SpecifyInMagicFolderC(int kind, const char* name, int mode);

  // Splits the path: finds nameOffset and extensionOffset.
  void FindNameAndExtension();

  // Fields, in the order of the classic record.
  std::uint16_t nameOffset = 0;       // first byte of the file name; 0 without a separator
  std::uint16_t extensionOffset = 0;  // first byte after the extension's dot; 0 when none
  std::uint8_t valid = 0;             // the path names something known to exist
  std::uint32_t filterIndex = 0;      // 1-based filter chosen in the last save dialog
  char path[kFileSpecPathSize] = {};  // zero-terminated UTF-8
  std::uint8_t isFolder = 0;          // made to name a folder
  std::uint32_t entrySize = 0;        // low 32 bits of the size, set by the folder walk

 private:
  bool StorePath(std::string_view text);
  void Clear();
};

// ---- Names ----

// Two C strings equal without regard to ASCII letter case.
bool EqualNoCase(const char* a, const char* b);

// A record text (a company name, a report name) made fit to be one path component: each
// of <>:"/\|[]'*$, each control character and each byte above 0x7F becomes '-', and
// trailing blanks are removed. Empty when the result is empty, "." or ".." (refused).
std::string PathComponentFromText(std::string_view text);

// True when name is a relative path whose every component is a plain name (none empty,
// "." or ".."): such a name stays inside whatever folder it is put in. '\' counts as a
// separator here, as callers may give names in the system's old form.
bool IsConfinedRelativeName(std::string_view name);

// The text in double quotes, unless it is empty or already begins with one.
std::string QuoteString(const std::string& text);
