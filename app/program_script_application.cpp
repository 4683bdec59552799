/*
 * Answers scripts' requests through the chain of script hosts and turns spool files into PDF.
 * Loading appends a host to the chain that reading and listing walk from HeadHost(); unloading
 * goes by path. The class keeps no state of its own, and a refused or failed request comes back as
 * false or an empty string.
 */
#include "app/program_script_application.h"

#include "foundation/log.h"
#include "foundation/object.h"
#include "foundation/pstring.h"
#include "output/pdf_device.h"
#include "output/spool_file.h"
#include "storage/file.h"
#include "script/builtins/script_sandbox.h"
#include "script/compiler/native_helper_script.h"
#include "script/compiler/native_script.h"
#include "scriptide/packages/code_signature.h"
#include "scriptide/packages/script_loader.h"
#include "shell/command_line_app.h"

bool CProgramScriptApplication::LoadScriptFile(const std::string& path, const ScriptValue*, bool appDomain) {
  auto* host = new NativeHelperScript;
  host->mDomain = appDomain ? kProgrammedLoadAppDomain : kProgrammedLoadDocDomain;
  // The host is in the chain, with its domain set, before the loader runs on it.
  AppendHost(host);
  const TrustedSigners trusted = TrustedSignerList();
  return LoadExternalScriptOrPackage(host, path, false, false, &trusted, nullptr);
}

void CProgramScriptApplication::UnloadPackage(const std::string& path) {
  LogMessage("Unloading package %s", path.c_str());
  UnloadPackageByPath(nullptr, path);
}

// Leaves text untouched when it returns false: for an unknown name, a script being unloaded or one
// the caller may not read.
bool CProgramScriptApplication::ScriptText(ConstStr255Param caller, const std::string& name, std::string& text) {
  Str255 wanted;
  CToPStr(name.c_str(), wanted, 255);
  CNativeScript* script = FindScriptInChain(HeadHost(), wanted);
  if (!script || script->mUnloading) return false;
  // A package's scripts are walled off from other packages' scripts.
  CNativeScript* calling = caller[0] ? FindScriptInChain(HeadHost(), caller) : nullptr;
  // An external script is readable only by a caller found in the chain under the same host. An
  // empty caller name gives a null calling script, so it is refused here; scripts that are not
  // external skip the test.
  if (script->mExternal && !(calling && calling->mHost == script->mHost)) return false;
  text = script->mSource;
  return true;
}

std::string CProgramScriptApplication::LoadedScripts(bool selectedOnly) {
  // No script editor yet: nothing is selected.
  if (selectedOnly) return {};
  std::string list;
  for (NativeHelperScript* host = HeadHost(); host; host = host->mNext)
    for (const CNativeScript* script : host->mScripts)
      list += std::string(script->mLoaded ? "active:" : "inactive:") + PStrToString(script->mName) + "\n";
  // One line per script in chain order, such as "active:Totals" and a newline; no hosts give an
  // empty string.
  return list;
}

void CProgramScriptApplication::DumpLoadedScripts(bool detail) { DumpScripts(detail); }

bool CProgramScriptApplication::UserBreakRequested() { return ShellInterrupted(); }

std::string CProgramScriptApplication::SpoolToPdf(const std::string& path) {
  Owned<CSpoolFile> spool(new CSpoolFile);
  if (spool->SetPath(path.c_str()) != noErr || spool->Open(GENERIC_READ) != noErr) return {};
  // Indexing comes before the count is read, and a spool without pages stops here, before a PDF
  // file name is made.
  if (spool->IndexSpoolPages() != noErr || spool->PageCount() == 0) return {};
  const std::string pdf = MakePdfFileSpec(false, "XMLtoPDF");
  if (pdf.empty()) return {};
  std::int32_t first = 1;
  spool->ignoreEjects = true;
  if (spool->Replay(spool->PaperRect(), spool->PageRect(), spool->Scale(), pdf, first, spool->PageCount(), nullptr) !=
      noErr)
    return {};
  return pdf;
}

std::string CProgramScriptApplication::AddSafePath(const std::string& prompt) {
  return prompt.empty() ? LastSafePathItem() : std::string();
}
