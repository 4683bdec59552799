// The special folders of CFileSpec::SpecifyInMagicFolder and the well-known files.
//
// Linux places: the temporary folder is the private per-user one; the user's documents
// folder is $HOME/Documents when it exists (else $HOME); the profile is $HOME; the
// roaming application-data folder is $XDG_DATA_HOME, the local one $XDG_STATE_HOME; the
// desktop is $HOME/Desktop; the program data folder is $XDG_DATA_HOME/Brantovale/.
#include "storage/special_folders.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <unistd.h>
#include <vector>

#include "foundation/app_flags.h"
#include "foundation/log.h"
#include "foundation/path_switches.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "foundation/str_case.h"
#include "storage/file_types.h"
#include "storage/folder_walk.h"
#include "storage/plugin_folders.h"
#include "storage/temp_folder.h"

CFileSpec DocumentFileSpec;

namespace {

struct SProgramFile {
  CFileSpec spec;
  bool read = false;
};
SProgramFile sProgramFile;

void ReadProgramFile() {
  sProgramFile.read = true;
  char buffer[4096];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) {
    LogMessage("[ERROR] cannot find the program's own file");
    sProgramFile.spec = CFileSpec();
    return;
  }
  buffer[length] = 0;
  sProgramFile.spec.SetPath(buffer);
}

constexpr std::size_t kMaxTempFolderPath = 230;

bool IsFolderOnDisk(const std::string& path) {
  CFileSpec folder;
  return !path.empty() && folder.SetPath(path.c_str()) && folder.Exists(kFolderKind);
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  struct passwd* entry = getpwuid(getuid());
  return entry && entry->pw_dir ? entry->pw_dir : "";
}

// An XDG base folder: the variable when it holds an absolute path, else $HOME/fallback.
std::string XdgFolder(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  if (value && value[0] == '/') return value;
  std::string home = HomeFolder();
  return home.empty() ? home : home + "/" + fallback;
}

std::string DocumentsFolder() {
  std::string home = HomeFolder();
  if (home.empty()) return "/";
  std::string documents = home + "/Documents";
  return IsFolderOnDisk(documents) ? documents : home;
}

// A folder inside the program data folder, made when missing.
CFileSpec ProgramDataChild(const char* name) {
  CFileSpec folder;
  if (folder.MakeChild(ProgramDataFolderSpec(), name)) folder.CreateFolder();
  return folder;
}

// A folder made when missing; logs failure with the given text.
bool MakeFolderOrLog(CFileSpec& folder, const char* failure) {
  if (!folder.IsEmpty() && folder.CreateFolder()) return true;
  LogMessage("%s", failure);
  return false;
}

// A well-known folder to look in, and whether another follows it when the file is not
// found there.
struct Candidate {
  CFileSpec* folder;
  bool hasFallback;
};

// Callers give names in the old form with '\' too; inside a folder a name is relative.
std::string RelativeName(ConstStr255Param name) {
  std::string text = name ? std::string(reinterpret_cast<const char*>(name + 1), name[0]) : std::string();
  std::replace(text.begin(), text.end(), '\\', '/');
  if (!text.empty() && text[0] == '/') text.erase(0, 1);
  return text;
}

std::string Joined(std::string folder, const std::string& name) {
  if (name.empty()) return folder;
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder + name;
}

struct KnownExtensionSearch {
  std::string pattern;  // the file name; a '*' matches the rest of a name
  std::string found;
};

bool NameMatchesPattern(std::string_view name, std::string_view pattern) {
  std::size_t star = pattern.find('*');
  if (star == std::string_view::npos) return StrCaseEqual(name, pattern);
  return name.size() >= star && StrCaseEqual(name.substr(0, star), pattern.substr(0, star));
}

