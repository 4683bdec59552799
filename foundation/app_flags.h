// Process-wide flags that the program's entry sets from its command line before anything
// else runs: headless and quiet runs, the -L log name, the program's data folder and the
// debug mode of the document diagnostics.
#pragma once

#include <string>

#include "foundation/types.h"

// Set when the program runs without windows (command-line modes): alerts are logged
// instead of shown and beeps are skipped.
extern bool HeadlessFlag;
// Set by the options that ask for quiet output: log lines are not echoed to stderr.
extern bool QuietFlag;
// The program's entry and the shell set them through these.
void SetHeadlessFlag(bool headless);
void SetQuietFlag(bool quiet);

// A name that the -L option accepts: a file name inside the log folder, neither empty nor
// "." or "..", with no "/" (a path could name, and rotation rename, any file of the user).
bool IsLogFileName(const char* name);

// The -L option: replaces LogFileName with the text, cut to 255 bytes by the cutting
// rule. False, LogFileName untouched, when the text is not a log file name. Must run
// before OpenLogFile.
bool SetLogNameOption(const char* name);

// The per-user program data folder, "$XDG_DATA_HOME/Brantovale/" (falling back to
// "$HOME/.local/share/Brantovale/"), made when missing; always ends in '/'. Read from the
// environment on every call, so tests that move XDG_DATA_HOME see the new folder.
std::string ProgramDataFolder();

// The debug mode of the document diagnostics: on while DebugMode holds kDebugModeOn.
// Off at start. Main-thread state.
constexpr FourCharCode kDebugModeOn = MakeFourCharCode("dBug");
extern FourCharCode DebugMode;
bool IsDebugMode();
// Turns debug mode on for the rest of the run: nothing in the program turns it off again
// (the tests' process-state reset does).
void EnterDebugMode();
