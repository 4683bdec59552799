// Process-wide state (installed services and hooks, caches, counters) is returned to its
// start-up values by one call: every unit that owns such state registers a reset for it
// from its own .cpp, and the test main runs them all before every test.
#pragma once

// Adds a function that returns one unit's process-wide state to its start-up values.
// Called during static initialisation, from the translation unit that holds the state.
void RegisterProcessStateReset(void (*reset)());

// Puts the platform's state back (the UI port, the progress window), then runs every
// registered reset, in the order they were registered. Not thread-safe: the caller makes
// sure no other thread touches process-wide state meanwhile.
void ResetProcessState();

// Registers a reset at namespace scope: `const ProcessStateReset kReset([] { gThing = {}; });`
struct ProcessStateReset {
  explicit ProcessStateReset(void (*reset)()) { RegisterProcessStateReset(reset); }
};
