#include "app/composition_root.h"

#include "admin/utf8_conversion.h"
#include "documents/global_preferences.h"
#include "documents/password_required.h"
#include "foundation/log.h"
#include "import/api_import.h"
#include "output/pdf_document.h"
#include "platform/drawing/graphics.h"
#include "records/schema_tables.h"
#include "script/builtins/builtin_table.h"
#include "script/builtins/record_fields.h"
#include "script/compiler/code_signing_builtins.h"
#include "script/compiler/script_host_services.h"
#include "selection/selection_engine.h"
#include "shell/import_command.h"
#include "shell/program_version.h"
#include "storage/storage_services.h"

void InstallProgramServices() {
  // Alerts and questions of the headless UI port go to the log.
  InstallUIPortHooks();
  // Files and folders: known extensions, temporary files, progress texts.
  InstallStorageServices();
  // Selections of record files: the local search, sort and find engine.
  InstallSelectionEngine();
  // The record tables of documents of the current version.
  InstallCurrentSchema();
  // The built-in functions in every name table the parser fills.
  InstallBuiltinFunctions();
  // Record fields and record methods of loop variables in expressions.
  InstallRecordFields();
  // Documents of older versions are converted to UTF-8 as they are opened.
  InstallUTF8Conversion();
  // A document protected by a single password asks for it in "Password Required".
  InstallPasswordRequiredWindow();
  // Fonts for drawing through fontconfig, loaded at the first font request; without any,
  // text draws as boxes.
  InstallDrawingLayer([] { LogMessage("[ERROR] no fonts found: text cannot be drawn"); });
  // Scripts keep their code-signing identities in the user's credential store.
  InstallIdentityStore(&CredentialsFilePath);
  // The head script host: the document's scripts and the handlers of its events (log-in,
  // posting), loaded after a command-line open with -z or -Z and unloaded at close.
  InstallScriptHosts();
  // PDF output names the program and its version as its creator.
  InstallPdfCreator(ProgramVersionText());
  // The shell's import command runs the shared import operation of the import subsystem.
  SetImportOperation(&APIImport);
}
