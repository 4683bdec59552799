/*
 * Loads scripts and window definitions from a blob or package file, a package folder or a single
 * script file into a host, and manages the preload hosts of the Autoload folder.
 * LoadExternalScriptOrPackage picks the route by file type; both package routes verify signatures,
 * unload an earlier copy, then pass a list of LoadItem to LoadItems. Preload and autoload packages
 * each get their own host in the chain, which is deleted again when loading is refused. The load
 * counter and the remembered wiki file are shared state, cleared by the process state reset.
 */
#include "scriptide/packages/script_loader.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "documents/privileges.h"
#include "foundation/dialog_utils.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "foundation/str_case.h"
#include "script/compiler/native_helper_script.h"
#include "script/compiler/native_script.h"
#include "scriptide/packages/package_file.h"
#include "scriptide/packages/package_manifest.h"
#include "scriptide/windows/resource_list_bytes.h"
#include "scriptide/windows/window_definition.h"
#include "storage/file_types.h"
#include "storage/folder_walk.h"
#include "storage/plugin_folders.h"

namespace fs = std::filesystem;

namespace {

constexpr FourCharCode kScriptFileType = MakeFourCharCode("BVsl");
constexpr FourCharCode kFolderPackageType = MakeFourCharCode("Spak");
constexpr char kPreloadPrefix[] = "Preload_";

// Goes up after each load that was not refused. LoadItems passes the value on with external
// scripts, so the scripts of one package share one number.
std::int32_t sLoadCounter = 0;
std::string sWikiFile;
const ProcessStateReset kResetLoader([] {
  sLoadCounter = 0;
  sWikiFile.clear();
});

std::string ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives the same empty string as an empty file; callers cannot tell
  // them apart.
  if (!in) return {};
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

FourCharCode TypeOfPath(const fs::path& path) {
  const std::string extension = path.extension().string();
  // extension() includes the dot, so "Tools.bvpkg" is looked up as "bvpkg"; a path without an
  // extension gets type 0.
  return extension.empty() ? 0 : FileTypeFromExtension(extension.substr(1));
}

void Pascal(const std::string& name, Str255 out) { StringToPStr(name, out, kMaxScriptName); }

// A name is taken when an item of that name lies in host or a host after it.
bool NameTaken(NativeHelperScript* host, const std::string& name) {
  Str255 pascal;
  Pascal(name, pascal);
  return FindScriptInChain(host, pascal) != nullptr;
}

bool IsPrivateName(const std::string& name) { return StrCaseContains(name, "_pvt"); }

// One item of a package, verified and ready to load.
struct LoadItem {
  bool window = false;
  std::string name;
  std::string text;        // scripts
  std::string definition;  // windows: FORM bytes
  bool active = true;
  std::uint16_t flags = 1;
};

// Loads verified items into host: windows first, then scripts, as a package orders them.
void LoadItems(NativeHelperScript* host, const std::vector<LoadItem>& items, bool intoEditor, bool preload,
               bool trustedOrigin) {
  Str255 name;
  for (const LoadItem& item : items) {
    Pascal(item.name, name);
    CNativeScript* loaded = nullptr;
    if (item.window) {
      // The editor route adds the window without a name check. The external route first looks for
      // the name from host onward in the chain and passes over the item when it is taken.
      if (intoEditor) {
        loaded = host->AddScript(name, HandleFromBytes(item.definition), true);
      } else if (NameTaken(host, item.name)) {
        SysBeep();
        LogMessage("[ERROR] Did not load external form %s due to name collision with existing script",
                   item.name.c_str());
      } else {
        loaded = host->ReplaceScript(name, HandleFromBytes(item.definition));
      }
    } else if (intoEditor) {
      // Private scripts of the maker are not handed out for editing.
      if (IsPrivateName(item.name)) continue;
      loaded = host->LoadScript(name, item.text, false, true, 0, false, false);
      // Kept, not compiled: the active flag travels on to the writers.
      if (loaded == nullptr) loaded = host->FindScript(name);
      if (loaded) loaded->mEnable = item.active;
    } else if (NameTaken(host, item.name)) {
      SysBeep();
      LogMessage("[ERROR] Did not load external script %s due to name collision with existing script",
                 item.name.c_str());
    } else {
      loaded = host->LoadExternalScript(name, item.text, sLoadCounter, item.active,
                                        trustedOrigin ? kLoadTrustedOrigin : 0);
    }
    // A name collision leaves loaded null, and the loop goes on with the next item.
    if (loaded) loaded->mPreload = preload;
  }
}

bool LoadPackageFile(NativeHelperScript* host, const fs::path& path, FourCharCode type, bool intoEditor,
                     bool preload, const TrustedSigners* trusted, std::string* signer) {
  PackageFile file;
  const OSErr error = ReadPackageFile(ReadWholeFile(path), type, file);
  if (error != noErr) LogMessage("[ERROR] %s is not a script package (%d)", path.string().c_str(), int(error));
  // Set before verification, so a caller also learns the identity claimed by a file that is then
  // refused.
  if (signer) *signer = ParseSignatureText(file.signatureText).identity;
  DataFileSignature signature{type == kPackageFileType, file.version, file.signatureText, file.contentSignature,
                              file.itemsDigest};
  if (!VerifyDataFileSignature(signature, trusted)) {
    LogMessage("[ERROR] Script package %s not loaded: failed signature verification", path.string().c_str());
    return false;
  }
  // Unloading waits until the signature has passed, so a refused file leaves the loaded copy
  // alone. It comes before LoadItems, whose name check could otherwise meet the old copy's items.
  UnloadPackageByPath(host, path.string());
  std::vector<LoadItem> items;
  for (PackageForm& form : file.contents.forms)
    items.push_back(LoadItem{true, form.name, {}, std::move(form.definition), true, 1});
  for (PackageScript& script : file.contents.scripts)
    items.push_back(LoadItem{false, script.name, std::move(script.text), {}, script.Active(), script.flags});
  LoadItems(host, items, intoEditor, preload, trusted != nullptr);
  return true;
}

bool LoadPackageFolder(NativeHelperScript* host, fs::path folder, bool intoEditor, bool preload,
                       const TrustedSigners* trusted, std::string* signer) {
  // A path to a file inside the package, chosen by its type, stands for the folder that holds it.
  if (!fs::is_directory(folder)) folder = folder.parent_path();
  const std::string manifest = ReadWholeFile(folder / kManifestName);
  const ManifestParts parts = SplitManifest(manifest);
  // The manifest signature covers every byte after the first line and is checked only when trusted
  // is given. The item signatures below go through VerifyTextSignature in either case.
  if (trusted && !VerifyTextSignature(parts.signedRest, parts.signatureText, trusted)) {
    LogMessage("[ERROR] Script package %s not loaded: failed signature verification", folder.string().c_str());
    return false;
  }
  if (signer) *signer = ParseSignatureText(parts.signatureText).identity;
  // Every file is checked before any item is loaded.
  std::vector<LoadItem> items;
  for (const ManifestLine& line : ReadManifestLines(manifest)) {
    const char* what = line.window ? "Form" : "Script";
    // This must precede the read: joined to folder, a name with ".." parts leads upward, and an
    // absolute name replaces folder altogether.
    if (!line.safeName) {
      LogMessage("[ERROR] %s %s not loaded: the name leaves the package folder", what, line.fileName.c_str());
      continue;
    }
    const std::string text = ReadWholeFile(folder / line.fileName);
    // A failing item is left out alone; the rest of the package still loads.
    if (!VerifyTextSignature(text, line.tail, trusted)) {
      LogMessage("[ERROR] %s %s not loaded: failed signature verification", what, line.itemName.c_str());
      continue;
    }
    LoadItem item;
    item.window = line.window;
    item.name = line.itemName;
    item.active = line.active;
    item.flags = line.active ? 1 : 0;
    if (line.window) {
      item.definition = WindowDefinitionFromText(text);
    } else {
      item.text = text;
    }
    items.push_back(std::move(item));
  }
  UnloadPackageByPath(host, folder.string());
  LoadItems(host, items, intoEditor, preload, trusted != nullptr);
  return true;
}

// A single script file: named after the file, unsigned, compiled as for a user without
// the Scripting privilege when the user lacks it.
void LoadScriptFile(NativeHelperScript* host, const fs::path& path, bool intoEditor, bool preload) {
  const std::string text = ReadWholeFile(path);
  if (text.empty()) return;
  std::string name = path.filename().string();
  // The name ends at the first dot, then loses the prefix, then has each byte outside A-Z and a-z
  // replaced: "Preload_My Tool2.v1.rororudu" becomes "My_Tool_". A two-byte UTF-8 letter gives two
  // underscores.
  name = name.substr(0, name.find('.'));
  if (name.size() >= 8 && StrCaseEqual(name.substr(0, 8), kPreloadPrefix)) name.erase(0, 8);
  for (char& c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) c = '_';
  const std::int32_t options = CheckPrivilege(kScriptingPrivilege, false) ? 0 : 2;
  Str255 pascal;
  Pascal(name, pascal);
  // The fourth argument is the active flag, so a script opened for editing arrives inactive.
  CNativeScript* script = host->LoadExternalScript(pascal, text, 0, !intoEditor, options);
  if (script) script->mPreload = preload;
}

bool IsPackageFileType(FourCharCode type) { return type == kBlobFileType || type == kPackageFileType; }

bool IsPreloadName(const std::string& name) {
  return name.size() >= 8 && StrCaseEqual(name.substr(0, 8), kPreloadPrefix);
}

// A new host of domain for path, appended to the chain.
NativeHelperScript* NewHost(std::int32_t domain, const std::string& path) {
  auto* host = new NativeHelperScript;
  host->mDomain = domain;
  host->mName = path;
  AppendHost(host);
  return host;
}

void DisposeHost(NativeHelperScript* host) {
  // The host leaves the chain before it is deleted, so the chain holds no pointer to freed memory.
  UnlinkHost(host);
  delete host;
}

// The "Autoload" folder of the standard Scripts folder; empty when it does not exist.
CFileSpec AutoloadFolder() {
  CFileSpec folder;
  const CFileSpec& scripts = PlugInFolderSpec(PlugInFolder::StandardScripts);
  if (scripts.IsEmpty() || !folder.MakeChild(scripts, "Autoload") || !folder.Exists(kFolderKind)) return CFileSpec();
  return folder;
}

}  // namespace

