// The fast paths of the platform's own layers (platform/, its drawing and window layers),
// which lie below the switches' table (foundation/path_switches.h): foundation sets these
// from gFastPaths each time it sets that (at start, at a process reset and in its scopes),
// so the table and BV_GENERAL_PATHS turn them as they turn every other fast path. A program
// without foundation keeps the defaults.
#pragma once

struct SPlatformPaths {
  bool textLayouts = true;  // gFastPaths.textLayouts
  bool settingsByIdentity = true;  // gFastPaths.settingsByIdentity
};

inline SPlatformPaths gPlatformPaths;
