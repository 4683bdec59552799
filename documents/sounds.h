// The program's sounds: WAVE resources it carries (platform/window/resources/sounds), played
// without waiting through the installed sound player (platform/sound_player.h). A run without
// windows plays nothing. Which sounds a user hears is up to the preferences: "All Sound
// Effects" (the preference 'sile', silent when set) for the log-in, connection and coach-tip
// sounds, and the bank reconciliation's own two ('clik' for a tick, 'unck' for a tick taken
// off). Main thread.
#pragma once

#include <cstdint>

enum : std::int16_t {
  kMarkSound = 128,         // a line ticked; a plug-in signed
  kUnmarkSound = 129,       // a tick taken off or refused; a plug-in unsigned
  kNoticeSound = 130,
  kConnectedSound = 131,    // logged in to a document, connected to the server
  kTipSound = 134,          // a coach tip that asks to be heard
  kReconnectedSound = 135,  // the server connection re-established
};

// Plays sound resource id; nothing in a run without windows or without a player. A sound the
// program does not carry is logged.
void PlaySoundResource(std::int16_t id);
// Whether the user's sound effects are on ("All Sound Effects": 'sile' clear).
bool SoundEffectsOn();
// Plays sound id when the sound effects are on.
void PlaySoundEffect(std::int16_t id);

// The bank reconciliation's sounds: mark for a tick ('clik', "Play Click Sound"), else a tick
// taken off or refused ('unck', "Play Unclick Sound").
bool ReconciliationSoundOn(bool mark);
// Turns that sound on or off (Ctrl+1, Ctrl+0 in the reconciliation's list) and saves the
// preferences.
void SwitchReconciliationSound(bool mark);
// Plays kMarkSound or kUnmarkSound when its preference is on.
void PlayReconciliationSound(bool mark);
