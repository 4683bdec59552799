// Fuzz target of the items and jobs importers' reading of a source: any bytes run through
// the check pass (which writes nothing) of a new document's default Products or Jobs map
// (the first byte chooses), in the tab formats with and without a line of names. Every line
// is built, its flags derived and checked; the run ends, the document keeps no item or job
// and no job number is handed out.
#include <cstdint>
#include <cstdlib>

#include "accounting/reference_numbers.h"
#include "foundation/memory.h"
#include "foundation/object.h"
#include "import/fuzz_document_util.h"
#include "import/import_jobs.h"
#include "import/import_map.h"
#include "import/import_products.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/text_file_memory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static import_fuzz::CFuzzDocument document("tablefuzz");
  if (size == 0) return 0;
  const std::int16_t table = (data[0] & 1) ? kJobTable : kProductTable;
  CMapList map = BuildDefaultImportMap(table);
  map.format = (data[0] & 2) ? kFormatTabsWithNames : kFormatTabs;
  if (data[0] & 4) map.options |= kMapPricesInclusive;
  // A worked-out job code exercises the job sequence, which checking must leave alone.
  if ((data[0] & 8) && table == kJobTable) map.entries[0].kind = kMapWorkItOut;
  HandOverImportMap(map);
  CMemTextFile* file = import_fuzz::SourceFile(data, size);
  const ReferenceGlobals counters = ReferenceServices().Globals();
  {
    Owned<CImport> importer(table == kJobTable ? static_cast<CImport*>(new CImportJob) : new CImportProd);
    importer->OpenSource(file);
    ImportResult result;
    result.importAfterCheck = 0;
    importer->Run(result);
    if (result.created != 0) std::abort();
  }
  if (ReferenceServices().Globals().jb != counters.jb) std::abort();
  Owned<CSelection> all(NewSelection(table));
  all->SelectAll();
  if (all->Count() != 0) std::abort();
  file->Dispose();
  return 0;
}