std::int32_t LoadCounter() { return sLoadCounter; }
const std::string& RememberedWikiFile() { return sWikiFile; }

bool LoadExternalScriptOrPackage(NativeHelperScript* host, const std::string& path, bool intoEditor, bool preload,
                                 const TrustedSigners* trusted, std::string* signer) {
  if (signer) signer->clear();
  const fs::path file(path);
  const FourCharCode type = fs::is_directory(file) ? kFolderPackageType : TypeOfPath(file);
  // Only a failed signature check turns this false. For a file type that none of the branches
  // handles, nothing is loaded, yet the call returns true and the counter goes up.
  bool loaded = true;
  if (IsPackageFileType(type)) {
    loaded = LoadPackageFile(host, file, type, intoEditor, preload, trusted, signer);
  } else if (type == kFolderPackageType) {
    loaded = LoadPackageFolder(host, file, intoEditor, preload, trusted, signer);
  } else if (type == kScriptFileType) {
    LoadScriptFile(host, file, intoEditor, preload);
  }
  if (loaded) ++sLoadCounter;
  return loaded;
}

namespace {

// Unloads the host's loaded scripts, then disposes them and the host.
void UnloadAndDisposeHost(NativeHelperScript* host) {
  // The loop runs over a copy of the list, so it holds up even if Unload changes mScripts.
  for (CNativeScript* script : std::vector<CNativeScript*>(host->mScripts))
    if (script->mLoaded) script->Unload();
  host->DisposeScripts();
  DisposeHost(host);
}

}  // namespace

