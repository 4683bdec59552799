// NativeHelperScript: the event host that runs handlers written in the system's own script
// language. A host holds the scripts of one origin (the document's scripts in the head
// host gHelperScript, a package, a launch script, a script file loaded by a script) as
// CNativeScript entries. Hosts form one list through mNext, headed by gHelperScript; an
// event raised on a host runs every matching handler of the loaded scripts of the hosts
// after it, then of the host itself, each script's handlers most specific first.
//
// Handler keys: the event's handler name followed by ':'-separated parts (window name,
// item, list, column, subtype), at most 63 bytes. A key is tried whole, then cut before
// its last ':', and so on down to the bare event name. A veto event (event_names.h) stops
// at the first handler that answers the number 0 and reports false.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/helper_script.h"
#include "foundation/types.h"
#include "script/script_value.h"

class CIdentifier;
class CNativeScript;

// Kinds of hosts (by where their scripts come from).
enum HostDomain : std::int32_t {
  kUnspecifiedDomain = 0,
  kAutoloadDomain = 1,
  kPreloadDomain = 2,
  kDocumentDomain = 3,
  kProgrammedLoadDocDomain = 4,
  kProgrammedLoadAppDomain = 5,
  kEditorDocDomain = 6,
  kLaunchLoadDomain = 7,
};

// Option of LoadExternalScript: the script comes from a verified package.
constexpr std::int32_t kLoadTrustedOrigin = 4;

// Handler keys and identifiers hold at most 63 bytes.
constexpr std::size_t kMaxHandlerKey = 63;
// At most this many arguments travel with an event.
constexpr std::int32_t kMaxEventArguments = 9;

// Owns its entries (disposed, without their Unload handlers, with the host); the chained
// host and the hosts after it are not owned. Main thread only.
class NativeHelperScript : public MHelperScript {
 public:
  NativeHelperScript() = default;
  ~NativeHelperScript() override;
  NativeHelperScript(const NativeHelperScript&) = delete;
  NativeHelperScript& operator=(const NativeHelperScript&) = delete;

  // ---- The slots of the event host ----
  bool IsNative() override { return true; }
  // Unloads every loaded entry in list order, then the chained host's scripts.
  void UnloadScripts() override;
  // Any identifier named by the key or one of its ':'-prefixes in a loaded script of this
  // host or a later one (or in their parent chains).
  bool HasHandler(const char* handlerKey) override;
  // UserLoggedIn handlers (a 0 refuses), then the chained host's verdict.
  bool UserLoggedIn() override;
  // UserLoggingOut handlers, then the chained host with gEventInProgress "UserLoggingOut".
  void UserLoggingOut() override;
  bool WantsWindowEvents(CForm& window) override;
  // AllowPostTransactions handlers, each with its own copy of the selection (kind 16);
  // a 0 refuses the posting. The chained host is not told.
  bool AllowPostTransactions(CSelection& selection) override;
  // The chained host first, then every PostedTransactions handler with a copy of the
  // selection.
  void PostedTransactions(CSelection& selection) override;

  // ---- Window events (keys from the window's names, foundation/helper_script.h's
  // MWindowEventQueries). Verdict events answer false when a handler answered 0. ----
  void Before(CForm& window) override;
  bool Validate(CForm& window) override;
  void CancelForm(CForm& window) override;
  void After(CForm& window) override;
  void RunWindowHandler(CForm& window, const std::string& key) override;
  void Close(CForm& window) override;
  void EnterField(CForm& window, std::int16_t item, const std::string& text) override;
  bool ValidateField(CForm& window, std::int16_t item, const std::string& text) override;
  bool ValidateCell(CForm& window, CListPane& pane, std::int32_t row, std::int32_t column,
                    const std::string& text) override;
  void ExitedField(CForm& window, std::int16_t item, const std::string& text) override;
  void ExitedCell(CForm& window, CListPane& pane, std::int32_t row, std::int32_t column,
                  const std::string& text) override;
  void EnterCell(CForm& window, CListPane& pane, std::int32_t row, std::int32_t column,
                 const std::string& text) override;
  // Always true: the event never vetoes.
  bool TweakColumnList(CForm& window, CListPane& pane) override;
  bool ConfirmClose(CForm& window) override;
  void Dawdle(CForm& window) override;
  void ItemHit(CForm& window, std::int16_t item) override;
  // Definitions of this host's scripts and of the hosts after it.
  bool WindowDefinition(const std::string& name, std::string& bytes) override;
  std::vector<std::string> OverlayDefinitions(const std::string& name) override;
  // A window event that is not a slot of the interface.
  void URLCallback(CForm& window, const std::string& webViewName, const std::string& address);

  // ---- Entries ----

