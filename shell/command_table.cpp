#include "shell/command_table.h"

#include <string>
#include <vector>

#include "foundation/failure.h"
#include "platform/tsv_table.h"
#include "shell/command_line_app.h"
#include "shell/data/commands_table.h"

using shell_data::kCommandsTable;

namespace {

// The operations that handle commands, by the names the table gives them.
struct HandlerBinding {
  std::string_view name;
  CommandHandler handler;
};
constexpr HandlerBinding kHandlers[] = {
    {"CommandVersion", &CShellApp::CommandVersion},     {"CommandOpen", &CShellApp::CommandOpen},
    {"CommandClose", &CShellApp::CommandClose},         {"CommandReconnect", &CShellApp::CommandReconnect},
    {"CommandQuit", &CShellApp::CommandQuit},           {"CommandQuiet", &CShellApp::CommandQuiet},
    {"CommandHelp", &CShellApp::CommandHelp},           {"CommandLock", &CShellApp::CommandLock},
    {"CommandEvaluate", &CShellApp::CommandEvaluate},   {"CommandBackup", &CShellApp::CommandBackup},
    {"CommandRestore", &CShellApp::CommandRestore},     {"CommandArchiveConf", &CShellApp::CommandArchiveConf},
    {"CommandArchivePlugins", &CShellApp::CommandArchivePlugins},
    {"CommandConvertPkg", &CShellApp::CommandConvertPkg},
    {"CommandImport", &CShellApp::CommandImport},     {"CommandExport", &CShellApp::CommandExport},
    {"CommandPost", &CShellApp::CommandPost},
    {"CommandList", &CShellApp::CommandList},
    {"CommandMeasure", &CShellApp::CommandMeasure},
    {"CommandDoForm", &CShellApp::CommandDoForm},
    {"CommandDoReport", &CShellApp::CommandDoReport},
    {"CommandDiagnose", &CShellApp::CommandDiagnose},
    {"CommandDumpSession", &CShellApp::CommandDumpSession},
    {"CommandGetImage", &CShellApp::CommandGetImage},
    {"CommandPutImage", &CShellApp::CommandPutImage},
    {"CommandPutPlugins", &CShellApp::CommandPutPlugins},
    {"CommandOptimiseImages", &CShellApp::CommandOptimiseImages},
    {"CommandPeriod", &CShellApp::CommandPeriod},
    {"CommandAgeDebtors", &CShellApp::CommandAgeDebtors},
    {"CommandEnquiry", &CShellApp::CommandEnquiry},
};

constexpr std::string_view kNone = "-";

CommandHandler BoundHandler(std::string_view name) {
  for (const HandlerBinding& binding : kHandlers) {
    if (binding.name == name) return binding.handler;
  }
  const std::string message = "the command table names an unknown handler " + std::string(name);
  FailUnrecoverable(message.c_str(), "ShellCommands", __LINE__);
}

std::vector<ShellCommand> ReadTable() {
  const std::size_t word = kCommandsTable.Column("word");
  const std::size_t handler = kCommandsTable.Column("handler");
  const std::size_t needs = kCommandsTable.Column("needs");
  const std::size_t damage = kCommandsTable.Column("damage");
  std::vector<ShellCommand> commands;
  for (std::size_t row = 0; row < kCommandsTable.rows; ++row) {
    ShellCommand command{kCommandsTable.Cell(row, word), kCommandsTable.Cell(row, handler), nullptr,
                         std::string_view(kCommandsTable.Cell(row, needs)) == "document" ? CommandNeeds::kDocument
                                                                                         : CommandNeeds::kNothing,
                         std::string_view(kCommandsTable.Cell(row, damage)) == "reply" ? CommandDamage::kReply
                                                                                       : CommandDamage::kExits};
    if (command.handlerName == kNone) {
      command.handlerName = {};
    } else {
      command.handler = BoundHandler(command.handlerName);
    }
    commands.push_back(command);
  }
  return commands;
}

}  // namespace

std::span<const ShellCommand> ShellCommands() {
  static const std::vector<ShellCommand> commands = ReadTable();
  return commands;
}

const ShellCommand* FindShellCommand(std::string_view word) {
  for (const ShellCommand& command : ShellCommands()) {
    if (command.word == word) return &command;
  }
  return nullptr;
}

CommandDisposition DisposeOfCommand(std::string_view word, bool documentOpen, const ShellCommand** command) {
  *command = nullptr;
  if (word.empty()) return CommandDisposition::kNoWord;
  *command = FindShellCommand(word);
  if (!*command) return CommandDisposition::kUnknown;
  if (!(*command)->handler) return CommandDisposition::kNotAvailable;
  if ((*command)->needs == CommandNeeds::kDocument && !documentOpen) return CommandDisposition::kNeedsDocument;
  return CommandDisposition::kRun;
}
