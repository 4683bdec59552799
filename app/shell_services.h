// The services of every run, windowed or not, installed once at start-up before the command
// line is read: the engine (files, records, selections, expressions, documents), scripts,
// imports, exports, reports, forms, mail and analysis. What a run without windows asks of
// the windows (progress, the busy cursor, the debugger, a journal's rollback, a report's
// settings) is answered as a windowless run answers it. The command-line program installs
// these alone; the windowed program installs the window services over them
// (composition_root.h).
#pragma once

void InstallShellServices();