bool MatchKnownExtension(void* context, CFileSpec* entry, int, bool isFolder) {
  if (isFolder) return true;  // files only: stay out of folders
  auto* search = static_cast<KnownExtensionSearch*>(context);
  if (!NameMatchesPattern(entry->path + entry->nameOffset, search->pattern)) return false;
  search->found = entry->path;
  return true;
}

}  // namespace

std::string UserDocumentsFolder() { return DocumentsFolder(); }

const CFileSpec& ProgramFileSpec() {
  if (!sProgramFile.read) ReadProgramFile();
  return sProgramFile.spec;
}

void InitProgramFileSpec() {
  sProgramFile = {};
  if (!gFastPaths.programFileAtFirstAsk) ReadProgramFile();
}

bool IsLocalDocumentOpen() {
  std::string_view path(DocumentFileSpec.path);
  return !path.empty() && path.find(kServerAddressScheme) == std::string_view::npos;
}

CFileSpec ProgramDataFolderSpec() {
  CFileSpec folder;
  std::string path = ProgramDataFolder();
  if (folder.SetPath(path.c_str())) folder.Exists(kFolderKind);
  return folder;
}

bool FindFileWithKnownExtension(const char* folderPath, ConstStr255Param name, std::string& foundPath) {
  foundPath.clear();
  KnownExtensionSearch search;
  search.pattern = std::string(reinterpret_cast<const char*>(name + 1), name[0]);
  CFileSpec probe;
  probe.SetPath(("/" + search.pattern).c_str());
  if (!IsKnownExtension(probe.GetExtension().c_str()) || probe.extensionOffset == 0) search.pattern += ".*";
  CFileSpec folder;
  if (!folder.SetPath(folderPath)) return false;
  ForEachFileInFolderLocked(&search, &folder, 0, 1, MatchKnownExtension);
  foundPath = search.found;
  return !foundPath.empty();
}

void SetDocumentFileSpec(const CFileSpec& spec) { DocumentFileSpec = spec; }

void ResetWellKnownFolders() {
  sProgramFile = {};
  DocumentFileSpec = CFileSpec();
  ResetPlugInFolders();
}
const ProcessStateReset kResetWellKnownFolders(&ResetWellKnownFolders);

