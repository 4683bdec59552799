/*
 * Keeps one unowned pointer to the installed player, null at first.
 */
#include "platform/sound_player.h"

namespace {
SoundPlayer* sPlayer = nullptr;
}  // namespace

void SetSoundPlayer(SoundPlayer* player) { sPlayer = player; }

SoundPlayer* CurrentSoundPlayer() { return sPlayer; }
