/*
 * Lists plug-in files as a tree, turns tree rows back into paths, and reads and writes the
 * signature entries kept inside the files. A row path begins with the name of its root folder, so
 * a location can be rebuilt from the row alone. Entries are numbered from 0 and read until the
 * first missing number. Each names a user, a document identity and a checksum, and counts only for
 * the identity it names, so a new identity cuts off the old entries without a file being opened.
 */
#include "scriptwin/signing_window_files.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "documents/global.h"
#include "documents/global_stamps.h"
#include "documents/privileges.h"
#include "foundation/object.h"
#include "foundation/pstring.h"
#include "foundation/str_case.h"
#include "platform/tsv_table.h"
#include "reports/run/report_signatures.h"
#include "scriptwin/data/signing_window_icons_table.h"
#include "server/document_identity.h"
#include "server/server_client_state.h"
#include "server/server_op_code.h"
#include "server/server_operation.h"
#include "storage/file_spec.h"
#include "storage/file_types.h"
#include "storage/folder_walk.h"
#include "storage/plugin_folders.h"
#include "storage/x_data_file.h"

using scriptwin_data::kSigningWindowIconsTable;

namespace {

constexpr FourCharCode kSignatureType = MakeFourCharCode("Priv");
constexpr int kWalkDepth = 4;
// Written over an entry instead of deleting it. Scans stop at the first missing number, so
// deleting entry 1 would hide entries 2 and above.
constexpr char kRemovedSignature[] = "*\t*\t0";

// Handed through the folder walk as its untyped context. An empty reveal looks for nothing, and
// revealNode stays 0 until the wanted file is added.
struct WalkContext {
  CHierList* tree;
  bool upload;
  std::string reveal;
  std::int32_t revealNode = 0;
};

// Every kept file of a folder-icon file of another file system and the folder's own
// checksum are left off the Upload tab.
bool LeftOffUpload(const std::string& name) { return name == "Custom Plugins Checksum" || name == "Icon\r"; }

std::string FileName(const CFileSpec& entry) {
  const std::string path = entry.GetPathString();
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Decides for each file and folder of the walk whether it becomes a node. A file whose type has no
// icon is dropped on the Sign tab but gets the general file icon on the Upload tab. Folders are
// added on both tabs, whatever they hold.
bool AddListNode(void* context, CFileSpec* entry, int depth, bool isFolder) {
  auto& walk = *static_cast<WalkContext*>(context);
  const std::string name = FileName(*entry);
  std::int16_t icon = kSigningFolderIcon;
  if (!isFolder) {
    icon = SigningIconOfType(entry->GetFileType());
    if (walk.upload) {
      if (LeftOffUpload(name)) return false;
      if (!icon) icon = kSigningOtherFileIcon;
    } else if (!icon) {
      return false;
    }
  }
  // The walked folder is at depth 0 below its root node (level 1).
  walk.tree->NewNode(static_cast<std::int8_t>(depth + 1), name, icon);
  // The node just added is the last one, so Count is its number: the seventh node answers 7.
  if (!walk.reveal.empty() && !isFolder) {
    CFileSpec wanted;
    wanted.SetPath(walk.reveal.c_str());
    if (entry->SamePath(wanted)) walk.revealNode = walk.tree->Count();
  }
  return false;
}

// A folder that is not valid adds no root node, and the next root takes its place in the tree.
void AddRoot(WalkContext& walk, const CFileSpec& folder) {
  if (!folder.valid) return;
  walk.tree->NewNode(1, FileName(folder), kSigningFolderIcon);
  ForEachFileInFolderLocked(&walk, &folder, 0, kWalkDepth, AddListNode);
}

std::string EntryText(CXDataFile& file, std::int16_t id) {
  Str255 entry = {0};
  file.GetPStringResource(kSignatureType, id, entry);
  return PStrToString(entry);
}

void PutEntry(CXDataFile& file, std::int16_t id, const std::string& text) {
  Str255 entry = {0};
  // A Str255 has one length byte and room for 255 bytes of text, so longer text is cut before it
  // is converted.
  StringToPStr(CutUTF8(text, 255), entry);
  file.PutPStringResource(kSignatureType, id, entry);
}

// Whether the entry is the user's for this document (names and identities ignoring case).
bool EntryFor(const std::string& entry, const std::string& user, const std::string& document) {
  std::string entryUser, entryDocument;
  long checksum = 0;
  return ParseSignatureIdentity(entry, entryUser, entryDocument, checksum) && StrCaseEqual(entryUser, user) &&
         StrCaseEqual(entryDocument, document);
}

// The first character goes into the highest byte: "CREP" gives 0x43524550.
FourCharCode TypeOfCell(const char* text) {
  FourCharCode type = 0;
  for (int i = 0; i < 4; ++i) type = (type << 8) | static_cast<unsigned char>(text[i] ? text[i] : ' ');
  return type;
}

}  // namespace

// Column 0 of the table holds the type and column 1 the icon as decimal text; the first matching
// row wins. Column 1 must hold a number, since std::stoi throws on anything else.
std::int16_t SigningIconOfType(std::uint32_t fileType) {
  for (std::size_t row = 0; row < kSigningWindowIconsTable.rows; ++row)
    if (TypeOfCell(kSigningWindowIconsTable.Cell(row, 0)) == fileType) return std::int16_t(std::stoi(kSigningWindowIconsTable.Cell(row, 1)));
  return 0;
}

std::int32_t FillPluginList(CHierList& tree, bool uploadTab, const std::string& revealPath) {
  tree.Clear();
  WalkContext walk{&tree, uploadTab, revealPath};
  // The single root of the Upload tab puts its own name in front of its row paths. The three roots
  // of the Sign tab lie beneath that folder, so their row paths start one level lower.
  if (uploadTab) {
    AddRoot(walk, PlugInFolderSpec(PlugInFolder::CustomRoot));
  } else {
    AddRoot(walk, PlugInFolderSpec(PlugInFolder::CustomReports));
    AddRoot(walk, PlugInFolderSpec(PlugInFolder::CustomForms));
    AddRoot(walk, PlugInFolderSpec(PlugInFolder::CustomNavigator));
  }
  return walk.revealNode;
}

std::string SigningFilePath(const std::string& rowPath) {
  std::string relative = rowPath;
  for (char& c : relative)
    if (c == '\\') c = '/';
  const CFileSpec& root = PlugInFolderSpec(PlugInFolder::CustomRoot);
  // The Upload tab's root is the custom plug-ins folder itself.
  const std::string rootName = FileName(root);
  if (relative == rootName) return root.GetPathString();
  // Accepts the paths of both tabs: with or without the root's name in front, Reports\Sales.crep
  // ends as Reports/Sales.crep below the root. The slash in the comparison keeps a folder whose
  // name merely starts like the root's from being cut.
  if (relative.rfind(rootName + "/", 0) == 0) relative.erase(0, rootName.size() + 1);
  return root.GetPathString() + "/" + relative;
}

std::string SigningUploadPath(const std::string& rowPath) {
  const std::string root = FileName(PlugInFolderSpec(PlugInFolder::CustomRoot));
  std::string path = rowPath;
  if (path == root) return {};
  // The root's name is cut off while the separators are still backslashes; after the loop below
  // this prefix would no longer match.
  if (path.rfind(root + "\\", 0) == 0) path.erase(0, root.size() + 1);
  for (char& c : path)
    if (c == '\\') c = ':';
  return path;
}

std::string CopyIntoPluginFolder(const std::string& source, std::uint32_t fileType, int& error) {
  error = 0;
  CFileSpec from;
  from.SetPath(source.c_str());
  const FourCharCode type = fileType ? fileType : from.GetFileType();
  const std::int16_t icon = SigningIconOfType(type);
  // The fallback for a type that none of the tests below recognises, such as that of a .txt file.
  PlugInFolder folder = PlugInFolder::CustomScripts;
  // Reports and forms are told by their icon, so a type that gets one of these icons in the table
  // is sent to the right folder without a change here.
  if (icon >= 320 && icon <= 324) folder = PlugInFolder::CustomReports;
  else if (icon == 327) folder = PlugInFolder::CustomForms;
  else if (type == MakeFourCharCode("IMPO")) folder = PlugInFolder::CustomImportMaps;
  EnsureCustomPluginsFolder();
  const std::string destination = PlugInFolderSpec(folder).GetPathString() + "/" + FileName(from);
  std::error_code failure;
  // With an empty folder path the destination of Notes.txt would be /Notes.txt, at the root of the
  // file system, so this counts as a failure and nothing is copied.
  if (PlugInFolderSpec(folder).GetPathString().empty()) failure = std::make_error_code(std::errc::no_such_file_or_directory);
  else std::filesystem::copy_file(source, destination, std::filesystem::copy_options::overwrite_existing, failure);
  if (failure) {
    error = failure.value();
    return {};
  }
  return destination;
}

ESigningResult SignFileForUsers(const std::string& path, const std::vector<std::string>& users, bool sign,
                                std::int32_t& written) {
  // The key first: making it re-signs the folders' files, this one among them.
  if (!CheckPrivilege(kSigningPrivilege, false)) return ESigningResult::kRefused;
  // Unsigning only writes the removed text and so asks for no key.
  const std::string key = sign ? SigningKeyForSigning(true) : std::string();
  if (sign && key.empty()) return ESigningResult::kUnwritable;
  Owned<CXDataFile> file(new CXDataFile(path.c_str()));
  const FourCharCode type = file->GetFileType();
  // Entries are looked up in the loaded resource map. A missing file also ends here, before
  // anything is written.
  if (!file->IsOpenWithResources() || file->ReadResourceMap(type) != noErr || !file->resourceMap)
    return ESigningResult::kUnreadable;
  const std::string document = DocumentGuidText();
  for (const std::string& user : users) {
    // The user's first entry takes the new signature; any other is removed.
    std::int16_t slot = 0, mine = -1;
    // Leaves slot at the first free number. If entries 1 and 2 of three are the user's, signing
    // keeps mine = 1, blanks 2 and writes to 1; if none is, the new entry goes to 3.
    for (; file->GetResource(kSignatureType, slot); ++slot) {
      if (!EntryFor(EntryText(*file, slot), user, document)) continue;
      if (sign && mine < 0) mine = slot;
      else PutEntry(*file, slot, kRemovedSignature);
    }
    if (!sign) continue;
    PutEntry(*file, mine < 0 ? slot : mine, MakeSignatureEntry(*file, user, key));
    ++written;
  }
  // Written back once, after the entries of all users are in place.
  return file->WriteResourceMap(type) == noErr ? ESigningResult::kDone : ESigningResult::kUnwritable;
}

std::string SignedUsersText(const std::string& path) {
  const std::string lines = GetAllSignatures(path, false);
  std::string text;
  std::size_t start = 0;
  // Takes the lines that end in a line feed: "a\nb\n" gives "a, b".
  for (std::size_t end; (end = lines.find('\n', start)) != std::string::npos; start = end + 1)
    text += (text.empty() ? "" : ", ") + lines.substr(start, end - start);
  // A long list is cut at 255 bytes, so the last names can be missing from it.
  return CutUTF8(text, 255);
}

std::string RevokeAllSignatures() {
  Str255 stamp = {0};
  MakeUniqueStamp(stamp);
  const std::string identity = PStrToString(stamp);
  gGlobal->SetText("guid", identity);
  gGlobal->WriteArea(kTextsArea);
  if (IsConnectedToServer()) {
    ServerOperation request(kServerOpSetSharedVariable);
    request.AddParamString("name", "guid");
    request.AddParamHexText("value", identity);
    request.DoRequest();
  }
  return identity;
}
