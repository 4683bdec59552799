/*
 * Moves a user's settings between the live globals, the document's resource file and the server.
 * The globals travel as one hex section per area, the resources as a single hex blob. Loading
 * decodes the sections into a scratch buffer and copies just the fields listed in two tables,
 * while saving sends the areas whole. Both need a resource file with a map, and both turn the live
 * globals to the server's byte order for a moment when the link needs it. The fetch and store of a
 * blob touch neither the live globals nor the resource file.
 */
#include "server/user_settings.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "documents/document_login.h"
#include "documents/general_data.h"
#include "documents/global.h"
#include "foundation/base64.h"
#include "foundation/blob_list.h"
#include "foundation/log.h"
#include "foundation/memory.h"
#include "foundation/pstring.h"
#include "platform/tsv_table.h"
#include "server/data/user_setting_ranges_table.h"
#include "server/data/user_setting_texts_table.h"
#include "server/document_files.h"
#include "server/server_client_state.h"
#include "server/server_op_code.h"
#include "server/server_operation.h"
#include "storage/x_data_file.h"

using server_data::kUserSettingRangesTable;
using server_data::kUserSettingTextsTable;

namespace {

// The sections in the order op 76 sends them.
constexpr int kSectionAreas[] = {kLongsArea, kShortsArea, kDoublesArea, kBooleansArea, kCharsArea, kTextsArea};

// The closing 0 ends the list, which is passed on without a count.
constexpr FourCharCode kSettingsTypes[] = {
    MakeFourCharCode("STR#"), MakeFourCharCode("Sort"), MakeFourCharCode("COLS"),
    MakeFourCharCode("Filt"), MakeFourCharCode("Srt0"), MakeFourCharCode("COL#"),
    MakeFourCharCode("vali"), MakeFourCharCode("reva"), MakeFourCharCode("CLIB"), 0};

int AreaOfSection(char letter) {
  switch (letter) {
    case 'l': return kLongsArea;
    case 's': return kShortsArea;
    case 'b': return kBooleansArea;
    case 'c': return kCharsArea;
    case 'd': return kDoublesArea;
    default: return kTextsArea;
  }
}

// The document's resource file as the settings travel with it; null when none came.
CXDataFile* SettingsResourceFile() {
  if (!IsServerClient()) return nullptr;
  CXDataFile* file = FetchServerResourceFile();
  // A file without a resource map counts as none, so callers use the map unchecked.
  return file && file->resourceMap ? file : nullptr;
}

// The reply's sections into stored. False when one is missing, longer than its area or not
// hexadecimal.
bool DecodeSections(const ServerOperation& reply, std::vector<unsigned char>& stored) {
  for (int area : kSectionAreas) {
    const GlobalAreaLayout& layout = GlobalAreaLayoutOf(area);
    std::string text;
    // The size is checked before decoding because the bytes go straight to the area's place in the
    // buffer. A shorter section passes: 8 digits fill 4 bytes and the rest of the area keeps what
    // the buffer held, zeros when loading.
    if (!reply.HasResponse(layout.itemName) || !reply.GetResponse(layout.itemName, text) || text.size() % 2 != 0 || text.size() / 2 > layout.size ||
        text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
      LogMessage("[ERROR] the server sent user settings that do not fit (%s)", layout.itemName.c_str());
      return false;
    }
    // The buffer must span all the areas. Sections decoded before a bad one stay in it, so after
    // false the caller has to drop the whole buffer.
    HexDecodeBytes(text.c_str(), text.size() / 2, stored.data() + layout.offset);
  }
  return true;
}

}  // namespace

std::string UserSettingsKey() {
  if (!gGlobal->Boolean(kBooleanMultiUserPasswords)) return std::string();
  return PStrToString(gUserInitials);
}

void CopyCleanPStr(ConstStr255Param source, unsigned char* target, std::size_t size) {
  const std::size_t length = source[0];
  // The length byte takes one of the size bytes: a field of 32 holds at most 31 characters, and a
  // longer text empties it instead of being cut.
  bool clean = size > 0 && length + 1 <= size;
  for (std::size_t i = 1; clean && i <= length; ++i) clean = source[i] >= 0x20;
  if (!clean) {
    if (size > 0) target[0] = 0;
    return;
  }
  std::memcpy(target, source, length + 1);
}

