/*
 * Keeps two computers from opening the same Dropbox document, by means of a small JSON file beside
 * it. The windowed open reads this computer's Dropbox details once, then either writes a marker,
 * accepts one with its own host number, or refuses with an alert naming the holder. An accepted
 * document is remembered so that the close can delete its marker. The details and that one
 * remembered path are process-wide, so an open and its close must come in pairs.
 */
#include "documents/in_use_marker.h"

#include <pwd.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "foundation/process_state.h"
#include "platform/ui_port.h"

namespace {

using nlohmann::json;

constexpr const char* kMarkerSuffix = " is in use.bvdropbox";
// The marker is one short line; anything longer is not ours.
constexpr std::streamsize kMaxMarkerBytes = 64 * 1024;

// The marker that the windowed open of this process wrote, deleted at the close.
std::string sOwnMarkerDocument;
// Read at the first windowed open and kept, so a later change to Dropbox's file is not seen until
// the state is reset.
DropboxInfo sDropbox;
bool sDropboxRead = false;
const ProcessStateReset kReset([] {
  sOwnMarkerDocument.clear();
  sDropbox = DropboxInfo{};
  sDropboxRead = false;
});

// False means the file could not be opened or is too long; in the second case text has been filled
// all the same, so callers use it only on true. An empty file gives true and then fails as JSON.
bool ReadSmallFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return text.size() <= std::size_t(kMaxMarkerBytes);
}

std::string UserName() {
  const passwd* entry = getpwuid(getuid());
  if (entry && entry->pw_name && entry->pw_name[0]) return entry->pw_name;
  return "Unknown";
}

std::string ComputerName() {
  char name[256] = {};
  // The array starts zeroed and its last byte is withheld from the call, so a name cut to fit is
  // still terminated.
  if (gethostname(name, sizeof name - 1) == 0 && name[0]) return name;
  return "Some PC";
}

// The host number as the marker writes it: a whole number without decimals.
json HostNumber(double host) {
  // A host of 4242.0 is written as 4242. Values beyond the bound stay doubles, because converting
  // one that does not fit a 64-bit integer is undefined.
  const double whole = std::nearbyint(host);
  if (std::fabs(whole) < 9.0e15) return json(std::int64_t(whole));
  return json(whole);
}

}  // namespace

DropboxInfo DropboxInfo::Read(const std::string& infoPath) {
  DropboxInfo info;
  std::string path = infoPath;
  if (path.empty()) {
    const char* home = std::getenv("HOME");
    if (!home || !home[0]) return info;
    path = std::string(home) + "/.dropbox/info.json";
  }
  std::string text;
  if (!ReadSmallFile(path, text)) return info;
  // With exceptions turned off, bad input gives a discarded value, which is not an object and so
  // ends at the next test.
  const json root = json::parse(text, nullptr, false);
  if (!root.is_object()) return info;
  const json* account = nullptr;
  // The choice rests on "business" being an object: if it lacks a host or path, the result is
  // empty and "personal" is not tried.
  if (root.contains("business") && root["business"].is_object()) {
    account = &root["business"];
  } else if (root.contains("personal") && root["personal"].is_object()) {
    account = &root["personal"];
  }
  // Both fields are checked before either is stored, so host and path are set together or not at
  // all.
  if (!account || !account->contains("host") || !(*account)["host"].is_number() || !account->contains("path") ||
      !(*account)["path"].is_string())
    return info;
  info.host = (*account)["host"].get<double>();
  info.path = (*account)["path"].get<std::string>();
  return info;
}

std::string InUseMarkerPath(const std::string& documentPath) { return documentPath + kMarkerSuffix; }

bool CheckDocumentInUse(const DropboxInfo& dropbox, const std::string& documentPath, std::string& holder) {
  if (dropbox.host == 0) return true;
  // An empty path would match as a prefix of any document, hence the separate test.
  if (dropbox.path.empty() || documentPath.compare(0, dropbox.path.size(), dropbox.path) != 0) return true;
  const std::string marker = InUseMarkerPath(documentPath);
  if (access(marker.c_str(), F_OK) != 0) {
    // Written through the JSON writer: a quote or backslash in a name stays readable.
    const json content = {{"brantovale_user", {{"host", HostNumber(dropbox.host)}, {"name", UserName() + " on " + ComputerName()}}}};
    std::ofstream out(marker, std::ios::binary | std::ios::trunc);
    out << content.dump() << '\n';
    return true;
  }
  std::string text;
  // A marker that is unreadable, too long or malformed leaves user null, which skips the host test
  // and refuses the open with "Unknown".
  const json root = ReadSmallFile(marker, text) ? json::parse(text, nullptr, false) : json();
  const json* user = root.is_object() && root.contains("brantovale_user") && root["brantovale_user"].is_object()
                         ? &root["brantovale_user"]
                         : nullptr;
  // The marker holds the rounded number, so this side is rounded too; a host of 4242.4 would
  // otherwise fail to recognise its own 4242.
  if (user && user->contains("host") && (*user)["host"].is_number() &&
      (*user)["host"].get<double>() == std::nearbyint(dropbox.host))
    return true;
  holder = user && user->contains("name") && (*user)["name"].is_string() ? (*user)["name"].get<std::string>()
                                                                          : std::string("Unknown");
  return false;
}

void RemoveInUseMarker(const DropboxInfo& dropbox, const std::string& documentPath) {
  if (dropbox.host == 0) return;
  unlink(InUseMarkerPath(documentPath).c_str());
}

bool DocumentFreeOfOtherUsers(const std::string& documentPath) {
  if (!sDropboxRead) {
    sDropbox = DropboxInfo::Read();
    sDropboxRead = true;
  }
  std::string holder;
  if (CheckDocumentInUse(sDropbox, documentPath, holder)) {
    // Recorded on acceptance alone: after a refusal the close must not delete the other computer's
    // marker.
    sOwnMarkerDocument = documentPath;
    return true;
  }
  const std::string detail = "The document is in a Dropbox folder and appears to be in use by " + holder +
                             ". You shouldn't open a document that someone else is working in.";
  RunAlertDialog("Someone else appears to be using the document", detail.c_str(), 0, nullptr, kDefaultButtons,
                 nullptr, nullptr, 0);
  return false;
}

void DocumentMarkerClosed() {
  if (sOwnMarkerDocument.empty()) return;
  RemoveInUseMarker(sDropbox, sOwnMarkerDocument);
  // Forgetting the path makes a second close do nothing, rather than delete a marker that another
  // computer may have written since.
  sOwnMarkerDocument.clear();
}
