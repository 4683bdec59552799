// View Related Record: the record window of the record a code field names, run modally on
// that record, from a record window's code field (F2 or Ctrl+down arrow). Names open the
// name window, jobs the job window and products the item window. Main thread.
#pragma once

#include <cstdint>
#include <string>

// Runs the window of the one record of the table whose code field holds code. Beeps and
// answers false when no record (or more than one) has it; else whether the user accepted
// the window.
bool RunRelatedRecordWindow(std::int16_t table, std::int16_t codeField, const std::string& code);
