// Pop-ups of history periods: a number of periods from the first period with data, with a
// separator before each year, replacing the pop-up's items (the report settings' period
// pop-ups, a script's "#PER" items). Empty without an open document's periods. Main thread.
#pragma once

class CPopup;

void FillHistoryPeriodItems(CPopup& popup, int count);

// The periods a report's period popups offer: the 92 periods of the ledger window from the
// first with data, a divider before each new year. Items and periods convert through
// CPeriods' history items (with separators).
constexpr int kReportHistoryPeriods = 92;
void FillReportPeriodPopup(CPopup& popup);
