/*
 * Keeps a linked list of native hosts, each owning an ordered list of scripts, and routes events
 * to the handlers those scripts define. A key is tried whole and then in ever shorter prefixes
 * against each loaded code script. Broadcasts visit the hosts after the called one and end with
 * it, while single-handler calls begin at the called host with its newest script. Scripts enter
 * through the load and add methods; removal unloads them, takes them off the list and then
 * disposes them. Handlers may change the lists while they run, so broadcasts and unloading walk
 * copies and check membership again.
 */
#include "script/compiler/native_helper_script.h"

#include <algorithm>
#include <cstring>

#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "records/selection.h"
#include "script/compiler/compiler.h"
#include "script/compiler/event_names.h"
#include "script/compiler/native_script.h"
#include "script/compiler/script_name_tables.h"
#include "script/compiler/script_runtime.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/name_table_dump.h"
#include "script/operand_node.h"
#include "script/parser.h"

bool gHandlerLogging = false;

namespace {

const ProcessStateReset kResetHandlerLogging([] { gHandlerLogging = false; });

// The key, then the key cut before its last ':', and so on down to the part before the
// first ':'.
std::vector<std::string> KeyPrefixes(ConstStr255Param key) {
  std::string text = PStrToString(key);
  std::vector<std::string> prefixes{text};
  // Cutting at the colon removes it too, so the next search finds the one before: "a:b:c" gives
  // "a:b:c", "a:b" and "a". A key without a colon gives just itself.
  for (std::size_t colon = text.rfind(':'); colon != std::string::npos; colon = text.rfind(':')) {
    text.resize(colon);
    prefixes.push_back(text);
  }
  return prefixes;
}

CHandler* FindHandler(CNativeScript* script, const std::string& name, CIdentifier** found = nullptr) {
  Str255 pname;
  StringToPStr(name, pname, kMaxIdentifierName);
  CIdentifier* identifier = CNameTable::Lookup(script->mTable, pname, kWholeChain);
  // Reports the identifier even when HandlerOf yields no handler for it. HasHandler tests this
  // one, while the invoking methods test the returned handler.
  if (found) *found = identifier;
  return HandlerOf(identifier);
}

// Runs handler of script with fresh copies of the arguments; result (empty) gets the
// handler's result, the number 1 when it returns nothing.
void RunHandler(CNativeScript* script, CHandler* handler, const std::string& name,
                const std::vector<ScriptValue>& arguments, ScriptValue& result) {
  if (gHandlerLogging && !script->mExternal)
    LogMessage("Invoking %s for %s", name.c_str(), PStrToString(script->mName).c_str());
  // Sized once before the loop, because the parameter array keeps pointers to the elements and a
  // growing vector would move them.
  std::vector<ScriptValue> copies(arguments.size());
  ParameterArray parameters;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    arguments[i].CopyTo(copies[i]);
    parameters.values.push_back(&copies[i]);
  }
  // The 1 survives only for a handler without mCompiler, which therefore cannot veto. Otherwise it
  // is cleared again so that the call starts with an empty result.
  result.SetNumber(1);
  if (handler->mCompiler) {
    result.Clear();
    CallScriptHandler(handler, script->mTable, &parameters, &result);
  }
  for (ScriptValue& copy : copies) copy.Clear();
}

// Only a value of number kind counts: a text "0" or an empty result is no veto.
bool IsNumberZero(const ScriptValue& value) { return value.kind == kValueNumber && value.payload.number == 0; }

// This host and the hosts after it, in list order.
std::vector<NativeHelperScript*> HostsFrom(NativeHelperScript* host) {
  std::vector<NativeHelperScript*> hosts;
  for (; host; host = host->mNext) hosts.push_back(host);
  return hosts;
}

void PrepareLookup(ConstStr255Param key) {
  if (gHandlerLogging) LogMessage("Trying %s", PStrToString(key).c_str());
}

}  // namespace

// ---- The host list ----

NativeHelperScript* HeadHost() {
  // The list starts at gHelperScript, and the cast holds only after IsNative; with any other
  // helper the list is empty.
  return gHelperScript && gHelperScript->IsNative() ? static_cast<NativeHelperScript*>(gHelperScript) : nullptr;
}