void UnloadPackageByPath(NativeHelperScript* host, const std::string& path) {
  NativeHelperScript* other = FindHostByPath(path, host);
  // The head host is never disposed here, even when its path matches.
  if (!other || other == HeadHost()) return;
  LogMessage("Unloading package %s", other->mName.c_str());
  UnloadAndDisposeHost(other);
}

// The host is made first because the loader needs one to fill; a refused package must not leave an
// empty host in the chain. The result is false whether or not the package loaded.
bool LoadPreloadItem(const std::string& path) {
  const fs::path file(path);
  if (fs::is_directory(file) || !IsPreloadName(file.filename().string()) || !IsPackageFileType(TypeOfPath(file)))
    return false;
  NativeHelperScript* host = NewHost(kPreloadDomain, path);
  const TrustedSigners trusted = TrustedSignerList();
  if (!LoadExternalScriptOrPackage(host, path, false, true, &trusted, nullptr)) DisposeHost(host);
  return false;
}

bool LoadAutoloadItem(const std::string& path) {
  const fs::path file(path);
  if (fs::is_directory(file) || IsPreloadName(file.filename().string()) || !IsPackageFileType(TypeOfPath(file)))
    return false;
  // A package named Wiki is only remembered by its path, for RememberedWikiFile, and gets no host.
  // A later one replaces the earlier path.
  if (StrCaseEqual(file.stem().string(), "Wiki")) {
    sWikiFile = path;
    return false;
  }
  NativeHelperScript* host = NewHost(kAutoloadDomain, path);
  const TrustedSigners trusted = TrustedSignerList();
  if (!LoadExternalScriptOrPackage(host, path, false, false, &trusted, nullptr)) DisposeHost(host);
  return false;
}

void LoadAutoloadScripts() {
  const CFileSpec folder = AutoloadFolder();
  if (folder.IsEmpty()) return;
  // Folders are passed over before LoadPreloadItem is called, and of the files it takes only
  // packages with the preload prefix.
  ForEachFileInFolderLocked(nullptr, &folder, 0, 0, [](void*, CFileSpec* entry, int, bool isFolder) {
    return !isFolder && LoadPreloadItem(entry->GetPathString());
  });
}

void UnloadAutoloadScripts() {
  NativeHelperScript* host = HeadHost();
  while (host) {
    // Read before the disposal, since host is deleted by then and its mNext is gone.
    NativeHelperScript* const next = host->mNext;
    if (host->mDomain == kPreloadDomain) UnloadAndDisposeHost(host);
    host = next;
  }
}
