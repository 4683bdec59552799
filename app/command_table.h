// The table of the commands the application object answers (data/app_commands.tsv): for
// each command number its menu title, the privileges that guard it and in which order they
// are tested against an open remembered window, the handler that acts, and the window the
// command opens (FORM, class, modality) with whether this program has that window yet.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// When the guard is tested.
enum class EGuardOrder {
  kNone,    // no remembered window: the guard, then the handler
  kFront,   // an open remembered window comes to the front before the guard
  kGuard,   // the guard first, then the remembered window
  kAction,  // the handler tests the guard itself, after a check of its own
};

struct AppCommandRow {
  std::int32_t command = 0;
  std::string title;                     // as the menu shows it ("&" marks the mnemonic); "" when none
  std::vector<std::int16_t> privileges;  // in the order tested
  bool anyPrivilege = false;             // either one will do (tested quietly)
  EGuardOrder order = EGuardOrder::kNone;
  std::string action;   // the handler's name; "script:<call>" and "link:<code>[:<parameter>]" carry theirs
  std::int16_t form = 0;  // FORM of the window opened; 0 for none
  std::string windowClass;
  std::string how;      // "modal", "modeless", "list", "list-modal"; "" for no window
  bool windowMissing = false;  // this program has no such window yet
};

// Every row, in menu order.
const std::vector<AppCommandRow>& AppCommandRows();
// The row of a command number; null when no row names it.
const AppCommandRow* FindAppCommand(std::int32_t command);
// A title as a user reads it: without "&" marks, the shortcut after a tab and a trailing
// "...".
std::string PlainCommandTitle(const std::string& title);
