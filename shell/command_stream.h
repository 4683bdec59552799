// The command stream's syntax: a command line is a command word and parameters written
// name, "=", a delimiter byte, the value and the same delimiter; a line beginning "=" is
// the evaluate command. Also the conventions every command handler shares for reading
// parameter values, the per-command number-formatter options and the log form of a list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/associative_list.h"

// Splits line in place into its command word (left in line) and its parameters (appended
// to parameters). False on a malformed parameter ("[ERROR] malformed parameter" or
// "[ERROR] unmatched param delimiter" logged), the line then holding the unparsed rest from
// the failing parameter on. Whatever the line holds afterwards may be logged and echoed in
// replies, so every secret in it (a secret parameter's value, a log-in text's or a URL's
// password, also inside an unclosed value) is written as "***". With convertAnsi, a value that is not valid UTF-8 is read as
// Windows-1252 and converted.
bool ParseCommandParameters(std::string& line, AssociativeList& parameters, bool convertAnsi = false);

// A switch that is on only when its value is exactly "true".
bool IsTrueSwitch(const AssociativeList& parameters, std::string_view name);
// A flag that is off only for "false", "no" and "0"; missing or empty is on.
bool FlagWithFalseSet(const AssociativeList& parameters, std::string_view name);
// The leading decimal digits of the value (after an optional sign), 0 when there are none.
std::int32_t DecimalParameter(const AssociativeList& parameters, std::string_view name);

// Applies "dateorder", "datesep", "cur_sym" and "cur_end" to the number formatter; returns
// the date order to put back after the command.
char ApplyPerCommandOptions(const AssociativeList& parameters);
// Puts the number formatter's date order back.
void RestoreDateOrder(char savedOrder);

// The list as the "Cmd:" log line shows it: every secret (pass, docpass and their kin) and
// the password of a "login" value or of a URL's user part written as "***".
std::string ParameterListLogText(const AssociativeList& parameters);
