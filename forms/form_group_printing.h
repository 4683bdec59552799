// Printing a Form Group (form_group_file.h): its member layouts print one after another
// through PrintLayoutFile, as if they were one multi-page form. A pause member "#" stops
// the run for a change of paper until the user goes on (Stop ends it); a member that is
// missing from both forms folders is named in message 202 and left out; a member that
// fails to print ends the run. Only the first member of each stretch between pauses asks
// for the printer's settings. Output kept in a file gives each member after the first a
// file of its own ("Invoices.pdf", "Invoices-2.pdf", ...), so no member's pages replace
// another's. Main thread.
#pragma once

#include <cstdint>
#include <string>

class CFormPrinter;
class CSelection;
class CXPrinter;
struct FormGroup;

// Prints the members as PrintLayoutFile prints one layout (the same arguments; device may
// be null). A member that is itself a group is refused (it would print without end).
// False when no member printed, a member failed (errorText says why) or the run was
// stopped at a pause (errorText empty).
bool PrintFormGroup(CFormPrinter& printer, const FormGroup& group, CSelection* selection, const std::string* message,
                    std::int32_t outputKind, bool askSettings, CXPrinter* device, std::string& errorText);
