// The default font of report and form output: one process-wide name that the application
// sets at start from the report font preference and that the output of reports, forms and
// canvases reads. Kept here until the output subsystem takes it over.
#pragma once

#include <string_view>

// Length byte and at most 62 bytes; "Arial" until SetDefaultFontName runs. Main thread.
extern unsigned char DefaultFontName[63];

// Sets DefaultFontName to name, or "Arial" when name is empty, cut to 31 bytes without
// splitting a UTF-8 sequence.
void SetDefaultFontName(std::string_view name);
