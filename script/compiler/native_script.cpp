#include "script/compiler/native_script.h"

#include <algorithm>
#include <cstring>

#include "foundation/app_flags.h"
#include "foundation/log.h"
#include "foundation/memory.h"
#include "foundation/pstring.h"
#include "script/compiler/compiler.h"
#include "script/compiler/native_helper_script.h"
#include "script/compiler/script_name_tables.h"
#include "script/compiler/script_properties.h"
#include "script/compiler/script_runtime.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/operand_node.h"
#include "script/parser.h"

namespace {

bool SameName(ConstStr255Param a, ConstStr255Param b) { return PStrCompare(a, b) == 0; }

}  // namespace

std::string ConvertLineEnds(std::string text) {
  if (text.empty()) return text;
  for (char& c : text)
    if (c == '\r') c = '\n';
  if (text.back() != '\n') text += '\n';
  return text;
}

void RunWithoutElevation(CNameTable& table, ConstStr255Param scriptName) {
  for (std::int32_t i = 1; i <= table.Count(); ++i) {
    auto* handler = HandlerOf(table.IdentifierAt(i));
    if (!handler || !handler->mElevated) continue;
    handler->mElevated = false;
    LogMessage("[INFO] handler %s of script %s runs without elevation", PStrToString(handler->mName).c_str(),
               PStrToString(scriptName).c_str());
  }
}

CNativeScript::CNativeScript(NativeHelperScript* host, ConstStr255Param name, std::string source, bool withArguments)
    : mSource(std::move(source)), mHost(host) {
  StringToPStr(PStrToString(name), mName, kMaxScriptName);
  InitScriptNameTables();
  mCompiler = new CCompiler;
  std::memcpy(mCompiler->mScriptName, mName, std::size_t(mName[0]) + 1);
  mCompiler->mDebuggable = true;
  mTable = new CNameTable(gScriptIntrinsics, "property");
  if (withArguments) {
    auto* array = new CAssociativeArray;
    array->Init(nullptr, "argArray");
    mTable->Insert(NewIdentifier(PStrConstant("__args"), kValueArray, static_cast<void*>(array)));
  }
}

CNativeScript::CNativeScript(NativeHelperScript* host, ConstStr255Param name, Handle definition)
    : mForm(true), mDefinition(definition), mHost(host) {
  StringToPStr(PStrToString(name), mName, kMaxScriptName);
}

CNativeScript::~CNativeScript() {
  if (mTable) mTable->DisposeAll();
  if (mCompiler) mCompiler->Dispose();
  if (mDefinition) DisposeHandle(mDefinition);
}

bool CNativeScript::Compile() {
  if (mForm) return false;
  mCompiled = false;
  mDeactivated = false;
  mCompiler->mDeactivated = false;
  mError.clear();
  mCompiler->Compile(ConvertLineEnds(mSource), mTable, mError);
  if (mError.empty()) {
    mCompiled = true;
    if (!mTrustedOrigin) RunWithoutElevation(*mTable, mName);
    return true;
  }
  LogMessage("[ERROR] script compilation failed: %s", mError.c_str());
  mTable->DisposeItems();
  return false;
}

bool CNativeScript::HasPersistentProperties() const {
  for (std::int32_t i = 1; i <= mTable->Count(); ++i)
    if (mTable->IdentifierAt(i)->mPersistent) return true;
  return false;
}

std::string CNativeScript::PropertiesFileName() const { return PStrToString(mName) + ".properties"; }

void CNativeScript::ExportPublicHandlers() {
  for (std::int32_t i = 1; i <= mTable->Count(); ++i) {
    auto* handler = HandlerOf(mTable->IdentifierAt(i));
    if (!handler || !handler->mPublic) continue;
    std::string exportName = PStrToString(handler->mName);
    if (handler->mLibraryFunction) {
      std::memcpy(handler->mOwnerScript, mName, std::size_t(mName[0]) + 1);
    } else {
      exportName = PStrToString(mName) + ":" + exportName;
    }
    auto* copy = static_cast<CHandler*>(handler->Clone());
    Str255 name;
    StringToPStr(exportName, name, kMaxIdentifierName);
    copy->SetName(name);
    copy->mTable = nullptr;
    gNameTable->Insert(copy);
  }
}

void CNativeScript::RemoveExports() {
  if (!gNameTable) return;
  Str255 pattern;
  StringToPStr(PStrToString(mName) + ":@", pattern);
  for (std::int32_t i = gNameTable->Count(); i >= 1; --i) {
    auto* handler = HandlerOf(gNameTable->IdentifierAt(i));
    if (!handler || !handler->mPublic) continue;
    const bool mine = handler->mLibraryFunction ? SameName(handler->mOwnerScript, mName)
                                                : PStrMatch(handler->mName, pattern) == 0;
    if (!mine) continue;
    gNameTable->Remove(handler);
    handler->Dispose();
  }
}

void CNativeScript::Load() {
  if (mForm) return;
  mLoaded = true;
  ExportPublicHandlers();
  if (!HeadlessFlag && HasPersistentProperties()) ReadScriptProperties(PropertiesFileName().c_str(), mTable);
  CallHandler("Load");
}

void CNativeScript::Unload() {
  if (mForm || mUnloading) return;
  mUnloading = true;
  // Dependents first. The list is taken: a dependent that calls back into this script
  // finds it unloading and returns.
  std::vector<std::string> callers;
  callers.swap(mCompiler->mCallerScripts);
  for (const std::string& caller : callers) {
    Str255 name;
    StringToPStr(caller, name);
    CNativeScript* dependent = FindScriptInChain(HeadHost(), name);
    if (dependent && dependent->mLoaded) dependent->Unload();
  }
  CallHandler("Unload");
  mLoaded = false;
  mDeactivated = false;
  RemoveExports();
  if (!HeadlessFlag && HasPersistentProperties()) WriteScriptProperties(PropertiesFileName().c_str(), mTable);
  mTable->DisposeItems();
  mUnloading = false;
}

void CNativeScript::CallNamedHandler(ConstStr255Param name, ParameterArray* arguments, ScriptValue* result) {
  result->SetNumber(1);
  if (mForm) return;
  auto* handler = HandlerOf(CNameTable::Lookup(mTable, name, kWholeChain));
  if (!handler || !handler->mCompiler) return;
  result->Clear();
  CallScriptHandler(handler, mTable, arguments, result);
}

void CNativeScript::CallHandler(const char* name) {
  Str255 pname;
  CToPStr(name, pname);
  ScriptValue result;
  CallNamedHandler(pname, nullptr, &result);
  result.Clear();
}

void CNativeScript::CallHandlerForResult(ScriptValue& result, ConstStr255Param name,
                                         const std::vector<ScriptValue>& arguments) {
  result.Clear();
  std::vector<ScriptValue> copies(std::min<std::size_t>(arguments.size(), kMaxHandlerArguments));
  ParameterArray parameters;
  for (std::size_t i = 0; i < copies.size(); ++i) {
    arguments[i].CopyTo(copies[i]);
    parameters.values.push_back(&copies[i]);
  }
  CallNamedHandler(name, &parameters, &result);
  for (ScriptValue& copy : copies) copy.Clear();
}
