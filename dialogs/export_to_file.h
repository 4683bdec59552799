// File > Export... of a list window: the highlighted records written through one of the
// table's exports into a text file the user names. Main thread.
#pragma once

#include <cstdint>
#include <functional>

#include "foundation/types.h"

class CSelection;
class CTextFile;

// File > Export...: the highlighted rows into a text file the user names.
constexpr std::int32_t kExportListCommand = 1001;

// An export of the records into the file (null: none offered); 0, kExportStopped after
// Stop, else the first file error.
using RecordsExporter = std::function<OSErr(CSelection& records, CTextFile* file)>;

// Without the Exporting privilege (the user is told), or when the save prompt is cancelled,
// nothing is written and kExportStopped is returned. A file the export could not finish is
// removed again, and an error other than Stop is shown with the file's path.
OSErr ExportRecordsToFile(CSelection& records, const char* defaultName, const RecordsExporter& exporter);
