// The document-globals values that the foundation reads (the rounding mode and the
// sample-document marker), held as plain process-wide values with their defaults until
// the document lifecycle loads them from an open document's general data.
#pragma once

#include <cstdint>

// The document's rounding mode: 1 rounds halves up (toward plus infinity); any other
// value rounds halves to the even neighbour. 0 before a document is loaded.
extern std::int16_t RoundingMode;

// The signed 32-bit general-data field that is negative only in the sample document
// supplied with the program. 0 before a document is loaded.
extern std::int32_t gSampleDocumentMarker;

// Sets RoundingMode from the rounding byte of the general data, sign-extended to 16 bits.
void SetRoundingModeFromByte(std::uint8_t roundingByte);
// Sets gSampleDocumentMarker from the general data's field.
void SetSampleDocumentMarker(std::int32_t marker);

// True when the open document is the sample document.
bool IsSampleDocument();

// Puts every value back to its default (no document loaded); registered with the
// process-state reset.
void ResetDocumentSettings();
