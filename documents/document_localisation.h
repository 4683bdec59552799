// The localisation of the open document, applied when it has been opened: the country
// type and tax names of its country letter and sub-locale (foundation/spelling.h), and its
// own currency symbol and placement in the number formatter (the locale's symbol when it
// has none), and its home currency code for rates and conversions (accounting/currency.h).
#pragma once

#include <string>

// The document's locale code: its country letter, or letter "-" sub-locale ("C-QC"); the
// program's current country letter when the document has none. The tax table reads it.
std::string DocumentLocaleCode();
// Applies the open document's localisation (gGlobal must be loaded).
void ApplyDocumentLocalisation();
