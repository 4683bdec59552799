// Fuzz target of the transaction importer's reading of a source: any bytes run through the
// check pass (which writes nothing) of a new document's default transaction map, without
// and with a key column, in the tab formats with and without a line of names. Every
// transaction is assembled, worked out and checked; the run ends and the document keeps no
// transaction. It runs with the import's fast paths on and off, which must say the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "accounting/reference_numbers.h"
#include "documents/document_open.h"
#include "documents/global.h"
#include "documents/new_document.h"
#include "foundation/app_flags.h"
#include "foundation/dates.h"
#include "foundation/log.h"
#include "foundation/memory.h"
#include "foundation/object.h"
#include "import/fuzz_document_util.h"
#include "import/import_fast_paths.h"
#include "import/import_map.h"
#include "import/transaction_importer.h"
#include "platform/ui_port.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "selection/selection_engine.h"
#include "storage/text_file_memory.h"

namespace {

// The shared fuzz document with two periods of a year ending 31 December 2023.
struct CTransactionFuzzDocument : import_fuzz::CFuzzDocument {
  CTransactionFuzzDocument() : CFuzzDocument("trnfuzz") {
    SetUpNewDocumentPeriods(MakeDate(31, 12, 2023), MakeDate(29, 2, 2024));
  }
};

std::vector<std::string> gSaid;

void KeepMessage(bool isError, const char* text) {
  if (isError) gSaid.emplace_back(text);
}

// The check pass of the source's bytes: what it reported, and its count of errors last.
std::vector<std::string> CheckPass(const CMapList& map, const std::uint8_t* data, std::size_t size) {
  HandOverImportMap(map);
  CMemTextFile* file = import_fuzz::SourceFile(data, size);
  gSaid.clear();
  const MessageCallbackProc earlier = InstallMessageCallback(KeepMessage);
  {
    Owned<CImportTrn> importer(new CImportTrn);
    importer->OpenSource(file);
    ImportResult result;
    result.importAfterCheck = 0;
    importer->Run(result);
    if (result.created != 0 || !importer->Written().empty()) std::abort();
    gSaid.push_back(std::to_string(result.errors));
  }
  InstallMessageCallback(earlier);
  file->Dispose();
  return gSaid;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static CTransactionFuzzDocument document;
  if (size == 0) return 0;
  CMapList map = BuildDefaultImportMap(kTransactionTable);
  map.format = (data[0] & 1) ? kFormatTabsWithNames : kFormatTabs;
  map.keyField = std::int8_t((data[0] & 2) ? 1 : (data[0] & 4) ? -4 : 0);
  if (data[0] & 8) map.options |= kMapCreateNames | kMapCreateJobs;
  const ReferenceGlobals counters = ReferenceServices().Globals();
  std::vector<std::string> said[2];
  for (const bool fast : {true, false}) {
    StImportFastPaths fastPaths(fast);
    said[fast] = CheckPass(map, data, size);
  }
  if (said[true] != said[false]) std::abort();
  // Checking hands out no reference for good.
  if (ReferenceServices().Globals().jnCounter != counters.jnCounter) std::abort();
  Owned<CSelection> all(NewSelection(kTransactionTable));
  all->SelectAll();
  if (all->Count() != 0) std::abort();
  return 0;
}
