// The output popup of the report and analysis settings windows: its entries (Preview,
// Printer, Email, HTML File, ...) in the order of data/report_settings_destinations.tsv,
// each standing for a report destination number. Main thread.
#pragma once

#include <cstdint>

class CPopup;

// Appends the destinations' texts to the popup.
void AppendReportDestinations(CPopup& popup);
// The destination of the popup's entry (1-based; Preview for an entry outside the list), and
// the entry of a destination (the first for one the popup does not offer).
std::int32_t ReportSettingsDestination(std::int16_t entry);
std::int16_t ReportSettingsEntry(std::int32_t destination);
