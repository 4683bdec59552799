// Custom window definitions as text. A definition is a FORM resource list (type 'form':
// 'fhdr' 0 and 'fitm' 1..n, form_template.h); outside the document it travels as
//   - JSON (written and read): {"ID":..,"title":..,"bounds":{ "left": l, "top": t,
//     "right": r, "bottom": b},"kind":..,"flags":..,"positioning":..,"numitems":..,
//     "comments":..,"items":[ LF item, LF item LF ]} with members joined by "," and no
//     other white space; empty name, title and comments are left out;
//   - the older text form (read only): an "fhdr_v1" header line and "fitm_v1" item lines
//     of tab-separated fields.
// Strings of both forms escape backslash, LF, CR and tab as \\ \n \r \t; the JSON form
// also escapes '"' and other control bytes (\u00XX). Failures raise Exception code 0
// "bad item type", "bad rect", "not a hdr" or "bad json"; WindowDefinitionFromText keeps
// what it read before one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scriptide/windows/form_template.h"

// A whole definition in memory. hasHeader is false for a FORM without its 'fhdr' record.
struct FormDefinition {
  bool hasHeader = false;
  FormHeader header;
  std::vector<CTemplate> items;  // items[i] is 'fitm' i + 1
};

// The FORM bytes of a definition, and back (a list that is not one gives an empty
// definition; items are read for 1..numitems while present).
std::string FormDefinitionBytes(const FormDefinition& definition);
FormDefinition ReadFormDefinition(const std::string& bytes);

// The JSON form of the FORM bytes. Raises "bad item type" for an item of no known kind.
std::string FormDefinitionToJSON(const std::string& bytes);
std::string FormHeaderToJSON(const FormHeader& header);
std::string FormItemToJSON(const CTemplate& item);

// The FORM bytes of a definition text in either form; never fails: whatever was read
// before the first error is kept ("" and text that is neither form give a FORM without
// records).
std::string WindowDefinitionFromText(std::string_view text);

// The text form's lines.
FormHeader ParseHeaderLine(std::string_view line);
CTemplate ParseItemLine(std::string_view line);

// Helpers of both forms.
std::int16_t ItemKindFromName(std::string_view name);          // 1-16, else "bad item type"
std::int16_t ItemFlagsFromWords(std::string_view text);         // substring search, case kept
std::uint8_t SizingFromName(std::string_view name);             // 0 when not a sizing name
std::int8_t EditTypeFromName(std::string_view name);            // 1 when not a type name
FormRect ParseBoundsText(std::string_view text);                // "[ %d, %d, %d, %d]"
std::string EscapeDefinitionText(std::string_view text);
std::string UnescapeDefinitionText(std::string_view text);      // cut to 255 bytes
