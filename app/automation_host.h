// The automation object of the windowed program: what it asks of the application (open,
// close, quit, busy state, links) and the timer that serves its calls from the main loop.
// Started with the window layer of a windowed run; without a session bus the program goes
// on without it (logged).
#pragma once

class CWindowSystem;

// Registers the automation object on the session bus (once per process) and serves its
// calls every 33 ms on the window system's loop.
void StartAutomationService(CWindowSystem& windows);
