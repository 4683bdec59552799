/*
 * Runs page set-up on a report seeded with the stored printer record; the record is copied back
 * and saved only once the user accepts.
 */
#include "dialogs/stored_page_setup.h"

#include "output/print_options.h"
#include "reports/report_device.h"
#include "server/document_files.h"

bool RunStoredPageSetup(std::int16_t optionsId) {
  CXDataFile* file = GetDocumentResourceFile();
  if (!file) return false;
  CPrintOptions options;
  options.Load(file, optionsId);
  CReport report;
  report.Setup(nullptr, &options.printRecord, nullptr);
  if (!report.PageSetup()) return false;
  options.printRecord = report.printRecord;
  options.Save(file, optionsId);
  return true;
}
