#include "app/composition_root.h"

#include "admin/utf8_conversion.h"
#include "foundation/log.h"
#include "output/pdf_document.h"
#include "platform/drawing/graphics.h"
#include "records/schema_tables.h"
#include "script/builtins/builtin_table.h"
#include "selection/selection_engine.h"
#include "shell/program_version.h"
#include "storage/storage_services.h"

void InstallProgramServices() {
  // Files and folders: known extensions, temporary files, progress texts.
  InstallStorageServices();
  // Selections of record files: the local search, sort and find engine.
  InstallSelectionEngine();
  // The record tables of documents of the current version.
  InstallCurrentSchema();
  // The built-in functions in every name table the parser fills.
  InstallBuiltinFunctions();
  // Documents of older versions are converted to UTF-8 as they are opened.
  InstallUTF8Conversion();
  // Fonts for drawing through fontconfig; without any, text draws as boxes.
  if (!InstallDrawingLayer()) LogMessage("[ERROR] no fonts found: text cannot be drawn");
  // PDF output names the program and its version as its creator.
  InstallPdfCreator(ProgramVersionText());
}
