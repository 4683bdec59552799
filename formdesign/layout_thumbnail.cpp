/*
 * Prints a layout file through a form printer set to the thumbnail output. The file's extension
 * gives its type, the type gives the sample records and the printer, and PrintLayoutFile does the
 * rest. Of the failures, only a failed print is logged here.
 */
#include "formdesign/layout_thumbnail.h"

#include <memory>

#include "forms/form_group_file.h"
#include "forms/form_printer.h"
#include "forms/layout_printing.h"
#include "foundation/log.h"
#include "records/selection.h"
#include "reports/api_form.h"
#include "reports/report_file.h"
#include "storage/file_spec.h"
#include "storage/file_types.h"
#include "storage/x_data_file.h"

bool MakeLayoutThumbnail(const std::string& path) {
  CFileSpec spec;
  spec.SetPath(path.c_str());
  const FourCharCode type = FileTypeFromExtension(spec.GetExtension());
  if (type == 0 || IsFormGroupFile(path)) return false;
  std::unique_ptr<CSelection> records(type == kFormLayoutType ? nullptr : MakeSampleSelection(type));
  // When there are no sample records, for whatever reason, the printer is the one for
  // kFormLayoutType.
  Owned<CFormPrinter> printer(MakeFormPrinter(records ? type : kFormLayoutType));
  if (!printer) return false;
  printer->Init();
  printer->singleSheet = true;
  std::string error;
  if (PrintLayoutFile(*printer, path, records.get(), nullptr, kFormOutputThumbnail, false, nullptr, error)) return true;
  LogMessage("[ERROR] the thumbnail of %s could not be made: %s", path.c_str(), error.c_str());
  return false;
}
