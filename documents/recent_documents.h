// The recent-documents list: the documents most recently opened, local files and server
// documents alike, newest first, at most 10. It feeds the Open Recent submenu (commands 71
// onwards) and its status-line help, and it is kept with the global preferences between
// runs: entry i (1-based) is the resource 'RecF' i of the preferences' blob, whose data is
// the entry's path and a terminating zero; ids above the last entry, up to 50, are removed
// when the list is written. An entry's path is a local file path, a server and document
// joined by a tab, or a "brantovale://" link; entries compare by their whole path text.
// Main thread only.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class CGlobalPrefs;

constexpr std::size_t kMaxRecentDocuments = 10;
constexpr int kMaxRecentResources = 50;

// Makes the list (empty) and installs its load and save into the preferences' blob
// passes; the windowed start calls it before the preferences are loaded. Until then the
// list does not exist and SaveRecentDocument logs and does nothing.
void InstallRecentDocumentsList();
// Whether the list exists (installed).
bool RecentDocumentsInstalled();

// Puts the document at the top: an entry with the same path moves there, a new one is
// inserted and the 11th is dropped. The stored form is rewritten.
void SaveRecentDocument(const std::string& path);
// The entry "server<TAB>document".
void SaveRecentServerDocument(const std::string& server, const std::string& document);
// Removes the entry with that path, if any, and rewrites the stored form.
void RemoveRecentDocument(const std::string& path);
// Moves the entry with that path to position to (1-based; the entries between shift by
// one) and rewrites the stored form; nothing when there is no such entry or position.
void MoveRecentDocument(const std::string& path, std::size_t to);
// The display names of the entries that are server documents or links, joined by ";".
std::string GetRecentServerDocuments();

// The entries, newest first (empty before InstallRecentDocumentsList).
const std::vector<std::string>& RecentDocumentsList();
// The path of entry n (1-based); "" when there is none.
std::string RecentDocumentPath(std::size_t n);
// Whether a path names a server document or a link rather than a local file.
bool IsServerEntry(const std::string& path);

// The stored form in the preferences' blob (the two hooks call these).
void LoadRecentList(CGlobalPrefs* prefs);
void SaveRecentList(CGlobalPrefs* prefs);
