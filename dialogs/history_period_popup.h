// Pop-ups of history periods: a number of periods from the first period with data, with a
// separator before each year, replacing the pop-up's items (the report settings' period
// pop-ups, a script's "#PER" items). Empty without an open document's periods. Main thread.
#pragma once

class CPopup;

void FillHistoryPeriodItems(CPopup& popup, int count);
