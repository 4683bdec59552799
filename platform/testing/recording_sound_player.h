// A sound player for tests: it plays nothing and keeps the ids of the sounds asked for, in
// order, with the size of each one's bytes.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/sound_player.h"

struct RecordingSoundPlayer : SoundPlayer {
  std::vector<std::int32_t> played;
  std::vector<std::size_t> sizes;
  void Play(std::int32_t id, std::string_view wave) override {
    played.push_back(id);
    sizes.push_back(wave.size());
  }
};

// Installs a recording player for the scope of a test and takes it away after.
struct RecordingSoundPlayerScope {
  RecordingSoundPlayer player;
  SoundPlayer* previous = CurrentSoundPlayer();
  RecordingSoundPlayerScope() { SetSoundPlayer(&player); }
  ~RecordingSoundPlayerScope() { SetSoundPlayer(previous); }
  RecordingSoundPlayerScope(const RecordingSoundPlayerScope&) = delete;
  RecordingSoundPlayerScope& operator=(const RecordingSoundPlayerScope&) = delete;
};
