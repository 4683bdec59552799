#include "storage/storage_services.h"

#include <string>

#include "foundation/dialog_utils.h"
#include "foundation/name_utils.h"
#include "platform/startup_code.h"
#include "storage/file_types.h"
#include "storage/special_folders.h"
#include "storage/text_file_temp.h"

namespace {

// A new empty temporary file of the type, closed; its path, or "" when none could be made.
std::string MakeEmptyTempFile(FourCharCode type) {
  CTextFile* file = MakeTempFile(type);
  if (!file) return {};
  std::string path = file->GetPath();
  file->Close();
  file->Dispose();
  return path;
}

}  // namespace

BV_STARTUP_CODE void InstallStorageServices() {
  SetKnownExtensionTest(IsKnownExtension);
  SetTempFileMaker(MakeEmptyTempFile);
  InstallProgressMessages();
  // The program's own file: the About box names it, and files go beside it when no local
  // document is open (most runs never ask).
  InitProgramFileSpec();
}
