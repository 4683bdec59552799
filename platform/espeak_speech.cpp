#include "platform/espeak_speech.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "platform/external_process.h"

class CEspeakVoice : public SpeechVoice {
 public:
  CEspeakVoice(CEspeakSpeech& engine, std::string path) : mEngine(engine), mPath(std::move(path)) {}

  bool Speak(const std::string& text) override {
    std::vector<std::string> argv{mPath};
    std::string wave;
    if (!mEngine.mWaveFolder.empty()) {
      wave = mEngine.mWaveFolder + "/speech-" + std::to_string(mEngine.mWaves.size() + 1) + ".wav";
      argv.insert(argv.end(), {"-w", wave});
    }
    // "--" ends the options: a text such as "-5" is spoken, not taken for one.
    argv.insert(argv.end(), {"--", text});
    // The program was found executable when the voice was made; the run starts on its worker.
    mRun = std::make_unique<CExternalProcess>(std::move(argv));
    mRun->Start();
    mEngine.mSpoken.push_back(text);
    if (!wave.empty()) mEngine.mWaves.push_back(wave);
    return true;
  }
  void Purge() override {
    if (mRun) mRun->Kill();
  }
  bool Finished() const override { return !mRun || mRun->Done(); }
  // A run of the program cannot be held half way: it goes on to its end.
  void Pause() override {}
  void Resume() override {}

 private:
  CEspeakSpeech& mEngine;
  std::string mPath;
  std::unique_ptr<CExternalProcess> mRun;
};

CEspeakSpeech::CEspeakSpeech(std::string program, std::string waveFolder)
    : mProgram(std::move(program)), mWaveFolder(std::move(waveFolder)) {}

std::unique_ptr<SpeechVoice> CEspeakSpeech::MakeVoice() {
  std::string path = FindProgramOnPath(mProgram);
  if (path.empty()) return nullptr;
  return std::make_unique<CEspeakVoice>(*this, std::move(path));
}

std::string FindProgramOnPath(const std::string& name) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : std::string();
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (folder.empty()) continue;
    const std::string candidate = folder + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}
