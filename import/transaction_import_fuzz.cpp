// Fuzz target of the transaction importer's reading of a source: any bytes run through the
// check pass (which writes nothing) of a new document's default transaction map, without
// and with a key column, in the tab formats with and without a line of names. Every
// transaction is assembled, worked out and checked; the run ends and the document keeps no
// transaction.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "accounting/reference_numbers.h"
#include "documents/document_open.h"
#include "documents/global.h"
#include "documents/new_document.h"
#include "foundation/app_flags.h"
#include "foundation/dates.h"
#include "foundation/memory.h"
#include "foundation/object.h"
#include "import/import_map.h"
#include "import/transaction_importer.h"
#include "platform/ui_port.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "selection/selection_engine.h"
#include "storage/text_file_memory.h"

namespace {

// A new document in a private folder, open for the whole run and removed at its end.
class CFuzzDocument {
 public:
  CFuzzDocument() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp ? tmp : "/tmp") + "/trnfuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    mFolder = pattern;
    InstallSelectionEngine();
    HeadlessFlag = true;
    InstallCurrentSchema();
    TheHeadlessUIPort().Reset();
    gGlobal->SetDefaults();
    const std::string path = mFolder + "/Books.brantovale";
    if (!NewDocument(path.c_str(), OpenDocumentOptions()).opened) std::abort();
    SetUpNewDocumentPeriods(MakeDate(31, 12, 2023), MakeDate(29, 2, 2024));
  }
  ~CFuzzDocument() {
    CloseDocument(false);
    std::error_code ignored;
    std::filesystem::remove_all(mFolder, ignored);
  }

 private:
  std::string mFolder;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static CFuzzDocument document;
  if (size == 0) return 0;
  CMapList map = BuildDefaultImportMap(kTransactionTable);
  map.format = (data[0] & 1) ? kFormatTabsWithNames : kFormatTabs;
  map.keyField = std::int8_t((data[0] & 2) ? 1 : (data[0] & 4) ? -4 : 0);
  if (data[0] & 8) map.options |= kMapCreateNames | kMapCreateJobs;
  HandOverImportMap(map);
  auto* file = new CMemTextFile;
  Handle bytes = nullptr;
  PtrToHand(data + 1, &bytes, std::int32_t(size - 1));
  file->SetHandle(bytes);
  const ReferenceGlobals counters = ReferenceServices().Globals();
  {
    Owned<CImportTrn> importer(new CImportTrn);
    importer->OpenSource(file);
    ImportResult result;
    result.importAfterCheck = 0;
    importer->Run(result);
    if (result.created != 0 || !importer->Written().empty()) std::abort();
  }
  // Checking hands out no reference for good.
  if (ReferenceServices().Globals().jnCounter != counters.jnCounter) std::abort();
  Owned<CSelection> all(NewSelection(kTransactionTable));
  all->SelectAll();
  if (all->Count() != 0) std::abort();
  file->Dispose();
  return 0;
}
