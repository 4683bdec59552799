/*
 * Walks the desktop's open windows to tell whether one of them still uses a given code.
 * InstallRecordWindowServices hands the one static object here to the document record services, so
 * it must outlive their use of it.
 */
#include "recwin/open_record_windows.h"

#include <algorithm>
#include <array>
#include <string>

#include "documents/document_services.h"
#include "foundation/app_flags.h"
#include "foundation/pstring.h"
#include "records/schema_tables.h"
#include "dialogs/record_window.h"
#include "ui/framework/desktop.h"
#include "ui/framework/window.h"

namespace {

constexpr std::array<std::int16_t, 7> kAskedForms = {14242, 20745, 19699, 3114, 19833, 8637, 29146};
// These forms must also stand in kAskedForms, which is tested first.
constexpr std::array<std::int16_t, 4> kTaxPopupForms = {20745, 19699, 3114, 19833};

CRecordWindowServices sServices;

bool In(const auto& forms, std::int16_t form) { return std::find(forms.begin(), forms.end(), form) != forms.end(); }

}  // namespace

bool CRecordWindowServices::AnyRecordWindowOpen(std::int16_t table, ConstStr255Param code, const void* leaveOut) {
  if (HeadlessFlag || !gDesktop) return false;
  const std::string text = PStrToString(code);
  for (std::int32_t i = gDesktop->normalWindows.Count(); i >= 1; --i) {
    auto* window = static_cast<CWindow*>(gDesktop->normalWindows.ItemAt(i));
    auto* form = dynamic_cast<CDForm*>(window ? window->Director() : nullptr);
    if (!form || !In(kAskedForms, form->formID)) continue;
    // The cast to void gives the address of the whole object, which can be compared with the
    // untyped leaveOut.
    if (dynamic_cast<const void*>(form) == leaveOut) continue;
    if (auto* record = dynamic_cast<CRForm*>(form); record && record->record && record->record == leaveOut) continue;
    // The code is not compared here: one such window is enough.
    if (table == kTaxRateTable && In(kTaxPopupForms, form->formID)) return true;
    if (form->RefersToCode(table, text)) return true;
  }
  return false;
}

void InstallRecordWindowServices() { SetDocumentRecordServices(&sServices); }
