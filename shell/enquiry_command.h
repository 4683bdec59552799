// "enquiry": the figures of an enquiry window (an account's balances or movements, the
// sales or purchases of a name or item by period, an item's stock, a name's payments
// history) as tab-separated text. The enquiries lie above the shell; the composition root
// installs their text routine.
#pragma once

#include <optional>
#include <string>

class AssociativeList;

// The text, or nothing with error set.
using EnquiryTextRoutine = std::optional<std::string> (*)(const AssociativeList& parameters, std::string& error);
// Installs the routine (null: the command answers that enquiries are not available).
void SetEnquiryTextRoutine(EnquiryTextRoutine routine);
