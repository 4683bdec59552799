/*
 * Turns a table number into a newly made importer, through two switches that share no table, so a
 * number known to one function gives null from the other.
 */
#include "import/table_importers.h"

#include "import/import_assets.h"
#include "import/import_contacts.h"
#include "import/import_job_sheet.h"
#include "import/import_jobs.h"
#include "import/import_names.h"
#include "import/import_payments.h"
#include "import/import_products.h"
#include "import/import_recipes.h"
#include "import/import_user_records.h"
#include "import/transaction_importer.h"
#include "records/schema_tables.h"

// A new object is made on each call, so no state carries over between runs.
CImport* NewMappedImporter(std::int16_t table) {
  switch (table) {
    case kTransactionTable: return new CImportTrn;
    case kNameTable: return new CImportNames;
    case kProductTable: return new CImportProd;
    case kJobTable: return new CImportJob;
    case kPaymentsTable: return new CImportPayment;
    case kJobSheetTable: return new CImportJobEntry;
    case kAssetTable: return new CImportAsset;
    default: return nullptr;
  }
}

// Kept apart from the mapped importers because these classes are returned through a different base
// type, CFixedLayoutImport.
CFixedLayoutImport* NewFixedLayoutImporter(std::int16_t table) {
  switch (table) {
    case kContactsTable: return new CImportContactPerson;
    case kBuildTable: return new CImportBuild;
    case kMemoTable: return new CImportContactMemo;
    case kUserTable: return new CImportUser;
    case kUser2Table: return new CImportUser2;
    default: return nullptr;
  }
}
