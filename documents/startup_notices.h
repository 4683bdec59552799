// The notices a document posts as reminder messages when it opens: the names to call back
// (memos whose recall date has come), and, while the document's "Overdue Warnings At
// Startup" setting is on, the overdue debtor and creditor invoices and the creditor
// invoices whose prompt-payment discount is about to expire.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/dates.h"

// The general-data flag of "Overdue Warnings At Startup" (document preferences).
constexpr int kBooleanOverdueWarnings = 64;

// How many days ahead expiring discounts are looked for: 5 on a Thursday or Friday (so the
// weekend is covered), else 3.
int DiscountWarningDays(Date1904 today);
// The call-back text of the names in order: "Call A, B, C" - once the text holds more than
// 60 bytes and names remain, " and N others" (N counting the rest) ends it; at most 255
// bytes. Empty for no names.
std::string CallBackText(const std::vector<std::string>& names);

// Posts the notices (through the document hooks' PostReminderMessage, which a read-only
// document ignores): the call-back reminder always, the invoice notices only with the
// setting on. Nothing is posted for an empty selection.
void ShowStartupWarnings();
