// FORM resources: the window definitions of the program, read from its compiled resources
// (type "FORM", 16-bit id) or from a definition handle. A definition is a resource list
// ("MooM", type "Form") of one 'fhdr' record 0 (the window) and 'fitm' records 1..numitems
// (the items); records are found by tag and number, so their order in the bytes does not
// matter. The byte layout of both records is scriptide/windows/form_template.h's.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/types.h"
#include "scriptide/windows/form_template.h"

class CBlobList;
class CResource;

// Results besides the list reader's 997, 998 and 999.
constexpr OSErr kFormNotFound = -192;     // no such FORM resource
constexpr OSErr kFormNoHeader = -193;     // no 'fhdr' record 0
constexpr OSErr kFormMissingItem = -194;  // numitems names an 'fitm' record that is not there

// Reads the list of a definition and its header. Answers the list (the caller disposes its
// resources and it) with err 0, or null with the error.
CBlobList* ReadFormHeader(Handle definition, FormHeader& header, OSErr& err);
// Reads one 'fitm' record from its start into item; the fields its kind does not store
// keep their values, so one template serves every item of a definition.
void ReadFormItem(CTemplate& item, CResource* record);
// Appends the item's fields to the record in the same order and widths.
void WriteFormItem(const CTemplate& item, CResource* record);

// The header and the items 1..numitems of a definition, checked whole.
OSErr ReadFormDefinition(Handle definition, FormHeader& header, std::vector<CTemplate>& items);
// The same for the program's FORM resource id.
OSErr LoadFormResource(std::int16_t id, FormHeader& header, std::vector<CTemplate>& items);
