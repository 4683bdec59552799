/*
 * Runs a caller-supplied exporter on a text file the user picks, and deletes that file if the
 * exporter fails. A missing privilege, a dismissed dialog and a stopped export share one result
 * code.
 */
#include "lists/export_to_file.h"

#include <filesystem>
#include <string>

#include "documents/privileges.h"
#include "export/selection_text_export.h"
#include "foundation/dialog_utils.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "storage/text_file.h"
#include "storage/text_file_prompts.h"

namespace {

constexpr std::int16_t kExporting = 45;

}  // namespace

OSErr ExportRecordsToFile(CSelection& records, const char* defaultName, const RecordsExporter& exporter) {
  if (!CheckPrivilege(kExporting, false)) return kExportStopped;
  Str255 name = {0};
  StringToPStr(defaultName, name);
  CTextFile* file = AskSaveTextFile(name);
  if (!file) return kExportStopped;
  // Copied now because the path is still needed after the file object is disposed.
  const std::string path = file->GetPath();
  OSErr error = noErr;
  {
    const StInteractiveExport interactive;  // the user chose the file: progress shows, with Stop
    error = exporter(records, file);
  }
  file->Dispose();
  if (error != noErr) {
    // With an error code remove() doesn't throw, and the export's own error is still returned.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    // A stop was the user's choice, so it brings no alert.
    if (error != kExportStopped)
      DoAlert("The export could not be written", path.c_str(), 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
  }
  return error;
}
