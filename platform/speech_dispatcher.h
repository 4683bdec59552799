// The speech engine of the desktop's speech service (speech-dispatcher): each voice is a
// connection of its own, started by the service's client library (which may start the
// service); its end and cancel notices mark the voice finished.
#pragma once

#include "platform/speech.h"

SpeechEngine& SpeechDispatcherEngine();
