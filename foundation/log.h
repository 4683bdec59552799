// LogMessage: the one call through which every part of the system reports. Lines go to
// the log file "Logs/<LogFileName>" in the program's data folder once OpenLogFile has run
// (before that, to standard error only), and are echoed to standard error unless quiet
// or the echo is turned off (SetLogLinesEchoed).
// Also the process-wide values and locks set up before the program's entry runs.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/types.h"
#include "platform/thread_annotations.h"

// Formats through the system's own engine (my_vsnprintf/my_vsprintf); the compiler checks
// the format as printf's, so a length-prefixed string goes in as a C string. The first word gives the level: "[ERROR] ", "[FAIL] " or "[INFO] ". Any thread;
// the whole call runs inside LogLock, so lines never interleave.
void LogMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The last levelled message without its level word ("[FAIL]  x" leaves " x").
std::string GetLastMessage();

// Called inside LogLock for every line: isError for "[ERROR] " lines, whose text comes
// without the level word; other lines come whole. Null when none is installed.
using MessageCallbackProc = void (*)(bool isError, const char* text);
extern MessageCallbackProc MessageCallback;
// Installs callback (null: none) under LogLock and answers the one it replaces, which a
// caller that chains passes lines on to and puts back when it is done.
MessageCallbackProc InstallMessageCallback(MessageCallbackProc callback);

// Whether log lines are echoed on standard error (on at start; QuietFlag silences them
// too). The interactive shell turns it off unless asked to be verbose: its answers on the
// terminal then carry no log lines, which still go to the log file.
void SetLogLinesEchoed(bool echoed);

// Called once at start-up: sets the log file in the "Logs" folder that later lines are
// appended to. The folder and the file are made where missing by the first line or the
// first ask for the path (gFastPaths.logMadeAtFirstUse), else here: a run that logs nothing
// touches neither.
void OpenLogFile();

// A line that opens a log of this size or more first rotates the old logs: the log
// becomes number 0, number n becomes n + 1, at most nine numbered ones are kept, and the
// line starts a new log.
constexpr std::uint64_t kLogRotationSize = 4 * 1024 * 1024;

// Gives the platform's UI port its hooks into the log: alerts and questions are logged,
// their texts localised, built-in error texts found. The program's start-up and the test
// main call it once.
void InstallUIPortHooks();

// The full path of the log file, made where missing; empty until OpenLogFile has run.
std::string LogFilePath();

// When on, the log file stays open between lines (heavy logging from scripts); when off,
// every line opens, appends and closes it.
void SetKeepLogOpen(bool keepOpen);

// From the idle routine (mode 0), the script editor (1) or shutdown (2): closes the log
// file held open by KeepLogOpen after 1200 idle ticks, or at once for mode 2, switching
// KeepLogOpen off. Nothing when no log file is held open.
void CloseLogFileIfIdle(int mode);

// Process-wide locks: LogLock is held for the whole of every LogMessage call (the message
// callback runs inside it); FolderWalkLock is held around every folder traversal, so one
// walk runs at a time. Both are recursive.
extern CRecursiveMutex LogLock;
extern CRecursiveMutex FolderWalkLock;

// StartTick, the tick count taken at load, is declared with Ticks in dates.h.

// "Brantovale Zint": product and edition, for the data folder and alert titles.
extern const Str255 ProductName;
// "Brantovale_Zint.log" unless the -L option gives another name.
extern Str255 LogFileName;
// Blank, line feed, carriage return, tab, form feed and vertical tab, in that order.
extern const char WhitespaceChars[7];
