/*
 * Chooses a route and a table for a source brought to a list, and keeps the document setting that
 * asks for the configuration window first. DecideImportSource takes that setting as a parameter
 * and does not read it from gGlobal, so a caller passes in what ImportAsksEveryTime returns or a
 * choice of its own. Its tests run from content to name to table, and the first that matches wins.
 */
#include "import/import_source.h"

#include "documents/document_hooks.h"
#include "documents/general_data.h"
#include "documents/global.h"
#include "foundation/object.h"
#include "foundation/str_case.h"
#include "import/fixed_layout_import.h"
#include "import/importer.h"
#include "import/statement_import.h"
#include "import/table_importers.h"
#include "records/schema_tables.h"

const char kCannotImportHere[] = "cannot import here";

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// The bits of the import settings that ask for the Import Field Order window every time.
constexpr std::int16_t kAskEveryTimeBits = 0x4 | 0x8;

bool NamedOFX(std::string_view name) {
  return name.size() >= 4 && StrCaseEqual(name.substr(name.size() - 4), ".ofx");
}

// Answers by building the importers and dropping them at once; Owned frees both. Transactions
// count as importable without asking NewMappedImporter.
bool HasImporter(std::int16_t table) {
  Owned<CImport> mapped(table == kTransactionTable ? nullptr : NewMappedImporter(table));
  Owned<CFixedLayoutImport> fixed(NewFixedLayoutImporter(table));
  return table == kTransactionTable || mapped || fixed;
}

}  // namespace

bool ImportAsksEveryTime() { return (gGlobal->Short(kShortImportSettings) & kAskEveryTimeBits) != 0; }

// Turning it on adds 0x8 and leaves 0x4 alone. Turning it off clears both, since either bit reads
// as on: settings 0x5 become 0x1.
void SetImportAsksEveryTime(bool ask) {
  if (ask == ImportAsksEveryTime() || DocumentHooks().IsReadOnly()) return;
  const std::int16_t settings = gGlobal->Short(kShortImportSettings);
  gGlobal->SetShort(kShortImportSettings, std::int16_t(ask ? settings | 0x8 : settings & ~kAskEveryTimeBits));
  if (DocumentHooks().IsServerClient())
    SaveGeneralData(nullptr);
  else
    gGlobal->WriteArea(kShortsArea);
}

ImportSourceDecision DecideImportSource(std::int16_t table, std::string_view name, std::string_view head, bool shift,
                                        bool askEveryTime) {
  ImportSourceDecision decision;
  // The swap to payments comes before the tests, so the later comparisons with kTransactionTable
  // fail when Shift is held.
  decision.table = table == kTransactionTable && shift ? std::int16_t(kPaymentsTable) : table;
  head = head.substr(0, kImportSourceHeadBytes);
  // A name ending in .ofx skips the content test, even for a head that begins "<?xml".
  if (!NamedOFX(name)) {
    const std::string_view body = head.substr(0, 3) == kByteOrderMark ? head.substr(3) : head;
    const bool sgml = head.find("DATA:OFXSGML") != std::string_view::npos;
    if (body.substr(0, 5) == "<?xml" || sgml) {
      const bool statement = sgml || head.find("<?OFX") != std::string_view::npos;
      decision.route = decision.table == kTransactionTable && statement ? ImportRoute::kStatement : ImportRoute::kXML;
      return decision;
    }
  }
  if (decision.table == kTransactionTable && IsStatementSource(name, head)) {
    decision.route = ImportRoute::kStatement;
  } else if (decision.table == kAccountTable) {
    decision.route = ImportRoute::kAccounts;
  } else if (decision.table == kLedgerTable) {
    decision.route = ImportRoute::kBudgets;
  } else if (decision.table == kAssetCatTable) {
    decision.route = ImportRoute::kAssetCategories;
  } else if (decision.table >= 0 && HasImporter(decision.table)) {
    decision.route = askEveryTime || shift ? ImportRoute::kConfigure : ImportRoute::kImporter;
  }
  return decision;
}

bool ImportRouteChecksFirst(ImportRoute route) {
  return route == ImportRoute::kAccounts || route == ImportRoute::kBudgets || route == ImportRoute::kConfigure ||
         route == ImportRoute::kImporter || route == ImportRoute::kXML;
}