// The tables choose what is personal, so a new user setting needs a row there to be loaded. Both
// buffers must share one layout and one byte order, since the bytes are copied raw.
void ApplyUserSettings(const unsigned char* loaded, CGlobal& live) {
  unsigned char* stored = live.Stored();
  const TsvTable& ranges = kUserSettingRangesTable;
  for (std::size_t row = 0; row < ranges.rows; ++row) {
    const std::size_t base = GlobalAreaLayoutOf(AreaOfSection(ranges.Cell(row, ranges.Column("section"))[0])).offset;
    const std::size_t first = std::strtoul(ranges.Cell(row, ranges.Column("first")), nullptr, 10);
    const std::size_t last = std::strtoul(ranges.Cell(row, ranges.Column("last")), nullptr, 10);
    // Offsets count from the section's start and last is inclusive: first 4 and last 7 copy 4
    // bytes.
    std::memcpy(stored + base + first, loaded + base + first, last - first + 1);
  }
  const std::size_t texts = GlobalAreaLayoutOf(kTextsArea).offset;
  const TsvTable& fields = kUserSettingTextsTable;
  for (std::size_t row = 0; row < fields.rows; ++row) {
    const std::size_t at = texts + std::strtoul(fields.Cell(row, fields.Column("offset")), nullptr, 10);
    const std::size_t size = std::strtoul(fields.Cell(row, fields.Column("size")), nullptr, 10);
    if (std::string_view(fields.Cell(row, fields.Column("take"))) == "clean") {
      CopyCleanPStr(loaded + at, stored + at, size);
    } else {
      // Texts not marked "clean" are cut, not emptied, and keep control characters: with size 32 a
      // length byte of 40 becomes 31. The size must be at least 1, or the subtraction wraps.
      const std::size_t length = std::min<std::size_t>(loaded[at], size - 1);
      stored[at] = static_cast<unsigned char>(length);
      std::memcpy(stored + at + 1, loaded + at + 1, length);
    }
  }
}

std::string UserSettingsBlobText() {
  CXDataFile* file = SettingsResourceFile();
  if (!file) return std::string();
  Handle blob = file->resourceMap->WriteSettingsTo(kSettingsTypes);
  if (!blob) return std::string();
  // The text is made before the handle, which is this function's to release, is disposed.
  const std::string text = HexEncodeBytes(*blob, std::size_t(GetHandleSize(blob)));
  DisposeHandle(blob);
  return text;
}

bool ApplyUserSettingsBlob(const std::string& blobText) {
  CXDataFile* file = SettingsResourceFile();
  // Tested before the empty text, so without a resource file even an empty blob gives false.
  if (!file) return false;
  if (blobText.empty()) return true;
  const std::string bytes = HexToString(blobText.c_str());
  // Text that decodes to fewer than four bytes fails here too.
  if (bytes.compare(0, 4, "MooM") != 0) {
    LogMessage("[ERROR] the server sent user settings resources that are not a resource list");
    return false;
  }
  Handle blob = NewHandle(bytes.size());
  std::memcpy(*blob, bytes.data(), bytes.size());
  const OSErr error = file->resourceMap->ReadFrom(blob);
  DisposeHandle(blob);
  if (error != noErr) {
    LogMessage("[ERROR] the server sent user settings resources that could not be read (%d)", int(error));
    return false;
  }
  return true;
}

std::string FetchUserSettingsBlob(const std::string& user) {
  ServerOperation request(kServerOpReadUserSettings);
  request.AddParamHexText("user", user);
  request.DoRequest();
  std::string blobText;
  // A refusal, a missing reply item and an empty blob all come back as empty text, so the caller
  // cannot tell them apart.
  if (request.HasResponse("ok") && request.GetResponseLong("ok") == 1 && request.HasResponse("blob_data"))
    request.GetResponse("blob_data", blobText);
  return blobText;
}

