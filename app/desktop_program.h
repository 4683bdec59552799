// The windowed program is an image of its own, brantovale-desktop, beside the command-line
// program in its folder: a run that asks for windows replaces the command-line program with
// it, so that the many runs without windows (expressions, scripts, imports, exports) load
// none of the window layers' code and tables.
#pragma once

#include <string>
#include <vector>

// The windowed program's file name, and its path beside the running program's image.
inline constexpr const char* kDesktopProgramName = "brantovale-desktop";
std::string DesktopProgramPath();

// Replaces this process with the windowed program, run with the same arguments (argv[0]
// kept, so that the toolkit's program name and the window manager's class are unchanged) and
// environment. It returns only when the program cannot run, having said so on standard
// error: the caller runs the command-line shell instead.
void StartDesktopProgram(const std::vector<std::string>& arguments);
