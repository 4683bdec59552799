/*
 * Runs the analysis preferences window on a request and copies flags and format back only when it
 * was accepted.
 */
#include "dialogs/report_preferences_request.h"

#include "ui/framework/form.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window_factory.h"

bool EditAnalysisPreferences(std::int16_t& reportSettings, std::vector<CCustomControl>& controls,
                             std::string& transactionFormat) {
  CForm* window = new_by_enum_as<CForm>(kAnalysisPreferencesWindowType);
  if (!window) return false;
  std::optional<std::string> format;
  if (!transactionFormat.empty()) format = transactionFormat;
  // Going through uint16_t stops sign extension: settings of -32768 become 0x8000, not 0xFFFF8000.
  ReportPrefsRequest prefs{std::uint16_t(reportSettings), false, false, &controls, &format};
  if (!RunModalForm(window, kAnalysisPreferencesForm, &prefs, nullptr)) return false;
  reportSettings = std::int16_t(prefs.flags);
  transactionFormat = format.value_or("");
  return true;
}
