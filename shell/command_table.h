// The command table of the command stream: each command word with the CShellApp operation
// that handles it and when it can run, as data/commands.tsv lists them. The command loop,
// the "Unknown command" answer and the note on commands this build does not carry all
// read it.
#pragma once

#include <span>
#include <string_view>

#include "foundation/associative_list.h"

class CShellApp;

// A command's handler: false when the command loop must end ("quit", a failed open with
// exit_on_fail).
using CommandHandler = bool (CShellApp::*)(const AssociativeList& parameters);

// When a command can run.
enum class CommandNeeds { kNothing, kDocument };

// What damage in the document met while a command runs does: a command that only reads
// answers it as its error and the stream goes on; any other is left to the storage
// engine's exits.
enum class CommandDamage { kExits, kReply };

struct ShellCommand {
  std::string_view word;
  std::string_view handlerName;  // the operation's name; empty when not in this build
  CommandHandler handler;        // null when not in this build
  CommandNeeds needs;
  CommandDamage damage;
};

// What the loop does with a command word.
enum class CommandDisposition {
  kRun,            // run the handler
  kNoWord,         // an empty word: nothing, no reply
  kUnknown,        // not a command: "Unknown command"
  kNotAvailable,   // a command this build does not carry: noted, then "Unknown command"
  kNeedsDocument,  // "no document open"
};

// Every command in table order. A handler name that names no operation of CShellApp is a
// fault of the program's own data and ends the process at the first use of the table.
std::span<const ShellCommand> ShellCommands();
// The command of a word (exact bytes), or null.
const ShellCommand* FindShellCommand(std::string_view word);
// What the loop does with word, given whether a document is open; command gets the entry
// (null for kNoWord and kUnknown).
CommandDisposition DisposeOfCommand(std::string_view word, bool documentOpen, const ShellCommand** command);
