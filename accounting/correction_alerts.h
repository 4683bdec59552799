// How the correction operations (cancel, contra, write-off, refunds) refuse: the alert or numbered
// error message the user sees, with the same text handed back to the caller, and the words
// of the correction commands (string list 142) that fill their alert parameter ^0.
#pragma once

#include <cstdint>
#include <string>

// Shows the alert (kind 2) and returns its text: the message, and the detail after a
// space when there is one.
std::string AlertRefusal(const std::string& message, const std::string& detail = "");
// Shows numbered error message number (kind 2 error, 4 note) with the alert parameters as
// set, and returns its text as shown (^0 substituted).
std::string MessageRefusal(int kind, int number);
// The locked-record alert of a correction: "Records are locked" and "Another user has the
// records locked for writing. The <operation> can not proceed at this time.", naming the
// user who holds them when the server said.
std::string LockedRecordsRefusal(const std::string& operation);

// Entry index of string list 142 ("Cancel ^0", "cheque", ..., "Contra", "Write-off").
std::string CorrectionWord(std::int16_t index);
constexpr std::int16_t kWordCancel = 1;
constexpr std::int16_t kWordContra = 5;
constexpr std::int16_t kWordWriteOff = 6;
// Sets alert parameter ^0 / ^index (0 to 3), leaving the others as they are.
void SetAlertParam0(const std::string& text);
void SetAlertParam(int index, const std::string& text);
