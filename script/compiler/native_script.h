// CNativeScript: one entry of a script host (native_helper_script.h): a code script with
// its source, its compiler and its own name table, or a window-definition entry kept with
// the scripts and never compiled. Loading runs the script's Load handler and exports its
// public handlers into gNameTable ("Script:Handler", or the bare name of a library
// function); unloading unloads the scripts that call it first, runs its Unload handler and
// takes the exports away again. Persistent properties are read at load and written at
// unload (script_properties.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/object.h"
#include "foundation/types.h"

class CCompiler;
class CNameTable;
class NativeHelperScript;
struct ParameterArray;
struct ScriptValue;

// Script names are at most 31 bytes (cut without a partial UTF-8 sequence).
constexpr int kMaxScriptName = 31;
// A handler called by name takes at most five arguments.
constexpr std::size_t kMaxHandlerArguments = 5;

// Owned by its host's list. Invariants: a form entry has no compiler and no table and is
// never compiled, loaded or called; a script is loaded only when compiled; every export in
// gNameTable belongs to a loaded script. Main thread only.
class CNativeScript : public CObject {
 public:
  // A code script: the compiler and the script's table (named "property", parent
  // gScriptIntrinsics) are made; with arguments the table holds the array __args. Makes
  // the global script tables first when they do not exist.
  CNativeScript(NativeHelperScript* host, ConstStr255Param name, std::string source, bool withArguments);
  // A window-definition entry holding definition (taken over).
  CNativeScript(NativeHelperScript* host, ConstStr255Param name, Handle definition);
  // Disposes the table with its identifiers, the compiler and the definition.
  ~CNativeScript() override;
  CNativeScript(const CNativeScript&) = delete;
  CNativeScript& operator=(const CNativeScript&) = delete;

  // Compiles the source into the table; true on success. A failure is logged
  // "[ERROR] script compilation failed: %s", kept in mError and empties the table.
  bool Compile();
  // Sets loaded, exports the public handlers, reads the persistent properties (not in a
  // headless run) and runs the Load handler.
  void Load();
  // Unloads the loaded scripts that call this one first, runs the Unload handler, clears
  // loaded, removes the exports, writes the persistent properties (not headless) and
  // empties the table. Marks the script unloading first, so that two scripts calling each
  // other end without recursing.
  void Unload();
  // Runs the handler of that name found in the table or its parents; result (cleared by
  // the caller) is the number 1 when there is no such handler.
  void CallNamedHandler(ConstStr255Param name, ParameterArray* arguments, ScriptValue* result);
  // CallNamedHandler without arguments, the result dropped (Load, Unload).
  void CallHandler(const char* name);
  // CallNamedHandler with copies of at most five arguments; result is cleared first and
  // handed back (the number 1 when there is no such handler or the entry is a form).
  void CallHandlerForResult(ScriptValue& result, ConstStr255Param name, const std::vector<ScriptValue>& arguments);

  bool IsCode() const { return !mForm; }

  unsigned char mName[kMaxScriptName + 1] = {};
  std::string mSource;
  CNameTable* mTable = nullptr;     // owned; code scripts only
  CCompiler* mCompiler = nullptr;   // owned; code scripts only
  bool mLoaded = false;
  bool mCompiled = false;
  bool mEnable = false;
  bool mModified = false;
  bool mForm = false;
  bool mExternal = false;
  bool mPreload = false;
  bool mDeactivated = false;
  bool mDebuggable = true;
  bool mUnloading = false;          // Unload is running on this script
  bool mTrustedOrigin = false;      // from a package whose signature was verified: elevation is honoured
  std::string mError;               // the last compilation error; empty after a success
  Handle mDefinition = nullptr;     // owned; form entries only
  // Where the script editor's code view stood when another script was shown.
  std::int32_t mFirstVisibleLine = 0, mSelectionStart = 0, mSelectionEnd = 0;
  std::int32_t mStamp = 0;
  NativeHelperScript* mHost = nullptr;

 private:
  void ExportPublicHandlers();
  void RemoveExports();
  bool HasPersistentProperties() const;
  std::string PropertiesFileName() const;
};

// Clears "elevated" on every handler of the table, logging each: elevation is honoured only
// for scripts of a trusted origin (a package whose signature the loader verified against
// the trusted signers, mTrustedOrigin).
void RunWithoutElevation(CNameTable& table, ConstStr255Param scriptName);

// Every CR becomes LF (a CR LF pair two LFs); a text that then does not end in LF gets
// one. An empty text stays empty.
std::string ConvertLineEnds(std::string text);
