// The report designer's trial run: Print (command 9) runs the report the window holds as
// it stands, unsaved, through the report runner's in-memory road (reports/run/report_run.h):
// the settings dialog asks for the destination and range (Cancel runs nothing), the
// interpreter runs the window's parts, columns and cells, and a failing run puts the
// designer's selection on the cell, else the part, where it stopped. Holding Alt when
// Print is chosen writes the interpreter's trace into a log file in the private temporary
// folder, opened afterwards, and keeps the output of a failing run. The definition of
// CRGForm::RunReport lives here. Main thread.
#pragma once

#include <string>

// Makes the trace log of a run of the report named name in folder (ending in '/'):
// "<name>.log", or "<name> (i).log" for the first i = 1, 2, ... not yet taken, created
// exclusively (never through a link), mode 0600. Returns the open descriptor with path
// set, or -1 when none could be made.
int CreateTraceLogFile(const std::string& folder, const std::string& name, std::string& path);

// Shows a finished trace log (the desktop's handler for the file by default); a test seam
// may replace it (null restores the default).
using TraceLogViewer = bool (*)(const std::string& path);
void SetTraceLogViewer(TraceLogViewer viewer);
