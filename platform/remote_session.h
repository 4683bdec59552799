// Whether the program runs in a remote-desktop session, where pictures drawn behind panels
// cost more than they give. Linux keeps no such system setting, so the session's environment
// stands in for it: a secure-shell log-in (SSH_CONNECTION or SSH_CLIENT), a remote-desktop
// server's session (XRDP_SESSION), or an X display on another host ("host:0", not ":0",
// "unix:0" or "localhost:0"). Any thread.
#pragma once

// Looks up an environment variable as getenv does (nullptr when unset).
using EnvironmentLookup = const char* (*)(const char* name);

// The session's environment as lookup gives it (the process's own by default).
bool IsRemoteSession(EnvironmentLookup lookup = nullptr);
