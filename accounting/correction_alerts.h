// The refusals of the correction commands (cancel, refunds, the Select step): an alert or a
// numbered message shown to the user, whose text the command also hands back to its caller,
// and the alert parameters and words (string list 142) their texts use. Main thread.
#pragma once

#include <cstdint>
#include <string>

// Shows the alert message/detail (kind 2) and returns "message detail" ("message" without a
// detail).
std::string RefuseWithAlert(const std::string& message, const std::string& detail = "");
// Shows numbered message number with its kind and returns its text with the alert
// parameters substituted.
std::string RefuseWithMessage(int kind, int number);
// Word index of string list 142 ("Cancel ^0", "cheque", "receipt", "invoice", ...).
std::string CorrectionWord(std::int16_t index);
// Sets alert parameter index (0 to 3) to text, leaving the others.
void SetAlertParam(int index, const std::string& text);
