// Fuzz target of the accounts importer: any bytes imported as a chart of accounts (the
// first byte's low bit says whether the first line holds headings, the next whether
// existing accounts are updated) into a new document whose chart is put back to the
// built-in one before each input. Whatever the text, every account keeps exactly one ledger.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "documents/document_open.h"
#include "documents/global.h"
#include "foundation/app_flags.h"
#include "foundation/object.h"
#include "import/account_import.h"
#include "platform/ui_port.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "selection/selection_engine.h"

namespace {

// A new document in a private folder, open for the whole run and removed at its end.
class CFuzzDocument {
 public:
  CFuzzDocument() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp ? tmp : "/tmp") + "/acdfuzz-XXXXXX";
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

 private:
  std::string mFolder;
};

std::int32_t Count(std::int16_t table) {
  Owned<CSelection> all(NewSelection(table));
  all->SelectAll();
  return all->Count();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static CFuzzDocument document;
  if (size == 0) return 0;
  ImportBuiltinChartOfAccounts();
  ImportResult result;
  ImportAccountsText(std::string(reinterpret_cast<const char*>(data + 1), size - 1), (data[0] & 1) != 0,
                     (data[0] & 2) != 0, result);
  if (Count(kLedgerTable) != Count(kAccountTable)) std::abort();
  return 0;
}
