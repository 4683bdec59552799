/*
 * Keeps one unowned pointer to the installed engine, null at first.
 */
#include "platform/speech.h"

namespace {
SpeechEngine* sEngine = nullptr;
}  // namespace

void SetSpeechEngine(SpeechEngine* engine) { sEngine = engine; }

SpeechEngine* CurrentSpeechEngine() { return sEngine; }
