#include "script/compiler/standalone_script.h"

#include <chrono>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/log.h"
#include "foundation/object.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "script/builtins/curl_builtins.h"
#include "script/builtins/script_handles.h"
#include "script/compiler/compiler.h"
#include "script/compiler/native_script.h"
#include "script/compiler/script_name_tables.h"
#include "script/compiler/script_runtime.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/parser.h"

namespace {

// The longest a script's unload waits for its asynchronous transfers to complete.
constexpr std::chrono::minutes kUnloadWait{5};

// Carriage returns and CR LF pairs become line feeds.
std::string NormaliseLineEnds(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
      continue;
    }
    out += '\n';
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return out;
}

// Disposes the script's table with every identifier still in it.
struct ScriptTableOwner {
  CNameTable* table;
  ~ScriptTableOwner() {
    if (table) table->DisposeAll();
  }
};

// A script whose Load handler has returned while its asynchronous transfers run: its
// run-time context and table live on for their completion handlers.
struct KeptScript {
  Owned<CCompiler> compiler;
  ScriptTableOwner owner;
};

bool sKeepForTransfers = false;
std::vector<std::unique_ptr<KeptScript>> sKept;

void Unload(CCompiler& compiler) { ReportLeakedHandles(&compiler, PStrToString(compiler.mScriptName)); }

const ProcessStateReset kReset([] {
  sKeepForTransfers = false;
  for (auto& kept : sKept) Unload(*kept->compiler);
  sKept.clear();
});

}  // namespace

void KeepScriptsForTransfers(bool keep) { sKeepForTransfers = keep; }

void RunTransferCompletions() {
  RunCurlCompletions();
  if (sKept.empty() || CurlTransfersRunning()) return;
  std::vector<std::unique_ptr<KeptScript>> done;
  done.swap(sKept);
  for (auto& kept : done) Unload(*kept->compiler);
}

bool RunStandaloneScript(const std::string& name, std::string text, std::deque<std::string>& arguments,
                         const std::string& path) {
  Owned<CCompiler> compiler(new CCompiler);
  CToPStr(name.c_str(), compiler->mScriptName, 31);
  compiler->mFilePath = path;
  compiler->mDebuggable = true;
  ScriptTableOwner owner{new CNameTable(gScriptIntrinsics, "property")};
  auto* array = new CAssociativeArray;
  CVariable* args = NewIdentifier(PStrConstant("__args"), kValueArray, static_cast<void*>(array));
  owner.table->Insert(args);

  LogMessage("Loading script: %s", PStrToString(compiler->mScriptName).c_str());
  std::string error;
  compiler->Compile(NormaliseLineEnds(text), owner.table, error);
  if (!error.empty()) {
    LogMessage("[ERROR] script compilation failed: %s", error.c_str());
    return false;
  }
  // A script file named on the command line is of no trusted origin.
  RunWithoutElevation(*owner.table, compiler->mScriptName);
  for (std::int32_t key = 0; !arguments.empty(); ++key) {
    args->ElementForNumber(key)->SetText(arguments.front());
    arguments.pop_front();
  }
  ScriptValue result;
  CallNamedHandler(owner.table, "Load", &result);
  result.Clear();
  // The script unloads when its Load handler returns: asynchronous transfers it started
  // complete first (their handlers are its own), then what it left open is closed. The
  // windowed program does not wait: it keeps the script until its idle pass has run them.
  if (sKeepForTransfers && CurlTransfersRunning()) {
    auto kept = std::make_unique<KeptScript>();
    kept->compiler = std::move(compiler);
    kept->owner.table = std::exchange(owner.table, nullptr);
    sKept.push_back(std::move(kept));
    return true;
  }
  WaitForCurlTransfers(kUnloadWait);
  Unload(*compiler);
  return true;
}
