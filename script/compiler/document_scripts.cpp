/*
 * Moves scripts and window definitions between a document's resource file and the script hosts
 * that run them. Both kinds are numbered from 0 without gaps: loading walks the numbers up to the
 * first missing one, and storing makes the same walk to find the number to write. Loading sets up
 * the name tables and the global properties before the first script, since a script's Load handler
 * can already run while it is loaded. Closing goes the other way: properties are written, then the
 * head host is emptied, then the hosts of two further domains are removed.
 */
#include "script/compiler/document_scripts.h"

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/app_flags.h"
#include "foundation/log.h"
#include "foundation/memory.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/startup_code.h"
#include "script/compiler/compiler.h"
#include "script/compiler/native_helper_script.h"
#include "script/compiler/native_script.h"
#include "script/compiler/script_name_tables.h"
#include "script/compiler/script_properties.h"
#include "script/compiler/stored_script.h"
#include "storage/working_copy.h"
#include "storage/x_data_file.h"

namespace {

constexpr FourCharCode kScriptResourceType = MakeFourCharCode("scpt");
constexpr FourCharCode kFormResourceType = MakeFourCharCode("form");
constexpr std::int32_t kMaxDomainRounds = 100;

HeadlessDocumentScripts sHeadlessScripts = HeadlessDocumentScripts::kNone;
const ProcessStateReset kResetHeadlessScripts([] { sHeadlessScripts = HeadlessDocumentScripts::kNone; });

// Decides only whether the global properties are read; the loading of scripts below does not ask
// it.
bool ScriptsWanted() { return !HeadlessFlag || sHeadlessScripts != HeadlessDocumentScripts::kNone; }

// The comparison ignores case, so a loaded "Main" also takes the name "main".
bool NameTaken(const std::vector<std::string>& loaded, const std::string& name) {
  Str255 a, b;
  StringToPStr(name, a);
  for (const std::string& known : loaded) {
    StringToPStr(known, b);
    if (PStrCompare(a, b) == 0) return true;
  }
  return false;
}

// Takes back the flag that loading sets on the head host's scripts; a script may have no compiler.
void ClearDebuggable(NativeHelperScript& host) {
  for (CNativeScript* script : host.mScripts)
    if (script->mCompiler) script->mCompiler->mDebuggable = false;
}

// The order matters: Unload handlers need their scripts still in place, so disposal comes last.
void UnloadAndDispose(NativeHelperScript& host) {
  ClearDebuggable(host);
  host.UnloadScripts();
  host.DisposeScripts();
}

// The window definitions of the file into the head host.
void LoadDocumentForms(CXDataFile& file, NativeHelperScript& head, const char* pattern) {
  // The counter is wider than a resource id: a 16-bit one could never exceed INT16_MAX, and the
  // loop's test would always hold.
  for (std::int32_t id = 0; id <= INT16_MAX; ++id) {
    Handle data = file.GetResourceData(kFormResourceType, std::int16_t(id));
    if (!data) break;
    StoredScript stored;
    if (ReadStoredScript(reinterpret_cast<const unsigned char*>(*data), std::size_t(GetHandleSize(data)), stored) !=
        StoredScriptResult::kRead) {
      LogMessage("[ERROR] window definition %s: its length runs past the end of its data", stored.name.c_str());
      continue;
    }
    Str255 name;
    StringToPStr(stored.name, name);
    // PStrMatchC gives 0 for a match; a null pattern lets every name through.
    if (pattern && PStrMatchC(name, pattern) != 0) continue;
    Handle definition = nullptr;
    // The bytes are copied into a handle of their own, because stored is gone at the end of this
    // pass.
    PtrToHand(stored.text.data(), &definition, std::int32_t(stored.text.size()));
    head.AddScript(name, definition, false);
  }
}

bool StoreNamedResource(FourCharCode type, const StoredScript& script) {
  if (!CurrentDocumentFile || !CurrentDocumentFile->IsOpenWithResources()) return false;
  Str255 wanted;
  StringToPStr(script.name, wanted);
  // Ends as the number of the resource with the wanted name, or else as the first free one. With
  // A, B and C at 0, 1 and 2, storing "b" writes 1 and storing "D" writes 3, which keeps the
  // numbers free of gaps for the loaders.
  std::int16_t id = 0;
  for (; id < INT16_MAX; ++id) {
    Handle data = CurrentDocumentFile->GetResourceData(type, id);
    if (!data) break;
    StoredScript stored;
    // The result is not looked at: a script whose length runs past its data still gives its name,
    // so it can be replaced by storing under that name.
    ReadStoredScript(reinterpret_cast<const unsigned char*>(*data), std::size_t(GetHandleSize(data)), stored);
    Str255 name;
    StringToPStr(stored.name, name);
    if (PStrCompare(name, wanted) == 0) break;
  }
  const std::string bytes = WriteStoredScript(script);
  Handle data = nullptr;
  if (PtrToHand(bytes.data(), &data, std::int32_t(bytes.size())) != noErr) return false;
  return CurrentDocumentFile->AddResource(type, id, data) == noErr;
}

}  // namespace

