// What scripts append to the pop-up items of their windows (AppendPopupItems): a ";" list
// of items with the pop-up conventions ("(-" a separator, a leading "(" a disabled item),
// or one of two special texts that replace every item: exactly "#PER", the 92 history
// periods from the first period with data with a separator before each year, and
// "#COLOUR" followed by one byte and a table name, the colour choices of that table
// ("None", a separator, then the seven colours under the document's labels for the table,
// else the default ones). Main thread.
#pragma once

#include <string>

class CPopup;

constexpr int kScriptPopupHistoryPeriods = 92;

void AppendScriptPopupItems(CPopup& popup, const std::string& items);
