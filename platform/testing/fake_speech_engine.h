// A speech engine for tests: its voices record what they are asked to say and whether they
// were cut off; the engine can refuse voices, and the test says when a voice has finished.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/speech.h"

struct FakeSpeechEngine : SpeechEngine {
  std::vector<std::string> spoken;
  int purged = 0;
  int paused = 0, resumed = 0;
  int alive = 0;  // voices not yet released
  bool refuse = false;
  bool finished = false;

  struct Voice : SpeechVoice {
    FakeSpeechEngine& engine;
    explicit Voice(FakeSpeechEngine& e) : engine(e) { ++engine.alive; }
    ~Voice() override { --engine.alive; }
    bool Speak(const std::string& text) override {
      engine.spoken.push_back(text);
      return true;
    }
    void Purge() override { ++engine.purged; }
    void Pause() override { ++engine.paused; }
    void Resume() override { ++engine.resumed; }
    bool Finished() const override { return engine.finished; }
  };
  std::unique_ptr<SpeechVoice> MakeVoice() override {
    if (refuse) return nullptr;
    return std::make_unique<Voice>(*this);
  }
};
