/*
 * Holds the process-wide report preferences and carries leading and Auto Scale to and from the
 * preferences block of the document globals. Setting output preferences changes memory alone;
 * keeping the page layout changes memory first and then the block, from which a later read
 * restores both values.
 */
#include "reports/report_preferences.h"

#include <algorithm>

#include "documents/global.h"
#include "documents/global_preferences.h"
#include "foundation/process_state.h"
#include "script/builtins/report_operation.h"

ReportPreferences gReportPreferences;

namespace {
const ProcessStateReset kResetReportPreferences(&ForgetReportPreferences);
}  // namespace

void SetReportOutputPreferences(const ReportOutputPreferences& preferences) {
  // Leading takes 0 as a real value, so only a negative one means unchanged, while a size of 0 is
  // skipped.
  if (!preferences.fontName.empty()) gReportPreferences.fontName = preferences.fontName;
  if (preferences.fontSize > 0) gReportPreferences.fontSize = preferences.fontSize;
  if (preferences.leading >= 0) gReportPreferences.leading = preferences.leading;
}

void KeepReportPageLayout(bool autoScale, std::int16_t leading) {
  gReportPreferences.autoScale = autoScale;
  gReportPreferences.leading = leading;
  if (!gGlobal) return;
  PreferencesBlock block = PreferencesOf(*gGlobal);
  // Stored inverted: true under this key means Auto Scale is off.
  if (const PrefKeyInfo* info = FindPrefKey(MakeFourCharCode("sasc"))) block.SetBoolean(std::size_t(info->offset), !autoScale);
  if (const PrefKeyInfo* info = FindPrefKey(MakeFourCharCode("lead"))) block.SetShort(std::size_t(info->offset), leading);
}

void ForgetReportPreferences() { gReportPreferences = ReportPreferences(); }

void ReadStoredReportPreferences() {
  if (!gGlobal) return;
  PreferencesBlock block = PreferencesOf(*gGlobal);
  if (const PrefKeyInfo* info = FindPrefKey(MakeFourCharCode("lead")))
    gReportPreferences.leading = std::clamp<std::int16_t>(block.Short(std::size_t(info->offset)), 0, 6);
  if (const PrefKeyInfo* info = FindPrefKey(MakeFourCharCode("sasc")))
    gReportPreferences.autoScale = !block.Boolean(std::size_t(info->offset));
}
