// The external-program built-ins of scripts: External runs a program that an administrator
// put into the Externals folder, SCP runs the system's secure-copy client; both return
// what the program wrote. Programs run by argument vector (external_process.h), never
// through a shell, so a parameter can never become a command: parameters reach the
// program exactly as the script gave them. SCP takes only the options that copy files
// (-P -i -r -p -q -B -C -l); every other option, which could run a program of the caller's
// choosing, is refused. Neither runs where the context refuses files (expressions, report
// cells, scripts loaded without file access). Registered from data/intrinsics/external.tsv.
// Main thread.
#pragma once

#include <string>
#include <vector>

#include "script/operand_node.h"

class CParser;
struct ScriptValue;

// The Externals folder in use: the data folder's "Externals", else the standard plug-ins
// folder's; empty when neither exists.
std::string ExternalsFolderInUse();

// The secure-copy client the program runs; "/usr/bin/scp" unless a test moves it.
extern std::string gSecureCopyProgram;

// The argument vector SCP passes after the program: the options that copy files, "--",
// then the operands. False with the refused option in refused.
bool SecureCopyArguments(const std::vector<std::string>& given, std::vector<std::string>& arguments,
                         std::string& refused);

// External(command, parameters, …): the output of the Externals folder's program named
// command. 24 for a command with "..", "/" or "\" or where programs may not run, 49 for a
// missing folder or file, 50 for a file that is no program (scripts of another system).
void IntrinsicExternal(CParser* parser, ParameterArray* args, ScriptValue* result);
// SCP(params…): scp's output; 24 where programs may not run, when scp is not installed
// (logged "[ERROR] scp command not installed") or for a refused option.
void IntrinsicSCP(CParser* parser, ParameterArray* args, ScriptValue* result);
