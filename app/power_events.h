// What the machine's power and lid mean for the windowed program. A server connection does
// not survive a sleep: before the machine sleeps, or when it runs on battery with its lid
// shut, the server document closes at once, unsaved windows discarded without questions.
// A fatal failure with the lid shut is only logged (app/quoms_app.h), so that no alert waits
// on a sleeping machine.
#pragma once

#include "shell/power_notice_bus.h"

class CWindowSystem;

// Process-wide; the lid starts open.
struct PowerState {
  bool onMains = false;
  bool lidOpen = true;
};
const PowerState& ThePowerState();

// Logs the notice and acts on it: a suspend disconnects, battery with the lid shut too.
void HandlePowerNotice(const PowerNotice& notice);

// Only while connected to a server: closes the document without a question (the reason is
// logged). Inside an alert or a modal window it cannot, and the program ends; a close that
// leaves the connection standing ends it too.
void EmergencyDisconnect(const char* reason);

// The windowed program listens to the system bus's power notices from its event loop.
void StartPowerNotices(CWindowSystem& windows);
