// Fuzz-target support of the importers: a new document in a private folder, open for the
// whole run (the program's services installed as a headless run installs them) and removed
// at its end.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "documents/document_open.h"
#include "documents/global.h"
#include "foundation/app_flags.h"
#include "foundation/memory.h"
#include "platform/ui_port.h"
#include "records/schema_tables.h"
#include "selection/selection_engine.h"
#include "storage/text_file_memory.h"

namespace import_fuzz {

class CFuzzDocument {
 public:
  // folderPrefix names the private folder ("acdfuzz" gives acdfuzz-XXXXXX in TMPDIR).
  explicit CFuzzDocument(const char* folderPrefix) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp ? tmp : "/tmp") + "/" + folderPrefix + "-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    mFolder = pattern;
    InstallSelectionEngine();
    HeadlessFlag = true;
    InstallCurrentSchema();
    TheHeadlessUIPort().Reset();
    gGlobal->SetDefaults();
    const std::string path = mFolder + "/Books.brantovale";
    if (!NewDocument(path.c_str(), OpenDocumentOptions()).opened) std::abort();
  }
  ~CFuzzDocument() {
    CloseDocument(false);
    std::error_code ignored;
    std::filesystem::remove_all(mFolder, ignored);
  }
  CFuzzDocument(const CFuzzDocument&) = delete;
  CFuzzDocument& operator=(const CFuzzDocument&) = delete;

 private:
  std::string mFolder;
};

// The fuzz input after its first byte (which the targets read as options) as an import's
// source file; the caller disposes of it after the importer.
inline CMemTextFile* SourceFile(const std::uint8_t* data, std::size_t size) {
  auto* file = new CMemTextFile;
  Handle bytes = nullptr;
  PtrToHand(data + 1, &bytes, std::int32_t(size - 1));
  file->SetHandle(bytes);
  return file;
}

}  // namespace import_fuzz
