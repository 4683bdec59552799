// What the script functions of output ask of the layers above them: the preview window
// shows the spool document of a DoReport or DoForm "preview", and the custom report that
// runs a script changes its columns for SetReportColumnWidth. The composition root
// installs both; until then (runs without windows, no report running) nothing is shown
// and no column changes. Main thread.
#pragma once

#include <cstdint>
#include <string>

// Shows the spool document at path under title at scale (1.0 for 100%); the file stays
// the caller's. True when a preview showed it.
using SpoolFilePreviewRoutine = bool (*)(const std::string& title, const std::string& path, float scale);
void SetSpoolFilePreviewRoutine(SpoolFilePreviewRoutine routine);
bool ShowSpoolFilePreview(const std::string& title, const std::string& path, float scale);

// Gives the last column of the running report whose name matches pattern (letter case
// ignored, '@' and '?' wildcards) the width in points and lays the columns out again.
// False when no report is running or no column matches.
using ReportColumnWidthRoutine = bool (*)(const std::string& pattern, std::int16_t points);
void SetReportColumnWidthRoutine(ReportColumnWidthRoutine routine);
bool SetRunningReportColumnWidth(const std::string& pattern, std::int16_t points);
