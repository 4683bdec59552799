/*
 * Keeps one process-wide list of document paths in memory and mirrors it into the preferences'
 * blob. Every change edits the vector first and then rewrites the whole stored form through Store,
 * while the blob's own load and save passes reach the same two functions through hooks. Until the
 * list is installed, readers get an empty list and changes do nothing.
 */
#include "documents/recent_documents.h"

#include <algorithm>
#include <optional>

#include "documents/global_preferences.h"
#include "foundation/blob_list.h"
#include "foundation/log.h"
#include "foundation/memory.h"
#include "foundation/process_state.h"
#include "storage/file_spec.h"

namespace {

constexpr FourCharCode kRecentType = MakeFourCharCode("RecF");

std::optional<std::vector<std::string>> sRecent;  // none until installed

// A process reset returns to "not installed", not to an empty list. The hooks are not cleared
// here, but both functions return at once while there is no list.
const ProcessStateReset kReset([] { sRecent.reset(); });

// Rewrites the stored form when the preferences are loaded.
void Store() {
  // Before the preferences are loaded a change stays in memory only, and a later LoadRecentList
  // replaces it.
  if (gGlobalPrefs && gGlobalPrefs->resourceMap) SaveRecentList(gGlobalPrefs);
}

}  // namespace

void InstallRecentDocumentsList() {
  // A second install keeps the entries already there.
  if (!sRecent) sRecent.emplace();
  gLoadRecentListHook = LoadRecentList;
  gSaveRecentListHook = SaveRecentList;
}

bool RecentDocumentsInstalled() { return sRecent.has_value(); }

bool IsServerEntry(const std::string& path) {
  if (path.rfind(kServerAddressScheme, 0) == 0) return true;
  const std::size_t tab = path.find('\t');
  // When the tab is the last character the rest is empty and simply compares unequal.
  return tab != std::string::npos && path.compare(tab + 1, kServerAddressScheme.size(), kServerAddressScheme) == 0;
}

void SaveRecentDocument(const std::string& path) {
  if (!sRecent) {
    LogMessage("[ERROR] SaveRecentDocument: recentFiles not instantiated yet!");
    return;
  }
  std::vector<std::string>& list = *sRecent;
  const auto found = std::find(list.begin(), list.end(), path);
  if (found != list.end()) {
    // Moves the entry to the front and keeps the order of the others: A, B, C with C reopened
    // becomes C, A, B.
    std::rotate(list.begin(), found, found + 1);
  } else {
    list.insert(list.begin(), path);
    if (list.size() > kMaxRecentDocuments) list.pop_back();
  }
  Store();
}

void SaveRecentServerDocument(const std::string& server, const std::string& document) {
  SaveRecentDocument(server + "\t" + document);
}

void RemoveRecentDocument(const std::string& path) {
  if (!sRecent) return;
  const auto found = std::find(sRecent->begin(), sRecent->end(), path);
  if (found == sRecent->end()) return;
  sRecent->erase(found);
  Store();
}

void MoveRecentDocument(const std::string& path, std::size_t to) {
  if (!sRecent || to < 1 || to > sRecent->size()) return;
  std::vector<std::string>& list = *sRecent;
  const auto found = std::find(list.begin(), list.end(), path);
  if (found == list.end()) return;
  const auto target = list.begin() + static_cast<std::ptrdiff_t>(to - 1);
  // With A, B, C, D, moving A to 3 gives B, C, A, D, and moving D to 2 gives A, D, B, C. An entry
  // already in place takes the second branch, which then changes nothing.
  if (found < target) std::rotate(found, found + 1, target + 1);
  else std::rotate(target, found, found + 1);
  Store();
}

std::string GetRecentServerDocuments() {
  std::string out;
  for (const std::string& path : RecentDocumentsList()) {
    if (!IsServerEntry(path)) continue;
    CFileSpec spec;
    spec.SetPath(path.c_str());
    if (!out.empty()) out += ';';
    out += spec.GetNameString();
  }
  return out;
}

const std::vector<std::string>& RecentDocumentsList() {
  // Gives callers something to refer to while there is no list, since the function returns a
  // reference.
  static const std::vector<std::string> kNone;
  return sRecent ? *sRecent : kNone;
}

std::string RecentDocumentPath(std::size_t n) {
  const std::vector<std::string>& list = RecentDocumentsList();
  return n >= 1 && n <= list.size() ? list[n - 1] : std::string();
}

void LoadRecentList(CGlobalPrefs* prefs) {
  if (!sRecent || !prefs->resourceMap) return;
  sRecent->clear();
  for (int id = 1; id <= kMaxRecentResources; ++id) {
    CResource* entry = prefs->resourceMap->FindResource(kRecentType, static_cast<std::int16_t>(id));
    // Entries are written from id 1 without gaps, so the first missing id ends the list.
    if (!entry) break;
    const std::uint64_t size = entry->data ? GetHandleSize(entry->data) : 0;
    std::string path(size ? *entry->data : "", size);
    // Drops the terminating zero that SaveRecentList stores with each path.
    if (const std::size_t zero = path.find('\0'); zero != std::string::npos) path.resize(zero);
    if (sRecent->size() < kMaxRecentDocuments) sRecent->push_back(path);
  }
}

void SaveRecentList(CGlobalPrefs* prefs) {
  if (!sRecent || !prefs->resourceMap) return;
  int id = 0;
  for (const std::string& path : *sRecent) {
    ++id;
    AddResourceBytes(prefs->resourceMap, path.c_str(), static_cast<std::int32_t>(path.size() + 1), kRecentType,
                     static_cast<std::int16_t>(id));
  }
  // With 5 entries this removes ids 6 to 50. A leftover id 6 would be read back as a sixth entry,
  // since loading stops only at a gap.
  for (++id; id <= kMaxRecentResources; ++id) prefs->resourceMap->DisposeResource(kRecentType, static_cast<std::int16_t>(id));
}
