// Playing sounds: a sound player takes the bytes of a WAVE file (wave_sound.h) and plays them
// without waiting; a sound asked for while another plays cuts that one off. The program
// installs the ALSA player at start (alsa_sound_player.h); with none installed nothing is
// played. Main thread; a player does its work on its own thread.
#pragma once

#include <cstdint>
#include <string_view>

class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  // Starts playing sound id, whose WAVE bytes live as long as the program, and returns at
  // once. A sound that cannot be played is dropped without a word to the caller.
  virtual void Play(std::int32_t id, std::string_view wave) = 0;
};

// Installs the player (null: none); the caller keeps it alive while installed.
void SetSoundPlayer(SoundPlayer* player);
SoundPlayer* CurrentSoundPlayer();
