/*
 * Holds two document values as plain globals and registers their reset to 0 with the process
 * state.
 */
#include "foundation/document_settings.h"

#include "foundation/process_state.h"

std::int16_t RoundingMode = 0;
std::int32_t gSampleDocumentMarker = 0;

void SetRoundingModeFromByte(std::uint8_t roundingByte) {
  // The cast through int8_t keeps the sign: byte 0xFF becomes -1, not 255.
  RoundingMode = static_cast<std::int16_t>(static_cast<std::int8_t>(roundingByte));
}

void SetSampleDocumentMarker(std::int32_t marker) { gSampleDocumentMarker = marker; }

bool IsSampleDocument() { return gSampleDocumentMarker < 0; }

void ResetDocumentSettings() {
  RoundingMode = 0;
  gSampleDocumentMarker = 0;
}

namespace {

const ProcessStateReset kResetDocumentSettings(&ResetDocumentSettings);

}  // namespace
