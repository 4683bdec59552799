#include "script/builtins/external_builtins.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <set>

#include "foundation/log.h"
#include "foundation/process_state.h"
#include "script/builtins/builtin_args.h"
#include "platform/external_process.h"
#include "script/builtins/script_sandbox.h"
#include "script/parser.h"
#include "script/script_value.h"
#include "storage/plugin_folders.h"

std::string gSecureCopyProgram = "/usr/bin/scp";

namespace {

const ProcessStateReset kResetSecureCopyProgram([] { gSecureCopyProgram = "/usr/bin/scp"; });

constexpr ScriptErrorCode kErrExternalNotFound = 49;  // "External not found"
constexpr ScriptErrorCode kErrCannotExecute = 50;     // "Can't execute this file type"

bool IsFolder(const std::string& path) {
  struct stat info;
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Scripts of the other system's script hosts: known, but nothing here can run them.
bool IsForeignScript(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string extension = name.substr(dot + 1);
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  return extension == "bat" || extension == "cmd" || extension == "vbs" || extension == "js";
}

// The converted arguments from first on, or false after the conversion's error.
bool TextArguments(CParser* parser, ParameterArray* args, std::int32_t first, std::vector<std::string>& out) {
  for (std::int32_t i = first; i < args->Count(); ++i) {
    std::string text;
    if (!TextArgument(parser, args, i, text)) return false;
    out.push_back(std::move(text));
  }
  return true;
}

// Runs argv and makes its output the result; the wait may have been long, so the run time
// makes its stop test at its next step.
void RunInto(CParser* parser, const std::vector<std::string>& argv, ScriptValue* result) {
  const ProcessOutput run = RunProcessCaptureOutput(argv, "/");
  result->SetText(run.output);
  parser->RequestStopTest();
}

}  // namespace

std::string ExternalsFolderInUse() {
  const std::string own = ExternalsFolder();
  if (IsFolder(own)) return own;
  const CFileSpec& standard = PlugInFolderSpec(PlugInFolder::StandardRoot);
  const std::string path = standard.GetPathString();
  if (path.empty()) return {};
  const std::string plugIns = path.back() == '/' ? path + "Externals" : path + "/Externals";
  return IsFolder(plugIns) ? plugIns : std::string();
}

bool SecureCopyArguments(const std::vector<std::string>& given, std::vector<std::string>& arguments,
                         std::string& refused) {
  static const std::set<std::string> kFlags = {"-r", "-p", "-q", "-B", "-C"};
  static const std::set<std::string> kWithValue = {"-P", "-i", "-l"};
  std::size_t i = 0;
  for (; i < given.size() && given[i].size() > 1 && given[i][0] == '-'; ++i) {
    const std::string& option = given[i];
    if (option == "--") {
      ++i;
      break;
    }
    if (kFlags.count(option)) {
      arguments.push_back(option);
      continue;
    }
    const std::string letter = option.substr(0, 2);
    if (!kWithValue.count(letter)) {
      refused = option;
      return false;
    }
    arguments.push_back(option);
    if (option.size() == 2) {  // the value is the next argument
      if (++i == given.size()) {
        refused = option;
        return false;
      }
      arguments.push_back(given[i]);
    }
  }
  if (i < given.size()) arguments.push_back("--");
  for (; i < given.size(); ++i) arguments.push_back(given[i]);
  return true;
}

void IntrinsicExternal(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!parser->MayAccessFiles()) return ReportError(parser, kErrPrivilege);
  if (!CheckArgumentCount(parser, args, 1)) return;
  std::vector<std::string> texts;
  if (!TextArguments(parser, args, 0, texts)) return;
  const std::string& command = texts[0];
  if ((command.size() > 1 && command.find("..") != std::string::npos) || command.find('/') != std::string::npos ||
      command.find('\\') != std::string::npos)
    return ReportError(parser, kErrPrivilege);
  const std::string folder = ExternalsFolderInUse();
  if (folder.empty()) return ReportError(parser, kErrExternalNotFound);
  const std::string path = folder + "/" + command;
  struct stat info;
  if (::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return ReportError(parser, kErrExternalNotFound);
  if (IsForeignScript(command) || !S_ISREG(info.st_mode) || ::access(path.c_str(), X_OK) != 0)
    return ReportError(parser, kErrCannotExecute);
  // The program's final path, links resolved, as the process sees it.
  char resolved[PATH_MAX];
  if (!::realpath(path.c_str(), resolved)) return ReportError(parser, kErrExternalNotFound);
  texts[0] = resolved;
  RunInto(parser, texts, result);
}

void IntrinsicSCP(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!parser->MayAccessFiles()) return ReportError(parser, kErrPrivilege);
  if (::access(gSecureCopyProgram.c_str(), X_OK) != 0) {
    LogMessage("[ERROR] scp command not installed");
    return ReportError(parser, kErrPrivilege);
  }
  std::vector<std::string> given;
  if (!TextArguments(parser, args, 0, given)) return;
  std::vector<std::string> argv = {gSecureCopyProgram};
  std::string refused;
  if (!SecureCopyArguments(given, argv, refused)) {
    LogMessage("[ERROR] SCP: the option %s is not allowed", refused.c_str());
    return ReportError(parser, kErrPrivilege);
  }
  RunInto(parser, argv, result);
}
