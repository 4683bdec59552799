// The one road from finished spooled output to the preview window: a report or form run
// for the Preview destination hands its spool file here. The window layer installs the
// shower at start-up; until then (the shell, scripts without windows) nothing shows it and
// the spool file stays where it is for the caller. Main thread.
#pragma once

#include <string>

// Shows the spool document at spoolPath (which the shower then owns and deletes when its
// preview is closed) under title; scale is the print scale (1.0 for 100%); reportPath names
// the report file that made it (empty for none), which the preview can run again. True
// when a preview took the file.
using SpoolPreviewShower = bool (*)(const std::string& spoolPath, const std::string& title, float scale,
                                    const std::string& reportPath);
void InstallSpoolPreviewShower(SpoolPreviewShower shower);
bool ShowSpoolPreview(const std::string& spoolPath, const std::string& title, float scale = 1.0f,
                      const std::string& reportPath = {});