void AppendHost(NativeHelperScript* host) {
  NativeHelperScript* last = HeadHost();
  // Appending the head again would close the list into a ring, and every walk over it would then
  // run forever.
  if (!last || last == host) return;
  while (last->mNext) last = last->mNext;
  last->mNext = host;
  host->mNext = nullptr;
}

void UnlinkHost(NativeHelperScript* host) {
  // Compares only the followers of each host, so the head, which is reached through gHelperScript
  // and not through an mNext, stays where it is.
  for (NativeHelperScript* at = HeadHost(); at; at = at->mNext) {
    if (at->mNext != host) continue;
    at->mNext = host->mNext;
    host->mNext = nullptr;
    return;
  }
}

// The earliest host with an entry of that name wins, whether or not the entry is loaded;
// FindLoadedScriptInChain is the variant that asks for mLoaded.
CNativeScript* FindScriptInChain(NativeHelperScript* host, ConstStr255Param name) {
  for (; host; host = host->mNext)
    if (CNativeScript* script = host->FindScript(name)) return script;
  return nullptr;
}

namespace {

std::string DefinitionBytes(const CNativeScript& entry) {
  // The length comes from the handle, so zero bytes inside the definition are kept.
  return {*entry.mDefinition, static_cast<std::size_t>(GetHandleSize(entry.mDefinition))};
}

}  // namespace

bool NativeHelperScript::WindowDefinition(const std::string& name, std::string& bytes) {
  Str255 key;
  StringToPStr(CutUTF8(name, kMaxScriptName), key);
  const CNativeScript* entry = FindScriptInChain(this, key);
  // Only the first entry of that name counts. If it is no form or has no definition, the answer is
  // false without a look at later hosts, and bytes stays unchanged.
  if (!entry || !entry->mForm || !entry->mDefinition) return false;
  bytes = DefinitionBytes(*entry);
  return true;
}

std::vector<std::string> NativeHelperScript::OverlayDefinitions(const std::string& name) {
  std::vector<std::string> found;
  Str255 key;
  StringToPStr(CutUTF8(name, kMaxScriptName), key);
  // Unlike WindowDefinition this goes on through the whole chain, giving at most one definition
  // for each host, in list order, and passing over deactivated entries.
  for (NativeHelperScript* host = this; host; host = host->mNext) {
    const CNativeScript* entry = host->FindScript(key);
    if (!entry || !entry->mForm || !entry->mDefinition || entry->mDeactivated) continue;
    found.push_back(DefinitionBytes(*entry));
  }
  return found;
}

// Tests every entry and not just the first of that name, so an unloaded entry cannot hide a loaded
// one behind it.
CNativeScript* FindLoadedScriptInChain(NativeHelperScript* host, ConstStr255Param name) {
  for (; host; host = host->mNext)
    for (CNativeScript* script : host->mScripts)
      if (script->mLoaded && PStrCompare(script->mName, name) == 0) return script;
  return nullptr;
}

NativeHelperScript* FindHostByPath(const std::string& path, const NativeHelperScript* excepted) {
  for (NativeHelperScript* host = HeadHost(); host; host = host->mNext)
    if (host != excepted && host->mName == path) return host;
  // An exact match anywhere in the list beats this looser one, which compares just the last three
  // components: "/a/x/y/z" finds a host named "/b/x/y/z". A path with fewer than three components
  // can match only exactly.
  const std::vector<std::string> wanted = SplitPathComponents(path);
  if (wanted.size() < 3) return nullptr;
  for (NativeHelperScript* host = HeadHost(); host; host = host->mNext) {
    if (host == excepted) continue;
    const std::vector<std::string> parts = SplitPathComponents(host->mName);
    if (parts.size() >= 3 && std::equal(wanted.end() - 3, wanted.end(), parts.end() - 3)) return host;
  }
  return nullptr;
}

