/*
 * Reads and writes layout files that hold no form of their own but a list of member names, kept in
 * the header's text behind the "00//" prefix. Reading goes from path to file to resource map, and
 * ReadFormGroupMap does the decoding; writing goes through WriteFormGroup, which fills the map and
 * then saves it. A readable layout that is not a group gives false with no error text, which sets
 * it apart from a failed read. FormGroupMemberPath turns a member's name into the path of a file
 * in the plug-in folders.
 */
#include "forms/form_group_file.h"

#include <filesystem>

#include "forms/form_layout.h"
#include "forms/layout_preview.h"
#include "forms/layout_resources.h"
#include "foundation/blob_list.h"
#include "foundation/log.h"
#include "foundation/object.h"
#include "foundation/resource.h"
#include "storage/file_spec.h"
#include "storage/plugin_folders.h"
#include "storage/x_data_file.h"

namespace {

constexpr FourCharCode kVersion = MakeFourCharCode("VERS");
constexpr FourCharCode kHeader = MakeFourCharCode("FHDR");
constexpr FourCharCode kMeta = MakeFourCharCode("META");
constexpr FourCharCode kText = MakeFourCharCode("TEXT");
constexpr std::int16_t kCommentId = 5000;
constexpr char kPrefix[] = "00//";
// sizeof counts the closing null, so 5 - 1 leaves the 4 visible characters.
constexpr std::size_t kPrefixBytes = sizeof kPrefix - 1;
// The header's page values: a US letter page in points, one form to a page.
constexpr std::int16_t kGroupPageValues[] = {500, 700, 0, 0, 1};
constexpr std::size_t kGroupFlagBytes = 4;

bool IsGroupText(const std::string& text) {
  // Text shorter than the prefix is compared at its own length and comes out unequal, so no length
  // check is needed.
  return text.compare(0, kPrefixBytes, kPrefix) == 0;
}

// The header's text: after the header value, the item count and the five page values.
std::string HeaderText(CResource& header) {
  // Seven 2-byte values come first: 2 + 2 + 5 x 2 = 14. WriteFormGroupMap must keep the same
  // layout.
  header.cursor = 14;
  return ReadLayoutString(header);
}

}  // namespace

std::vector<std::string> SplitGroupList(const std::string& text) {
  std::vector<std::string> members;
  // The bare prefix is a group with no members; without this test it would give one empty name.
  if (!IsGroupText(text) || text.size() == kPrefixBytes) return members;
  std::size_t start = kPrefixBytes;
  for (;;) {
    const std::size_t semicolon = text.find(';', start);
    // "00//A;B" gives "A" and "B"; a closing semicolon gives a last, empty name.
    members.push_back(text.substr(start, semicolon == std::string::npos ? std::string::npos : semicolon - start));
    if (semicolon == std::string::npos) return members;
    start = semicolon + 1;
  }
}

// Joins the names as they are, so none may contain ';', which SplitGroupList takes as a separator.
// When this returns false, text holds only part of the list and must not be used.
bool BuildGroupText(const std::vector<std::string>& members, std::string& text) {
  text = kPrefix;
  bool first = true;
  for (const std::string& name : members) {
    // The separator counts too, so that the text never passes the limit.
    if (text.size() + name.size() + (first ? 0 : 1) > kMaxGroupTextBytes) return false;
    if (!first) text += ';';
    text += name;
    first = false;
  }
  return true;
}

bool ReadFormGroupMap(CBlobList& map, FormGroup& group, std::string& error) {
  group = FormGroup();
  // The version is tested before the header is touched, so a layout too new to read is refused
  // before any decoding. Resource 0 holds this number; resource 1 holds the group's version text.
  if (GetResourceShort(&map, kVersion, 0) >= kFirstUnreadableLayoutVersion) {
    error = "[ERROR] Wrong file version number";
    return false;
  }
  CResource* header = map.FindResource(kHeader, 0);
  if (!header) {
    error = "[ERROR] the form layout has no header";
    return false;
  }
  const std::string text = HeaderText(*header);
  // An ordinary layout ends here with error left as it was, and group stays empty.
  if (!IsGroupText(text)) return false;
  group.members = SplitGroupList(text);
  GetResourceBytes(map, kText, kCommentId, group.comment);
  if (CResource* version = map.FindResource(kVersion, 1)) group.version = ReadLayoutString(*version);
  return true;
}

