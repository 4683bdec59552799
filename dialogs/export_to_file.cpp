#include "dialogs/export_to_file.h"

#include <string>

#include "documents/privileges.h"
#include "export/selection_text_export.h"
#include "foundation/dialog_utils.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "records/data/tables/privilege_numbers.h"
#include "storage/text_file.h"
#include "storage/destination_text_file.h"
#include "storage/text_file_prompts.h"

namespace {

}  // namespace

OSErr ExportRecordsToFile(CSelection& records, const char* defaultName, const RecordsExporter& exporter) {
  if (!CheckPrivilege(kExportingPrivilege, false)) return kExportStopped;
  Str255 name = {0};
  StringToPStr(defaultName, name);
  CDestinationTextFile* file = AskSaveTextFile(name);
  if (!file) return kExportStopped;
  const std::string path = file->Destination();
  OSErr error = noErr;
  {
    const StInteractiveExport interactive;  // the user chose the file: progress shows, with Stop
    error = exporter(records, file);
  }
  // Only a whole export takes the path's place; a stopped or failed one leaves what was there.
  if (error == noErr) error = file->Commit();
  file->Dispose();
  if (error != noErr) {
    if (error != kExportStopped)
      DoAlert("The export could not be written", path.c_str(), 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
  }
  return error;
}
