// The crash report made when the process ends after a broken invariant. On Linux the
// report is a folder under the program's data folder ("Crash Reports/<time>-<pid>/")
// holding a copy of the attached file (the log, as written) and "reason.txt".
#pragma once

#include <string>

// Makes a crash report attaching the file at path (null or missing: no attachment) and
// the reason text (null: none). Errors are ignored: the process is ending. Returns the
// report's folder, or an empty text when it could not be made.
std::string SendCrashReport(const char* path, const char* reason = nullptr);

// The folder that holds the crash reports, "<ProgramDataFolder>Crash Reports/".
std::string CrashReportsFolder();
