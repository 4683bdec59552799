// The dispatch of the commands that reach the application object (a menu choice, an
// accelerator or a link that no window took): the row of data/app_commands.tsv decides
// which privileges guard the command and in which order, against the remembered window
// the command brings to the front, and which handler acts. A command whose window this
// program does not have yet runs the operation without it where one exists, else tells the
// user which window is missing. Main thread; safe to call again from inside a handler.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/command_table.h"

// What one dispatch did.
struct AppCommandOutcome {
  const AppCommandRow* row = nullptr;   // null: no row names the number (ignored)
  std::vector<std::int16_t> tested;     // privileges tested, in order
  bool refused = false;                 // a privilege was missing (the user was told)
  bool broughtToFront = false;          // an open remembered window came to the front
  bool missingWindow = false;           // the user was told the window is missing
  bool ran = false;                     // the handler acted (window opened or operation run)
};

AppCommandOutcome DispatchAppCommand(std::int32_t command);

// The alert of a command whose window is missing: "Not available" / "This version of
// Brantovale has no \"<title>\" window."
void ShowMissingWindow(const AppCommandRow& row);

