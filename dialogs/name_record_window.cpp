/*
 * Finds a name by its code and runs its record window modally on a selection holding just that
 * name, with a request carrying the selection in and leftovers out.
 */
#include "dialogs/name_record_window.h"

#include "accounting/record_rewrite.h"
#include "foundation/dialog_utils.h"
#include "foundation/object.h"
#include "dialogs/code_field_check.h"
#include "dialogs/record_window_request.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "ui/framework/form.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window_factory.h"

bool ShowNameRecord(const std::string& code, CBureaucrat* owner) {
  Owned<CSelection> names(NewSelection(kNameTable));
  if (code.empty() || SearchText(*names, kSearchNew, NameFields::Code, code) != 1) {
    SysBeep();
    return false;
  }
  names->GoToFirst();
  RecordWindowRequest request;
  // The request takes over the selection here, so names no longer frees it.
  request.selection = names.release();
  if (auto* window = dynamic_cast<CForm*>(new_by_enum(kNameWindowType)))
    RunModalForm(window, kNameWindowForm, &request, owner);
  // Whatever the request still holds is disposed, even when no window was created.
  if (request.record) request.record->Dispose();
  if (request.selection) request.selection->Dispose();
  return true;
}