std::vector<std::string> SplitPathComponents(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("/\\", start);
    if (end == std::string::npos) end = text.size();
    // Empty pieces are dropped, so leading, doubled and trailing separators do not matter:
    // "/a//b/" gives "a" and "b".
    if (end > start) parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::vector<CIdentifier*> CollectScriptIdentifiers(NativeHelperScript* host, ConstStr255Param name) {
  std::vector<CIdentifier*> found;
  for (; host; host = host->mNext)
    for (CNativeScript* script : host->mScripts) {
      if (!script->mLoaded || !script->IsCode()) continue;
      if (CIdentifier* identifier = CNameTable::Lookup(script->mTable, name, 1)) found.push_back(identifier);
    }
  return found;
}

// ---- Entries ----

NativeHelperScript::~NativeHelperScript() { DisposeScripts(); }

void NativeHelperScript::UnloadScripts() {
  // An Unload handler may change the list: walk a copy, skipping entries gone meanwhile.
  const std::vector<CNativeScript*> scripts = mScripts;
  // Holds compares pointers without reading the script, so it has to come before mLoaded: an entry
  // removed meanwhile may already be disposed.
  for (CNativeScript* script : scripts)
    if (Holds(script) && script->mLoaded) script->Unload();
  if (mChained) mChained->UnloadScripts();
}

// Goes from the newest to the oldest and takes each entry off the list before disposing it, so the
// list never holds a disposed script. The loop itself does not call Unload; UnloadScripts does
// that.
void NativeHelperScript::DisposeScripts() {
  while (!mScripts.empty()) {
    CNativeScript* script = mScripts.back();
    mScripts.pop_back();
    script->Dispose();
  }
}

CNativeScript* NativeHelperScript::FindScript(ConstStr255Param name) const {
  for (CNativeScript* script : mScripts)
    if (PStrCompare(script->mName, name) == 0) return script;
  return nullptr;
}

bool NativeHelperScript::Holds(const CNativeScript* script) const {
  return std::find(mScripts.begin(), mScripts.end(), script) != mScripts.end();
}

void NativeHelperScript::RemoveEntry(CNativeScript* script) {
  if (script->mLoaded) script->Unload();
  // Searched only after Unload, since a handler that changes the list would invalidate an iterator
  // taken earlier.
  auto at = std::find(mScripts.begin(), mScripts.end(), script);
  if (at == mScripts.end()) return;  // its Unload handler removed it already
  mScripts.erase(at);
  script->Dispose();
}

bool NativeHelperScript::UnloadScriptByName(ConstStr255Param name) {
  CNativeScript* script = FindScript(name);
  if (!script) return false;
  RemoveEntry(script);
  return true;
}

// A null result does not mean that nothing was added: an entry that is disabled or failed to
// compile stays in the list, but is not loaded.
CNativeScript* NativeHelperScript::LoadScript(ConstStr255Param name, std::string source, bool enable, bool debuggable,
                                              std::int32_t options, bool modified, bool keepExisting,
                                              std::vector<std::string>* arguments) {
  // With keepExisting two entries may share a name, and FindScript then returns the older one.
  if (!keepExisting) UnloadScriptByName(name);
  const bool compiles = enable && !mNoCompile;
  if (compiles) LogMessage("Loading script: %s", PStrToString(name).c_str());
  auto* script = new CNativeScript(this, name, std::move(source), arguments != nullptr);
  script->mEnable = enable;
  if (compiles && !script->Compile()) script->mEnable = false;
  script->mDebuggable = debuggable;
  script->mCompiler->mDebuggable = debuggable;
  // The options are bits: 3 sets both restrictions, 2 only the one on the document. They are set
  // before Load is called.
  if (options & 1) script->mCompiler->mNoFileAccess = true;
  if (options & 2) script->mCompiler->mNoDocumentAccess = true;
  // The entry joins the list before Load, so a lookup by name made during loading can find it.
  mScripts.push_back(script);
  script->mModified = modified;
  if (!script->mEnable || !script->mCompiled) return nullptr;
  if (arguments) {
    CIdentifier* args = CNameTable::Lookup(script->mTable, PStrConstant("__args"), kWholeChain);
    auto* array = args ? args->AsVariable() : nullptr;
    // Moves the arguments into elements 0, 1 and so on, emptying the caller's vector: "x" and "y"
    // become elements 0 and 1. If __args is no variable, the vector is left as it was.
    for (std::int32_t key = 0; array && !arguments->empty(); ++key) {
      array->ElementForNumber(key)->SetText(arguments->front());
      arguments->erase(arguments->begin());
    }
  }
  script->Load();
  return script;
}

// Unlike LoadScript this returns the entry even when it is disabled or did not compile, so callers
// must look at its flags to learn whether it was loaded.
CNativeScript* NativeHelperScript::LoadExternalScript(ConstStr255Param name, std::string source, std::int32_t stamp,
                                                      bool enable, std::int32_t options) {
  UnloadScriptByName(name);
  auto* script = new CNativeScript(this, name, std::move(source), false);
  script->mEnable = enable;
  script->mTrustedOrigin = (options & kLoadTrustedOrigin) != 0;
  if (enable && !mNoCompile && !script->Compile()) script->mEnable = false;
  script->mCompiler->mDebuggable = false;
  script->mCompiler->mNoFileAccess = (options & 1) != 0;
  if (options & 2) script->mCompiler->mNoDocumentAccess = true;
  mScripts.push_back(script);
  script->mModified = false;
  script->mStamp = stamp;
  if (script->mEnable && script->mCompiled) script->Load();
  script->mExternal = true;
  return script;
}

CNativeScript* NativeHelperScript::ReplaceScript(ConstStr255Param name, Handle definition) {
  CNativeScript* script = AddScript(name, definition, false);
  script->mExternal = true;
  return script;
}

// Replaces an entry of the same name but calls neither Compile nor Load, so dispatch passes over
// the new one until it is loaded.
CNativeScript* NativeHelperScript::AddScript(ConstStr255Param name, Handle definition, bool modified) {
  UnloadScriptByName(name);
  auto* script = new CNativeScript(this, name, definition);
  script->mModified = modified;
  mScripts.push_back(script);
  return script;
}

// ---- Dispatch ----

bool NativeHelperScript::NativeInvokeForCollection(std::int16_t event, ConstStr255Param key,
                                                   const std::vector<ScriptValue>& arguments) {
  if (std::int32_t(arguments.size()) > kMaxEventArguments) BV_FAIL("too many params");
  PrepareLookup(key);
  const std::vector<std::string> prefixes = KeyPrefixes(key);
  // The hosts after this one in list order, this one last.
  std::vector<NativeHelperScript*> hosts = HostsFrom(mNext);
  // With hosts A, B and C in the list, a call on A runs B, C and then A.
  hosts.push_back(this);
  for (NativeHelperScript* host : hosts) {
    // Works on a copy, so scripts that a handler loads into this host are not called for the
    // current event.
    const std::vector<CNativeScript*> scripts = host->mScripts;
    for (CNativeScript* script : scripts) {
      // The loop does not stop at the first match: for the key "a:b" a script that has both
      // handlers runs "a:b" and then "a".
      for (const std::string& prefix : prefixes) {
        // A handler may unload or remove its own script: stop with it.
        if (!host->Holds(script) || !script->mLoaded || !script->IsCode()) break;
        CHandler* handler = FindHandler(script, prefix);
        if (!handler) continue;
        ScriptValue result;
        RunHandler(script, handler, prefix, arguments, result);
        // Read before the result is cleared. A 0 matters only for veto events; for others the
        // remaining handlers still run.
        const bool veto = IsVetoEvent(event) && IsNumberZero(result);
        result.Clear();
        // The veto ends the whole broadcast: shorter prefixes, later scripts and the remaining
        // hosts are not called.
        if (veto) return false;
      }
    }
  }
  return true;
}

bool NativeHelperScript::HasHandler(const char* handlerKey) {
  Str255 key;
  StringToPStr(handlerKey, key, kMaxHandlerKey);
  const std::vector<std::string> prefixes = KeyPrefixes(key);
  for (NativeHelperScript* host : HostsFrom(this))
    for (CNativeScript* script : host->mScripts) {
      if (!script->mLoaded || !script->IsCode()) continue;
      for (const std::string& prefix : prefixes) {
        CIdentifier* found = nullptr;
        FindHandler(script, prefix, &found);
        if (found) return true;
      }
    }
  return false;
}

// Looks for the exact name given, without the shorter prefixes that HasHandler also accepts.
std::vector<std::string> NativeHelperScript::ScriptsWithHandler(const std::string& handler) {
  std::vector<std::string> names;
  for (NativeHelperScript* host : HostsFrom(this))
    for (CNativeScript* script : host->mScripts)
      if (script->mLoaded && script->IsCode() && FindHandler(script, handler)) names.push_back(PStrToString(script->mName));
  return names;
}

bool NativeHelperScript::InvokeFirstHandler(std::int16_t /*event*/, ConstStr255Param key,
                                            const std::vector<ScriptValue>& arguments) {
  PrepareLookup(key);
  const std::vector<std::string> prefixes = KeyPrefixes(key);
  // Starts with this host, unlike the broadcast, and takes its scripts from the newest back, so a
  // later script overrides an older one. Walking the live list works because the loop is left as
  // soon as a handler has run.
  for (NativeHelperScript* host : HostsFrom(this))
    for (auto at = host->mScripts.rbegin(); at != host->mScripts.rend(); ++at) {
      CNativeScript* script = *at;
      if (!script->mLoaded || !script->IsCode()) continue;
      for (const std::string& prefix : prefixes) {
        CHandler* handler = FindHandler(script, prefix);
        if (!handler) continue;
        ScriptValue result;
        RunHandler(script, handler, prefix, arguments, result);
        const bool verdict = !IsNumberZero(result);
        result.Clear();
        return verdict;
      }
    }
  // With no handler found the answer is consent, the same as for a handler that returns anything
  // but the number 0.
  return true;
}

void NativeHelperScript::InvokeHandler(ConstStr255Param key, const std::vector<ScriptValue>& arguments) {
  const std::string text = PStrToString(key);
  // Splits at the first colon only: "Tools:Run:x" calls "Run:x" in the script "Tools", with no
  // shorter prefixes tried. Without a colon the whole key is the script name and the handler name
  // is empty.
  const std::size_t colon = text.find(':');
  Str255 scriptName, handlerName;
  StringToPStr(text.substr(0, colon), scriptName);
  StringToPStr(colon == std::string::npos ? std::string() : text.substr(colon + 1), handlerName);
  CNativeScript* script = FindLoadedScriptInChain(this, scriptName);
  if (!script) return;
  ScriptValue result;
  script->CallHandlerForResult(result, handlerName, arguments);
  result.Clear();
}

// ---- Keys ----

std::string MakeHandlerNamePart(const std::string& name) {
  // "Net 5%/v1.2" becomes "Net_5__v1_2". Different names can meet in one part, as "a b" and "a.b"
  // do. A colon is not replaced, so inside a name it would act as a separator in the key.
  std::string part = name;
  for (char& c : part)
    if (c == ' ' || c == '.' || c == '%' || c == '/') c = '_';
  return part;
}

void MakeHandlerKey(const std::vector<std::string>& parts, Str255 key) {
  std::string text;
  // Empty parts keep their separator, so "a", "" and "c" give "a::c" and the later parts hold
  // their position.
  for (std::size_t i = 0; i < parts.size(); ++i) text += (i ? ":" : "") + parts[i];
  StringToPStr(text, key, kMaxHandlerKey);
}

// ---- Diagnostics ----

void DumpScripts(bool withTables) {
  static const char* const kDomainNames[] = {"unspecifiedDomain", "AutoloadDomain",  "PreloadDomain",
                                             "DocumentDomain",    "ProgrammedLoadDocDomain",
                                             "ProgrammedLoadAppDomain", "EditorDocDomain", "LaunchLoadDomain"};
  for (NativeHelperScript* host = HeadHost(); host; host = host->mNext) {
    // The bounds match the eight names in the table; a domain outside them is logged as a number
    // instead of indexing past its end.
    if (host->mDomain >= 0 && host->mDomain <= 7) {
      LogMessage("Domain: %s %s", kDomainNames[host->mDomain], host->mName.c_str());
    } else {
      LogMessage("Domain: %d %s", host->mDomain, host->mName.c_str());
    }
    for (CNativeScript* script : host->mScripts) {
      std::string flags;
      if (script->mForm) flags += " form";
      if (script->mLoaded) flags += " loaded";
      if (script->mCompiled) flags += " compiled";
      if (script->mEnable) flags += " enable";
      if (script->mModified) flags += " modified";
      if (script->mExternal) flags += " external";
      if (script->mPreload) flags += " preload";
      LogMessage("\t%s: %s", PStrToString(script->mName).c_str(), flags.c_str());
      if (!withTables || !script->mTable) continue;
      std::string text;
      DumpNameTable(*script->mTable, text);
      LogMessage("%s", text.c_str());
    }
  }
}
