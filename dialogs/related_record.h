// The record window of a name, job, product or account, made by the window factory from its
// table: View Related Record runs it modally on the record a code field names, from a record
// window's code field (F2 or Ctrl+down arrow); a drill from another window opens it modeless.
// Names open the name window, jobs the job window, products the item window and accounts the
// account window. Main thread.
#pragma once

#include <cstdint>
#include <string>

class CSelection;

// Runs the window of the one record of the table whose code field holds code. Beeps and
// answers false when no record (or more than one) has it; else whether the user accepted
// the window.
bool RunRelatedRecordWindow(std::int16_t table, std::int16_t codeField, const std::string& code);

// Opens the record window of the table modeless on selection (its current record shown),
// which this takes: the window keeps it, else it is disposed. False when the table has no
// record window here or the window could not be built.
bool OpenRecordWindowOn(std::int16_t table, CSelection* selection);
