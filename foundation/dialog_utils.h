// Three small user dialogs: confirming the deletion of records, choosing a colour, and
// the beep. They go through the UI port, so a headless run logs and answers from it.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/types.h"

// Asks whether the selected records may be deleted: kind indexes string list 132 (name,
// reason for one, reason for several; 0 means "items"), busy records cannot be deleted,
// deletable ones can. False when nothing is deletable (after telling the user) or the
// user does not choose "Delete".
bool ConfirmDeleteItems(int kind, int busy, int deletable);

// The colour picker as the window framework installs it: runs the picker modally for
// colour (red in the low byte), changing colour only when the user accepts; kNoRoom when
// the modal levels are all in use (10 open) and no picker was shown.
enum class ColourPickerResult { kAccepted, kCancelled, kNoRoom };
using ColourPickerRunner = ColourPickerResult (*)(std::uint32_t& colour);
void SetColourPickerRunner(ColourPickerRunner runner);
// Lets the user choose a colour, with prompt (or null) as alert parameter ^0. True and
// the chosen colour stored when the user accepts; false when cancelled or when no picker
// can be shown (headless, no picker installed, or no modal level left: logged and beeped).
bool ChooseColour(std::uint32_t* colour, ConstStr255Param prompt);

// The system's default beep, skipped in headless runs.
void SysBeep();
// The beep itself (the window framework installs one); none by default.
using BeepHook = void (*)();
void SetBeepHook(BeepHook hook);

// Progress message index (string list 136) with ^0 to ^3 filled from the alert parameters.
std::string ProgressMessageText(int index);
// Makes the progress window show these texts (start-up).
void InstallProgressMessages();
