#include "documents/speech.h"

#include <memory>

#include "documents/global.h"
#include "documents/global_preferences.h"
#include "foundation/process_state.h"
#include "platform/speech.h"

namespace {

bool sDecided = false;
bool sAvailable = false;
std::unique_ptr<SpeechVoice> sVoice;
bool sPaused = false;  // the current voice is held

const ProcessStateReset kReset([] {
  sVoice.reset();
  sPaused = false;
  sDecided = sAvailable = false;
});

bool SpeechPreferenceOn() {
  const PrefKeyInfo* key = FindPrefKey(MakeFourCharCode("spek"));
  if (!gGlobal || !key || key->type != PrefType::kBoolean || key->offset < 0) return false;
  return PreferencesOf(*gGlobal).Boolean(static_cast<std::size_t>(key->offset));
}

}  // namespace

bool InitSpeech() {
  if (sDecided) return sAvailable;
  sDecided = true;
  SpeechEngine* engine = CurrentSpeechEngine();
  // A voice is made only to learn that one can be; it says nothing.
  sAvailable = SpeechPreferenceOn() && engine && engine->MakeVoice() != nullptr;
  return sAvailable;
}

void SpeakText(const std::string& text) {
  StopSpeaking();
  if (!InitSpeech()) return;
  std::unique_ptr<SpeechVoice> voice = CurrentSpeechEngine()->MakeVoice();
  // A voice that cannot be made or cannot start says nothing, without a message.
  if (voice && voice->Speak(text)) sVoice = std::move(voice);
}

void StopSpeaking() {
  if (!sAvailable || !sVoice) return;
  sVoice->Purge();
  sVoice.reset();
  sPaused = false;
}

void ReleaseVoice() {
  sVoice.reset();
  sPaused = false;
}

void SpeechIdle() {
  if (sAvailable && sVoice && sVoice->Finished()) StopSpeaking();
}

bool SpeechVoiceCurrent() { return sVoice != nullptr; }

bool PauseOrResumeSpeaking() {
  if (!sVoice) return false;
  sPaused ? sVoice->Resume() : sVoice->Pause();
  sPaused = !sPaused;
  return sPaused;
}

bool SpeechPaused() { return sVoice && sPaused; }
