// GetPlugins (the report and form plug-ins of the standard and custom folders, or the
// loaded scripts), URLEncode (percent-encoding with a chosen escape), MakeGUID (a new
// random GUID) and GetSignatures (the signatures of a plug-in file). Registered from
// data/intrinsics/plugin_list.tsv. Main thread.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>

#include "documents/document_hooks.h"
#include "documents/document_open.h"
#include "documents/privileges.h"
#include "foundation/log.h"
#include "foundation/random_bytes.h"
#include "records/data/tables/privilege_numbers.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/builtin_table.h"
#include "script/builtins/report_operation.h"
#include "script/builtins/script_application.h"
#include "script/builtins/script_sandbox.h"
#include "script/parser.h"
#include "script/script_value.h"
#include "storage/file.h"
#include "storage/file_spec.h"
#include "storage/file_types.h"
#include "storage/plugin_folders.h"
#include "web/percent_encoding.h"

namespace {

namespace fs = std::filesystem;

// Appends the entries of folder's files (and, recursively, its folders') whose type passes
// wanted; names beginning "~" are passed over.
template <class Wanted>
void WalkPlugIns(const std::string& folder, bool fullPaths, Wanted wanted, std::string& list) {
  std::error_code error;
  if (folder.empty() || !fs::is_directory(folder, error)) return;
  std::vector<fs::directory_entry> entries;
  for (const auto& entry : fs::directory_iterator(folder, error)) entries.push_back(entry);
  std::sort(entries.begin(), entries.end());
  for (const fs::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name[0] == '~') continue;
    if (entry.is_directory(error)) {
      WalkPlugIns(entry.path().string(), fullPaths, wanted, list);
      continue;
    }
    const std::string path = entry.path().string();
    if (!wanted(path)) continue;
    if (fullPaths) {
      list += path;
    } else {
      CFileSpec spec;
      spec.SetPath(path.c_str());
      list += spec.GetNameString();
    }
    list += '\n';
  }
}

FourCharCode TypeOfPath(const std::string& path) {
  const int dot = PathExtensionOffset(path.c_str());
  return dot < 0 ? 0 : FileTypeFromExtension(path.c_str() + dot + 1);
}

std::string FolderPath(PlugInFolder which) { return PlugInFolderSpec(which).GetPathString(); }

}  // namespace

void IntrinsicGetPlugins(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 2)) return;
  std::string which;
  if (!TextArgument(parser, args, 1, which)) return;
  if ((*args)[0]->kind == kValueHandle) return;  // a custom window's scripts: no such window yet
  std::string kind;
  if (!TextArgument(parser, args, 0, kind)) return;
  std::string list;
  const bool user = which == "user" || which == "all";
  const bool standard = which == "standard" || which == "all";
  std::lock_guard walk(FolderWalkLock);
  if (kind == "reports") {
    std::string extension;
    if (args->Count() > 2 && !TextArgument(parser, args, 2, extension)) return;
    const bool full = (extension.size() == 1 || extension.size() == 5) && extension[0] == '.';
    auto isReport = [](const std::string& path) { return TypeOfPath(path) == MakeFourCharCode("CREP"); };
    if (user) WalkPlugIns(FolderPath(PlugInFolder::CustomReports), full, isReport, list);
    if (standard) WalkPlugIns(FolderPath(PlugInFolder::StandardReports), full, isReport, list);
  } else if (kind == "forms") {
    bool full = false;
    FourCharCode type = 0;
    if (args->Count() > 2) {
      std::string filter;
      if (!TextArgument(parser, args, 2, filter)) return;
      if (filter.size() == 1 || filter.size() == 5) {
        full = filter[0] == '.';
        filter.erase(0, 1);
      }
      type = filter.empty() ? 0 : FileTypeFromExtension(filter.c_str());
      if (type == 0 && filter.size() == 4) {
        const char bytes[5] = {filter[0], filter[1], filter[2], filter[3], 0};
        type = MakeFourCharCode(bytes);
      }
    }
    const bool filtered = args->Count() > 2;
    auto isForm = [&](const std::string& path) { return !filtered || TypeOfPath(path) == type; };
    if (user) WalkPlugIns(FolderPath(PlugInFolder::CustomForms), full, isForm, list);
    if (standard) WalkPlugIns(FolderPath(PlugInFolder::StandardForms), full, isForm, list);
  } else if (kind == "scripts") {
    if (which == "all" || which == "sel") list = ScriptApplication().LoadedScripts(which == "sel");
  }
  result->SetText(list);
}

void IntrinsicURLEncode(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 1, 2)) return;
  std::string text;
  if (!TextArgument(parser, args, 0, text)) return;
  char escape = '%';
  if (args->Count() > 1) {
    std::string delimiter;
    if (!TextArgument(parser, args, 1, delimiter)) return;
    if (!delimiter.empty() && static_cast<unsigned char>(delimiter[0]) < 0x80) escape = delimiter[0];
  }
  result->SetText(PercentEncode(text, escape));
}

void IntrinsicMakeGUID(CParser*, IntrinsicArgs*, ScriptValue* result) {
  unsigned char bytes[16];
  FillRandomBytes(bytes, sizeof bytes);
  bytes[6] = std::uint8_t((bytes[6] & 0x0F) | 0x40);  // a random (version 4) GUID
  bytes[8] = std::uint8_t((bytes[8] & 0x3F) | 0x80);
  char text[37];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
  result->SetText(text);
}

void IntrinsicGetSignatures(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 1)) return;
  std::string path;
  if (!TextArgument(parser, args, 0, path)) return;
  double detailed = 0;
  if (args->Count() > 1 && !NumberArgument(parser, args, 1, detailed)) return;
  if (!IsScriptPathAllowed(path)) return ReportError(parser, kErrPrivilege);
  result->SetText("");
  if (!(LocalDocumentIsOpen() || DocumentHooks().IsServerClient()) || !CheckPrivilege(kSigningPrivilege, true)) {
    LogMessage("[ERROR] GetAllSignatures:caller privilege violation or no doc open");
    return;
  }
  result->SetText(ListSignatures(path, detailed != 0));
}