  // Removes a same-named entry first (unless keepExisting), then appends a new code
  // script, compiled and loaded when enable is set (and the host compiles). Option bit 1:
  // no file access; bit 2: no scripting. arguments (taken from the front, the list ends
  // empty) become __args. Returns the script when it is enabled, compiled and loaded,
  // else null (the entry stays in the list).
  CNativeScript* LoadScript(ConstStr255Param name, std::string source, bool enable, bool debuggable,
                            std::int32_t options, bool modified, bool keepExisting,
                            std::vector<std::string>* arguments = nullptr);
  // A script from a file or package: removes a same-named entry, appends a new code script
  // (compiled when enable is set and the host compiles) with the stamp, not modified, not
  // debuggable and with file access unless option bit 1 (bit 2: no scripting), loads it
  // when it is enabled and compiled, and marks it external. Returns the script either way.
  // With kLoadTrustedOrigin (the loader verified its package's signature) its elevated
  // handlers keep their elevation.
  CNativeScript* LoadExternalScript(ConstStr255Param name, std::string source, std::int32_t stamp, bool enable,
                                    std::int32_t options);
  // A window-definition entry (definition taken over) appended after removing one of the
  // same name.
  CNativeScript* AddScript(ConstStr255Param name, Handle definition, bool modified);
  // The same for a definition from a file or package: not modified, marked external.
  CNativeScript* ReplaceScript(ConstStr255Param name, Handle definition);
  // False when no entry has the name; else unloads it when loaded, removes and disposes it.
  bool UnloadScriptByName(ConstStr255Param name);
  // Removes and disposes every entry, last first, without unloading.
  void DisposeScripts();
  // The first entry of this host with the name (ignoring ASCII case), or null.
  CNativeScript* FindScript(ConstStr255Param name) const;
  // Whether script is (still) an entry of this host.
  bool Holds(const CNativeScript* script) const;

  // ---- Dispatch ----

  // Runs every handler matching the key in the loaded scripts of the hosts after this one
  // and then of this one, each with its own copies of the arguments. False when a veto
  // event's handler answered the number 0. More than 9 arguments is a broken invariant.
  bool NativeInvokeForCollection(std::int16_t event, ConstStr255Param key, const std::vector<ScriptValue>& arguments);
  // Runs only the first handler found, visiting this host and the later ones, in each the
  // most recently added script first. False when it answered the number 0; true without.
  bool InvokeFirstHandler(std::int16_t event, ConstStr255Param key, const std::vector<ScriptValue>& arguments);
  // Runs the handler named after the ':' of key in the first loaded script named before it.
  void InvokeHandler(ConstStr255Param key, const std::vector<ScriptValue>& arguments);
  // The names of the loaded code scripts of this host and the later ones that define a
  // handler of that name (or whose parent tables do), in list order.
  std::vector<std::string> ScriptsWithHandler(const std::string& handler);

  std::vector<CNativeScript*> mScripts;      // owned, in the order they were added
  MHelperScript* mChained = nullptr;         // not owned
  NativeHelperScript* mNext = nullptr;       // the next host of the global list
  std::int32_t mScriptGeneration = 0;
  std::string mName;
  std::int32_t mDomain = kUnspecifiedDomain;
  bool mNoCompile = false;

 private:
  void RemoveEntry(CNativeScript* script);
};

// Handlers log "Trying %s" and "Invoking %s for %s" (the diagnostics built-in's
// start_handler_logging and stop_handler_logging).
extern bool gHandlerLogging;

// The head host when gHelperScript is native, else null.
NativeHelperScript* HeadHost();
// Appends host to the end of the global list (after gHelperScript).
void AppendHost(NativeHelperScript* host);
// Takes host out of the global list.
void UnlinkHost(NativeHelperScript* host);

// The first entry named name in host and the hosts after it; any state.
CNativeScript* FindScriptInChain(NativeHelperScript* host, ConstStr255Param name);
// The same, loaded scripts only.
CNativeScript* FindLoadedScriptInChain(NativeHelperScript* host, ConstStr255Param name);

// The host other than excepted named path byte for byte, searching from gHelperScript; else
// the first other host whose name and path both have three components or more and agree in
// their last three (the same package seen from another folder, '/' or '\\'); else null.
NativeHelperScript* FindHostByPath(const std::string& path, const NativeHelperScript* excepted);
// The non-empty pieces of text between '/' and '\\' characters, in order.
std::vector<std::string> SplitPathComponents(const std::string& text);
// The identifiers named name in the own tables (parents not searched) of the loaded code
// scripts of host and the hosts after it, in host and list order; empty when none.
std::vector<CIdentifier*> CollectScriptIdentifiers(NativeHelperScript* host, ConstStr255Param name);

// Logs every host from gHelperScript ("Domain: %s %s") and its entries with their flags.
void DumpScripts(bool withTables);

// A list or column name fit to stand in a handler name: space, '.', '%' and '/' become '_'.
std::string MakeHandlerNamePart(const std::string& name);
// The key of parts joined with ':' as a length-prefixed text cut to 63 bytes (never
// inside a UTF-8 sequence).
void MakeHandlerKey(const std::vector<std::string>& parts, Str255 key);
