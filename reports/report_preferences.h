// The report preferences the report device reads: the report font and size, the space
// between lines and the Auto Scale setting of the page margins. Process-wide (main thread);
// the application or the open document sets them, tests reset them.
#pragma once

#include <cstdint>
#include <string>

struct ReportPreferences {
  std::string fontName = "Verdana";
  std::int16_t fontSize = 10;
  std::int16_t leading = 0;  // points between lines, 0 to 6
  bool autoScale = true;     // fit reports to the page and stretch the stretch column
};

extern ReportPreferences gReportPreferences;

// The leading and Auto Scale the program's preferences hold (the Page Margins window keeps
// them there) become this run's: read at start, after the preferences are loaded. Without
// the document globals nothing changes.
void ReadStoredReportPreferences();
// The leading and Auto Scale the Page Margins window was given become this run's and are kept
// in the program's preferences for later runs (when the document globals are there).
void KeepReportPageLayout(bool autoScale, std::int16_t leading);
// The run's report preferences end with it: back to the defaults, until the next start reads
// the stored ones.
void ForgetReportPreferences();

struct ReportOutputPreferences;
// The output preferences (font, size, leading) of this and later runs, as the shell's
// "doreport" and the script built-in DoReport give them; empty or out-of-range parts leave
// theirs unchanged.
void SetReportOutputPreferences(const ReportOutputPreferences& preferences);
