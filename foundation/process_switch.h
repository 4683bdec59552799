// A process-wide on/off switch read from the environment, for the fast ways of doing a thing
// that tests run both ways (the table of them is foundation/path_switches.h): name=0 turns a
// switch that is on by default off, name=1 turns one that is off on.
#pragma once

// The switch's setting from the environment variable name: byDefault unless it says the
// other ("0" for a switch on by default, "1" for one off by default).
bool SwitchFromEnvironment(const char* name, bool byDefault);
// The same from a variable's value (null when it is not set).
bool SwitchFromSetting(const char* setting, bool byDefault);
