/*
 * Plays embedded sounds after consulting the preferences. General effects and reconciliation
 * sounds each check their own preference byte, then meet in PlaySoundResource, which looks up the
 * bytes and hands them to the current player. The switch flips a byte in the open document's
 * globals and saves the preferences.
 */
#include "documents/sounds.h"

#include "documents/global.h"
#include "documents/global_preferences.h"
#include "foundation/app_flags.h"
#include "foundation/log.h"
#include "platform/embedded_resources.h"
#include "platform/sound_player.h"

namespace {

constexpr char kWaveType[] = "WAVE";
constexpr FourCharCode kSilentKey = MakeFourCharCode("sile"), kClickKey = MakeFourCharCode("clik"),
                       kUnclickKey = MakeFourCharCode("unck");

// The preference's byte in the block, or null when the table lacks it as a boolean.
unsigned char* PreferenceByte(FourCharCode key) {
  const PrefKeyInfo* info = FindPrefKey(key);
  if (!gGlobal || !info || info->type != PrefType::kBoolean || info->offset < 0) return nullptr;
  // Points into the live block, so a write through it changes the preference itself.
  return PreferencesOf(*gGlobal).Bytes() + info->offset;
}

FourCharCode ReconciliationKey(bool mark) { return mark ? kClickKey : kUnclickKey; }

}  // namespace

void PlaySoundResource(std::int16_t id) {
  if (HeadlessFlag) return;
  SoundPlayer* player = CurrentSoundPlayer();
  if (!player) return;
  const HRSRC sound = FindEmbeddedResource(kWaveType, id);
  if (!sound) {
    LogMessage("[ERROR] no sound resource %d", int(id));
    return;
  }
  player->Play(id, {reinterpret_cast<const char*>(sound->data), sound->size});
}

bool SoundEffectsOn() {
  const unsigned char* silent = PreferenceByte(kSilentKey);
  // A preference that cannot be found leaves effects on, whereas the reconciliation sounds then
  // stay off.
  return !silent || *silent == 0;
}

void PlaySoundEffect(std::int16_t id) {
  if (SoundEffectsOn()) PlaySoundResource(id);
}

bool ReconciliationSoundOn(bool mark) {
  const unsigned char* on = PreferenceByte(ReconciliationKey(mark));
  return on && *on != 0;
}

void SwitchReconciliationSound(bool mark) {
  unsigned char* on = PreferenceByte(ReconciliationKey(mark));
  if (!on) return;
  *on = *on ? 0 : 1;
  SaveGlobalPreferences();
}

void PlayReconciliationSound(bool mark) {
  // Bypasses PlaySoundEffect, so 'sile' does not silence these two sounds.
  if (ReconciliationSoundOn(mark)) PlaySoundResource(mark ? kMarkSound : kUnmarkSound);
}
