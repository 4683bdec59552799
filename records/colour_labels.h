// The labels of the record colours 0-7: the default ones (data/tables/colour_labels.tsv)
// and the seam through which the document gives its own.
#pragma once

#include <cstdint>

#include "foundation/types.h"

// The document's own label of colour (1-7) of a table: true with the label set, false for
// the default label. Installed by the document globals while a document is open.
using DocumentColourNameProc = bool (*)(std::int16_t table, std::int16_t colour, StringPtr name);
void SetDocumentColourNameRoutine(DocumentColourNameProc routine);  // null: none
// The installed routine's answer; false (name untouched) without one.
bool DocumentColourLabel(std::int16_t table, std::int16_t colour, StringPtr name);

// The default label of a colour: "None", "Orange", "Red", ... for 0-7; colours outside
// 0-7 count as 0.
const char* DefaultColourLabel(std::int16_t colour);

// The colour of a label typed for a table's Colour field: a single digit is that colour;
// else the first of the document's labels 1-7 of the table equal to it, then the first of
// the default labels 0-7; 0 when none is.
std::int16_t FindColourIndex(ConstStr255Param label, std::int16_t table);

// The colour-label check of search-and-replace: empty, "None", one character "0" to "7",
// or one of the document's seven colour labels of the table.
bool IsValidCategoryLabel(ConstStr255Param text, std::int16_t table);