bool StoreDocumentScript(const std::string& name, const std::string& text, bool enabled) {
  return StoreNamedResource(kScriptResourceType, StoredScript{name, std::uint16_t(enabled ? 1 : 0), text});
}

bool StoreDocumentForm(const std::string& name, const std::string& definition) {
  return StoreNamedResource(kFormResourceType, StoredScript{name, 1, definition});
}

BV_STARTUP_CODE void SetHeadlessDocumentScripts(HeadlessDocumentScripts which) { sHeadlessScripts = which; }
HeadlessDocumentScripts HeadlessDocumentScriptsChoice() { return sHeadlessScripts; }

void LoadScriptsFromResourceFile(CXDataFile& file, const char* pattern) {
  NativeHelperScript* head = HeadHost();
  if (!head) return;
  // Must come before the properties are read, as they go into one of these tables.
  InitScriptNameTables();
  std::vector<std::string> loaded;
  if (ScriptsWanted()) ReadScriptProperties(kGlobalPropertiesFile, gScriptProperties);
  head->mDomain = kDocumentDomain;
  head->mName = ":Document_Scripts";
  for (std::int32_t id = 0; id <= INT16_MAX; ++id) {
    Handle data = file.GetResourceData(kScriptResourceType, std::int16_t(id));
    if (!data) break;
    StoredScript stored;
    // The result is judged only after the pattern test, so a broken script that the pattern leaves
    // out is not logged.
    const StoredScriptResult read =
        ReadStoredScript(reinterpret_cast<const unsigned char*>(*data), std::size_t(GetHandleSize(data)), stored);
    Str255 name;
    StringToPStr(stored.name, name);
    if (pattern && PStrMatchC(name, pattern) != 0) continue;
    if (read == StoredScriptResult::kTooLong) {
      LogMessage("[ERROR] script %s is too long to load", stored.name.c_str());
      continue;
    }
    if (read == StoredScriptResult::kPastData) {
      LogMessage("[ERROR] script %s: its length runs past the end of its data", stored.name.c_str());
      continue;
    }
    bool enabled = stored.Enabled();
    std::string scriptName = PStrToString(name);
    // After "Main", a script "main" is loaded as "main_2" and disabled, so it can be found by that
    // name but its Load handler does not run.
    if (NameTaken(loaded, scriptName)) {
      LogMessage("[ERROR] duplicate script name in scripts blob: %s", scriptName.c_str());
      scriptName += "_2";
      enabled = false;
    }
    StringToPStr(scriptName, name);
    head->LoadScript(name, std::move(stored.text), enabled, false, 0, false, false);
    // The name as loaded is remembered, with its suffix if it was given one.
    loaded.push_back(scriptName);
  }
  for (CNativeScript* script : head->mScripts)
    if (script->mCompiler && !script->mExternal) script->mCompiler->mDebuggable = true;
  LoadDocumentForms(file, *head, pattern);
}

void LoadDocumentScripts(const char* pattern) {
  if (!CurrentDocumentFile) return;
  LoadScriptsFromResourceFile(*CurrentDocumentFile, pattern);
}

// A windowed run writes the properties before any script is unloaded, so the file holds their
// values from before the Unload handlers run. A run without windows and without a choice leaves
// the hosts untouched; one with a choice skips the writing but still unloads.
void SaveGlobalScriptProperties() {
  if (!HeadlessFlag) {
    if (gScriptProperties) WriteScriptProperties(kGlobalPropertiesFile, gScriptProperties);
  } else if (sHeadlessScripts == HeadlessDocumentScripts::kNone) {
    return;
  }
  if (NativeHelperScript* head = HeadHost()) UnloadAndDispose(*head);
  UnloadScriptDomain(kProgrammedLoadDocDomain);
  UnloadScriptDomain(kAutoloadDomain);
}

void UnloadScriptDomain(std::int32_t domain) {
  // Each round removes one host and searches again from the head, so no pointer into the list is
  // kept while Unload handlers run or a host is deleted. Three hosts take four rounds, the last
  // finding none.
  for (std::int32_t round = 0; round < kMaxDomainRounds; ++round) {
    NativeHelperScript* host = HeadHost();
    // The head host is never unloaded this way.
    if (host) host = host->mNext;
    while (host && host->mDomain != domain) host = host->mNext;
    if (!host) return;
    UnloadAndDispose(*host);
    // Unlinked before it is deleted, so the list never points to a freed host.
    UnlinkHost(host);
    delete host;
  }
  // Reached only when no round came up empty within the limit, which keeps a list that never runs
  // out from looping for ever.
  DumpScripts(false);
  LogMessage("[ERROR] bad script collection structure");
}
