// The software update check: the update feed (service_addresses.h) is read over HTTPS with
// the program's version, platform and build in its query; its XML reply names the files a
// newer version offers ("newfile"), alerts ("alert"), conditional regions ("if", whose
// condition is an expression of the program's language) and the message of the day
// ("motd"). A file is up to date when the installed version compares equal to or above the
// one offered. Files left to offer are shown in the update windows
// (software_update_windows.h); installing hands a package to the system's package manager
// when the program was installed from one, and otherwise says where the new version is.
// Main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/dates.h"
#include "web/element.h"

class PreferencesBlock;

// -1, 0 or 1 as version a is below, equal to or above b: three numbers, then a stage
// letter (d, a, b, f, in that order; none counts as final) and a build number.
int CompareVersions(const std::string& a, const std::string& b);

// One "newfile" of a reply.
struct UpdateFile {
  AssociativeList attributes;
  bool selected = true;   // "download" absent, empty or "true"
  bool optional = false;  // "download" "optional"
  bool upToDate = false;
  std::string installedVersion;
  std::string Attribute(const char* name) const;
  bool Flag(const char* name) const { return Attribute(name) == "true"; }
};

// Any other element of a reply: its name and attributes.
struct ReplyElement {
  std::string name;
  AssociativeList attributes;
};

// What a reply holds, in document order.
struct UpdateReply {
  std::vector<UpdateFile> files;
  std::vector<ReplyElement> alerts;  // "alert" elements
  std::vector<ReplyElement> others;  // every other element kept ("motd" among them)
};

// Reads a reply; false for XML that is not well formed. condition decides an "if"
// region's "condition" attribute (true: entered).
bool ReadUpdateReply(const std::string& xml, UpdateReply& reply, bool (*condition)(const std::string&));

// The request's run state, process-wide and not kept: the 64-bit installer flag (on at
// start; the setup window's "Request 64-bit installer" box may turn it off) picks the
// platform word, "linux" for the program as built (x86-64) and "linux32" for a 32-bit
// installation; the request for beta updates follows the useBetaUpdates preference.
bool Request64BitInstaller();
void SetRequest64BitInstaller(bool on);

// The feed's address with the check's query: "vers", "plat", "proc", "os_ver", "release",
// then for a silent check "silent=true", then "build"; an interactive check asking for beta
// updates ends with "request_beta=1".
std::string UpdateRequestURL(const std::string& feed, bool silent = false);
// Whether the running program was installed from the system's package of that name.
bool InstalledFromPackage();
// The program users run: the command-line program in the running image's folder (the
// windowed program runs beside it), with which an update's local path and the package's
// file list are compared.
std::string ProgramPath();

// Takes the message of the day ("motd": "date" written with slashes, day first,
// "message", "link") out of a reply's other elements into the preferences; a message a week
// old or more is emptied again, its date kept. The preferences' message is emptied first.
void TakeMessageOfTheDay(std::vector<ReplyElement>& others, PreferencesBlock& prefs, Date1904 now);

// The interactive check of Help > Software Updates: the setup window, then the feed, its
// alerts and the update windows. With Shift held as it starts, or as Check Now is
// chosen, files already installed are offered again. After a recent server log-in
// (ServerLogInIsRecent) the user is asked first. A check while one runs returns.
void CheckForUpdates();
// Acts on a reply of the feed: the message of the day, its alerts, then the files it
// offers in the update window. A quiet one (the automatic check's) says nothing when all is
// up to date or the reply cannot be read; its "pre" alerts show unless automatic checks are
// off. An alert the same as the last one shown shows once until an interactive check.
void ProcessUpdateReply(const std::string& body, bool quiet);
// The automatic check at start-up, when it is on and due: the next one is scheduled and the
// feed fetched on a worker thread (after a recent server log-in, the news feed alone); its
// reply is read once no modal window runs.
void StartAutomaticUpdateCheck();