bool StoreUserSettingsBlob(const std::string& user, const std::string& blobText) {
  if (ServerVersionAtLeast(MinimumServerVersion(kServerOpWriteUserSettingsBlob, "paste_settings").c_str())) {
    ServerOperation store(kServerOpWriteUserSettingsBlob);
    store.AddParamHexText("user", user);
    store.AddParamString("blob_data", blobText);
    store.DoRequest();
    // True means that the request was made; the reply is not looked at.
    return true;
  }
  // An older server stores a user's settings whole: the user's other settings go back as
  // they are, with the blob in place of theirs.
  ServerOperation read(kServerOpReadUserSettings);
  read.AddParamHexText("user", user);
  read.DoRequest();
  if (!read.HasResponse("ok") || read.GetResponseLong("ok") != 1) return false;
  ServerOperation store(kServerOpWriteUserSettings);
  store.AddParamHexText("user", user);
  for (int area : kSectionAreas) {
    const std::string& name = GlobalAreaLayoutOf(area).itemName;
    std::string section;
    // The sections are gathered before anything is sent, so a missing one leaves the stored
    // settings as they were. They go back as the text received, without decoding or byte swapping.
    if (!read.HasResponse(name)) return false;
    read.GetResponse(name, section);
    store.AddParamString(name.c_str(), section);
  }
  store.AddParamString("blob_data", blobText);
  store.DoRequest();
  return true;
}

bool LoadUserGlobalsFromServer() {
  CXDataFile* file = SettingsResourceFile();
  if (!file) return false;
  ServerOperation request(kServerOpReadUserSettings);
  request.AddParamHexText("user", UserSettingsKey());
  request.DoRequest();
  // Any "ok" other than 0 is taken here, whereas the blob functions insist on 1.
  if (!request.HasResponse("ok") || request.GetResponseLong("ok") == 0) return false;
  // Zero-filled, so bytes that a short section does not reach are loaded as 0.
  std::vector<unsigned char> loaded(kGlobalStoredSize, 0);
  if (!DecodeSections(request, loaded)) return false;
  std::string blobText;
  if (request.HasResponse("blob_data")) request.GetResponse("blob_data", blobText);
  // The blob goes first because it can still fail: up to here the live globals are untouched, and
  // the copy below has no failure path. A reply without "blob_data" leaves the text empty, which
  // counts as success and keeps the resources.
  if (!ApplyUserSettingsBlob(blobText)) return false;
  // The sections travel in the server's byte order: the live globals are turned to it for
  // the copy and back.
  if (gServerClient.byteSwap) SwapGeneralDataBytes(*gGlobal);
  ApplyUserSettings(loaded.data(), *gGlobal);
  if (gServerClient.byteSwap) SwapGeneralDataBytes(*gGlobal);
  return true;
}

bool SaveUserGlobalsToServer() {
  if (!SettingsResourceFile()) return false;
  ServerOperation request(kServerOpWriteUserSettings);
  request.AddParamHexText("user", UserSettingsKey());
  if (gServerClient.byteSwap) SwapGeneralDataBytes(*gGlobal);
  for (int area : kSectionAreas) {
    const GlobalAreaLayout& layout = GlobalAreaLayoutOf(area);
    request.AddParamString(layout.itemName.c_str(), HexEncodeBytes(gGlobal->Area(area), layout.size));
  }
  // Turned back before the request is made, so that an exception from a failed link cannot leave
  // the live globals in the server's byte order.
  if (gServerClient.byteSwap) SwapGeneralDataBytes(*gGlobal);
  request.AddParamString("blob_data", UserSettingsBlobText());
  request.DoRequest();
  return true;
}

bool SaveGeneralDataForAllUsers(const std::function<void()>& change) {
  if (!IsServerClient() || !gGlobal) return false;
  // The order matters: the user's unsaved settings must reach the server before the general data
  // are read over them, and the change must follow both loads or they could overwrite it.
  SaveUserGlobalsToServer();
  if (LoadGeneralData(*gGlobal, nullptr) != noErr) return false;
  // The result is not tested, so the change is made and saved even when no user settings were
  // taken.
  LoadUserGlobalsFromServer();
  change();
  return SaveGeneralData(nullptr) == noErr;
}