namespace {

// The places outside the plug-in folders: true when kind is one, placed then holding the
// answer of SpecifyInMagicFolder.
bool SpecifyInSystemFolder(CFileSpec& spec, int kind, const std::string& relative, ConstStr255Param plain,
                           bool& placed) {
  // Sets the path to folder/relative with the given valid flag.
  auto place = [&](const std::string& folder, bool isValid) {
    if (!spec.SetPath(Joined(folder, relative).c_str())) return false;
    spec.valid = isValid;
    return isValid;
  };
  // The file's own path with the name in place of its file name.
  auto beside = [&](const CFileSpec& file) {
    if (file.IsEmpty()) return spec.valid = 0, false;
    std::memcpy(spec.path, file.path, sizeof spec.path);
    spec.SetName(plain);
    spec.valid = file.valid;
    return bool(spec.valid);
  };
  switch (kind) {
    case kMagicNone:
      placed = spec.valid;
      return true;
    case kMagicTemporary: {
      const std::string folder = PrivateTempFolder();
      if (folder.size() > kMaxTempFolderPath) LogMessage("[ERROR] tmp path too long: %s", folder.c_str());
      placed = !folder.empty() && folder.size() <= kMaxTempFolderPath ? place(folder, true) : (spec.valid = 0, false);
      return true;
    }
    case kMagicBesideProgram:
      placed = beside(ProgramFileSpec());
      return true;
    case kMagicBesideDocument:
      placed = beside(IsLocalDocumentOpen() ? DocumentFileSpec : ProgramFileSpec());
      return true;
    case kMagicDocuments:
      placed = place(DocumentsFolder(), true);
      return true;
    case kMagicHome: {
      const std::string home = HomeFolder();
      if (!home.empty()) {
        const std::uint8_t keep = spec.valid;
        if (spec.SetPath(Joined(home, relative).c_str())) spec.valid = keep;
      }
      placed = spec.valid;
      return true;
    }
    case kMagicProgramFolder: {
      const CFileSpec& program = ProgramFileSpec();
      CFileSpec folder(program);
      if (folder.IsEmpty() || !folder.MakeParent()) {
        spec.valid = 0;
        placed = false;
        return true;
      }
      spec.SpecifyInFolder(folder, plain);
      spec.valid = program.valid;
      placed = spec.valid;
      return true;
    }
    case kMagicUserData:
    case kMagicLocalUserData: {
      const std::string folder = kind == kMagicUserData ? XdgFolder("XDG_DATA_HOME", ".local/share")
                                                        : XdgFolder("XDG_STATE_HOME", ".local/state");
      if (folder.empty()) LogMessage("[ERROR] failed to get APPDATA path");
      placed = folder.empty() ? (spec.valid = 0, false) : place(folder, true);
      return true;
    }
    case kMagicAutosave:
    case kMagicCache:
    case kMagicProgramData: {
      CFileSpec folder = kind == kMagicProgramData ? ProgramDataFolderSpec()
                                                   : ProgramDataChild(kind == kMagicAutosave ? "Autosave" : "Cache");
      placed = place(folder.path, folder.valid);
      return true;
    }
    case kMagicDesktop:
      placed = place(HomeFolder() + "/Desktop", true);
      return true;
    default:
      return false;
  }
}

// The plug-in folders of a kind, in the order they are tried: the first, when it falls
// back, may be missing and the second is tried.
struct PlugInPlace {
  int kind;
  PlugInFolder first;
  bool fallsBack = false;
  PlugInFolder second = PlugInFolder::StandardRoot;
};
constexpr PlugInPlace kPlugInPlaces[] = {
    {kMagicStandardReports, PlugInFolder::StandardReports},
    {kMagicStandardForms, PlugInFolder::StandardForms},
    {kMagicCustomReports, PlugInFolder::CustomReports},
    {kMagicCustomForms, PlugInFolder::CustomForms},
    {kMagicStandardPlugIns, PlugInFolder::StandardRoot},
    {kMagicCustomPlugIns, PlugInFolder::CustomRoot},
    {kMagicReports, PlugInFolder::CustomReports, true, PlugInFolder::StandardReports},
    {kMagicForms, PlugInFolder::CustomForms, true, PlugInFolder::StandardForms},
    {kMagicScripts, PlugInFolder::CustomScripts, true, PlugInFolder::StandardScripts},
    {kMagicCustomScripts, PlugInFolder::CustomScripts},
    {kMagicStandardScripts, PlugInFolder::StandardScripts},
    {kMagicImportMaps, PlugInFolder::CustomImportMaps, true, PlugInFolder::StandardImportMaps},
    {kMagicCustomImportMaps, PlugInFolder::CustomImportMaps},
    {kMagicStandardImportMaps, PlugInFolder::StandardImportMaps},
    {kMagicStandardNavigator, PlugInFolder::StandardNavigator},
    {kMagicProductPictures, PlugInFolder::ProductPictures},
    {kMagicTransactionPictures, PlugInFolder::TransactionPictures},
    {kMagicUserPictures, PlugInFolder::UserPictures},
};

// The folders a plug-in kind tries, some derived into local; false when kind names no
// place or a derived folder cannot be made.
bool PlugInCandidates(int kind, CFileSpec (&local)[2], std::vector<Candidate>& candidates) {
  auto spec = [](PlugInFolder which) { return &PlugInFolderSpec(which); };
  for (const PlugInPlace& place : kPlugInPlaces) {
    if (place.kind != kind) continue;
    candidates = {{spec(place.first), place.fallsBack}};
    if (place.fallsBack) candidates.push_back({spec(place.second), false});
    return true;
  }
  switch (kind) {
    case kMagicNavigator:
      candidates = {{&NavigatorExtrasFolder(), true},
                    {spec(PlugInFolder::CustomNavigator), true},
                    {spec(PlugInFolder::StandardNavigator), false}};
      return true;
    case kMagicInvoiceForms: {
      const CFileSpec* forms[2] = {spec(PlugInFolder::CustomForms), spec(PlugInFolder::StandardForms)};
      for (int i = 0; i < 2; ++i) {
        if (!forms[i]->IsEmpty() && local[i].MakeChild(*forms[i], "Plain/Invoices")) local[i].valid = forms[i]->valid;
      }
      candidates = {{&local[0], true}, {&local[1], false}};
      return true;
    }
    case kMagicSqlite:
    case kMagicPicturesSqlite: {
      if (!EnsureCustomPluginsFolder()) return false;
      const CFileSpec& base = *spec(kind == kMagicSqlite ? PlugInFolder::CustomRoot : PlugInFolder::Pictures);
      if (base.IsEmpty()) return false;
      if (kind == kMagicPicturesSqlite) {
        CFileSpec pictures(base);
        if (!MakeFolderOrLog(pictures, "[ERROR] could not create document products pictures folder")) return false;
      }
      if (!local[0].MakeChild(base, "Sqlite") || !MakeFolderOrLog(local[0], "[ERROR] could not create sqlite folder"))
        return false;
      candidates = {{&local[0], false}};
      return true;
    }
    default:  // 24, 34, above 36 and below 0: no such place
      return false;
  }
}

// The name in the first candidate folder that has it (or, by mode, may have it).
bool SpecifyInCandidates(CFileSpec& spec, const std::vector<Candidate>& candidates, const std::string& relative,
                         ConstStr255Param plain, int mode) {
  for (const Candidate& candidate : candidates) {
    CFileSpec& folder = *candidate.folder;
    if (!folder.IsEmpty() && !IsFolderOnDisk(std::string(folder.path))) folder.valid = 0;
    if (!folder.valid) {
      if (candidate.hasFallback) continue;
      if (mode == kMagicMustExistInFolder) return spec.valid = 0, false;
    }
    if (!folder.IsEmpty()) {
      if (!spec.SetPath(Joined(folder.path, relative).c_str())) return spec.valid = 0, false;
      spec.valid = folder.valid;
      if (mode == kMagicMayBeNew && folder.valid) return true;
      if (spec.Exists(kAnyFileKind)) return true;
      std::string found;
      if (mode == kMagicAnyKnownExtension && FindFileWithKnownExtension(folder.path, plain, found)) {
        spec.SetPath(found.c_str());
        return spec.valid = 1, true;
      }
    }
    if (!candidate.hasFallback) return spec.valid = 0, false;
  }
  return spec.valid = 0, false;
}

}  // namespace

bool CFileSpec::SpecifyInMagicFolderC(int kind, const char* name, int mode) {
  Str255 text;
  CToPStr(name ? name : "", text);
  return SpecifyInMagicFolder(kind, text, mode);
}

bool CFileSpec::SpecifyInMagicFolder(int kind, ConstStr255Param name, int mode) {
  std::string relative = RelativeName(name);
  if (!relative.empty() && !IsConfinedRelativeName(relative)) {
    LogMessage("[ERROR] name refused in a special folder: %s", relative.c_str());
    valid = 0;
    return false;
  }
  Str255 plain;
  CToPStr(relative.c_str(), plain);
  bool placed = false;
  if (SpecifyInSystemFolder(*this, kind, relative, plain, placed)) return placed;
  std::vector<Candidate> candidates;
  CFileSpec local[2];  // derived folders (Plain/Invoices, Sqlite)
  if (!PlugInCandidates(kind, local, candidates)) return valid = 0, false;
  return SpecifyInCandidates(*this, candidates, relative, plain, mode);
}