bool ReadFormGroup(CXDataFile& file, FormGroup& group, std::string& error) {
  group = FormGroup();
  const OSErr result = file.ReadResourceMap(file.GetFileType());
  if (result != noErr) {
    error = "[ERROR] could not read the form layout (error " + std::to_string(result) + ")";
    return false;
  }
  return ReadFormGroupMap(*file.resourceMap, group, error);
}

bool ReadFormGroupFile(const std::string& path, FormGroup& group) {
  Owned<CXDataFile> file(new CXDataFile(path.c_str()));
  std::string error;
  const bool read = ReadFormGroup(*file, group, error);
  // Ordinary layouts set no error, so testing them with IsFormGroupFile adds nothing to the log.
  if (!error.empty()) LogMessage("%s: %s", error.c_str(), path.c_str());
  return read;
}

bool IsFormGroupFile(const std::string& path) {
  FormGroup group;
  return ReadFormGroupFile(path, group);
}

bool WriteFormGroupMap(CBlobList& map, const FormGroup& group) {
  std::string text;
  // The list is built before the map is cleared, so one that is too long leaves the map's contents
  // alone.
  if (!BuildGroupText(group.members, text)) return false;
  map.DisposeItems();
  map.Init();
  CResource* header = NewResource(&map, kHeader, 0);
  header->PutShort(0);
  header->PutShort(0);
  for (std::int16_t value : kGroupPageValues) header->PutShort(value);
  WriteLayoutString(*header, text);
  for (std::size_t i = 0; i < kGroupFlagBytes; ++i) header->PutByte(0);
  NewResource(&map, kMeta, 1)->PutShort(1);
  if (!group.comment.empty()) PutLayoutResourceBytes(map, kText, kCommentId, group.comment);
  WriteLayoutString(*NewResource(&map, kVersion, 1), group.version);
  return true;
}

OSErr WriteFormGroup(CXDataFile& file, FourCharCode fileType, const FormGroup& group) {
  std::string text;
  // Checked before Create, so a list that is too long never touches the disk. It also means
  // WriteFormGroupMap below cannot fail on length.
  if (!BuildGroupText(group.members, text)) return kFormGroupTooLong;
  FourCharCode type = file.GetFileType();
  // A file that already has a type keeps it; fileType serves only when there is none.
  if (type == 0) type = fileType;
  const OSErr created = file.Create(kCreatorCode, type, false);
  // A file that already exists is not an error here: its resource map is reset and written anew.
  if (created != noErr && created != dupFNErr) return created;
  file.ResetResourceMap();
  WriteFormGroupMap(*file.resourceMap, group);
  StoreGroupPreview(*file.resourceMap, group.members);
  // An error recorded in the map while it was filled stops the save, so an incomplete map is not
  // written.
  if (file.resourceMap->lastError != noErr) return file.resourceMap->lastError;
  return file.WriteResourceMap(type);
}

std::string FormGroupMemberPath(const std::string& name) {
  // Only a bare file name is accepted, which keeps the joined path directly inside one of the
  // folders below.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return "";
  // The order sets the priority: a custom form hides a standard form of the same name, and forms
  // come before reports.
  for (PlugInFolder which : {PlugInFolder::CustomForms, PlugInFolder::StandardForms, PlugInFolder::CustomReports,
                             PlugInFolder::StandardReports}) {
    const std::string folder = PlugInFolderSpec(which).GetPathString();
    if (folder.empty()) continue;
    const std::filesystem::path path = std::filesystem::path(folder) / name;
    std::error_code error;
    // With the error_code argument a failed check does not throw; it counts as not found and the
    // search goes on.
    if (std::filesystem::is_regular_file(path, error)) return path.string();
  }
  return "";
}
