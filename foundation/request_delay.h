// The network's pacing switches of a run: the delay the server connection waits before each
// request and the slow-link flag. Set by the shell's "open", "reconnect" and "import"
// commands and by the script built-in _PigMode; read by the request writer and by Val.
#pragma once

#include <cstdint>

// Milliseconds the server connection waits before each request (set by "open" and
// "reconnect" with nice=, reset by "import", set by _PigMode); 0 when off.
extern std::int32_t RequestDelay;
// The link to the server is slow: Val asked to then evaluates on the server.
extern bool SlowNetworkFlag;

// The delay before each request from now on, in milliseconds; below 0 is none.
void DelayRequests(std::int32_t milliseconds);
// The link to the server is taken for slow from now on, or no longer.
void MarkNetworkSlow(bool slow);
