// Text to speech by the espeak-ng program: each text is one run of the program (argument
// vector, no shell; external_process.h), heard through the sound device, or, where there is
// none to hear it (a host without sound, such as the headless one), written as a numbered
// WAV file ("speech-<n>.wav") into a folder, with the texts kept in the order they were
// given. A voice cut off kills its run. Main thread; a run ends on its worker thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/speech.h"

class CEspeakSpeech : public SpeechEngine {
 public:
  // program: a path, or a name looked for on PATH; waveFolder empty: spoken aloud.
  explicit CEspeakSpeech(std::string program = "espeak-ng", std::string waveFolder = "");
  CEspeakSpeech(const CEspeakSpeech&) = delete;
  CEspeakSpeech& operator=(const CEspeakSpeech&) = delete;

  // Null when the program is not there.
  std::unique_ptr<SpeechVoice> MakeVoice() override;

  // The texts given to voices of this engine, and the WAV files written for them (with a
  // wave folder), in order.
  const std::vector<std::string>& Spoken() const { return mSpoken; }
  const std::vector<std::string>& Waves() const { return mWaves; }
  const std::string& WaveFolder() const { return mWaveFolder; }

 private:
  friend class CEspeakVoice;
  std::string mProgram;
  std::string mWaveFolder;
  std::vector<std::string> mSpoken;
  std::vector<std::string> mWaves;
};

// The program's path: a name with a '/' as it stands when it is an executable file, else
// the first executable of that name in PATH's folders; empty when there is none.
std::string FindProgramOnPath(const std::string& name);
