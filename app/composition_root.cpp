#include "app/composition_root.h"

#include "admin/utf8_conversion.h"
#include "documents/global_preferences.h"
#include "documents/password_required.h"
#include "foundation/dialog_utils.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "output/pdf_document.h"
#include "platform/drawing/graphics.h"
#include "platform/window/window_layer_handle.h"
#include "records/schema_tables.h"
#include "script/builtins/builtin_table.h"
#include "script/builtins/record_fields.h"
#include "script/compiler/code_signing_builtins.h"
#include "selection/selection_engine.h"
#include "shell/program_version.h"
#include "storage/storage_services.h"

namespace {

// The display whose bell the system beep rings, while a windowed run has one open.
CX11Host* sBellHost = nullptr;
const ProcessStateReset kResetBellHost([] { sBellHost = nullptr; });

}  // namespace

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
  // PDF output names the program and its version as its creator.
  InstallPdfCreator(ProgramVersionText());
}

WindowLayerHandle OpenWindowLayer(bool windowed) {
  WindowLayerHandle layer = OpenWindowLayerHandle(windowed);
  sBellHost = WindowLayerDisplay(*layer);
  SetBeepHook(sBellHost ? +[] {
    if (sBellHost) RingDisplayBell(*sBellHost);
  } : nullptr);
  return layer;
}
