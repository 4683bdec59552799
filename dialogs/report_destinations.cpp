/*
 * Translates between the lines of an output popup and report destination numbers, with one table
 * supplying both, so popup entry n is always table row n - 1.
 */
#include "dialogs/report_destinations.h"

#include <cstdlib>

#include "controls/popup.h"
#include "dialogs/data/report_settings_destinations_table.h"
#include "platform/tsv_table.h"
#include "reports/report_device.h"

using dialogs_data::kReportSettingsDestinationsTable;

void AppendReportDestinations(CPopup& popup) {
  const TsvTable& t = kReportSettingsDestinationsTable;
  for (std::size_t row = 0; row < t.rows; ++row) popup.AppendLiteralItem(t.Cell(row, t.Column("text")));
}

std::int32_t ReportSettingsDestination(std::int16_t entry) {
  const TsvTable& t = kReportSettingsDestinationsTable;
  // Testing entry < 1 first keeps a negative entry from becoming a huge unsigned row number.
  if (entry < 1 || std::size_t(entry) > t.rows) return kReportPreview;
  return std::atoi(t.Cell(std::size_t(entry - 1), t.Column("destination")));
}

// The first matching row wins.
std::int16_t ReportSettingsEntry(std::int32_t destination) {
  const TsvTable& t = kReportSettingsDestinationsTable;
  for (std::size_t row = 0; row < t.rows; ++row)
    if (std::atoi(t.Cell(row, t.Column("destination"))) == destination) return std::int16_t(row + 1);
  return 1;
}
