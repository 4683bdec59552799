// Text to speech: the engine that makes voices, and a voice that speaks one text at a time
// without waiting, can be cut off, and tells whether it has finished. The program installs
// the speech-dispatcher engine at start (speech_dispatcher.h); with none installed nothing
// is ever spoken. Main thread only; a voice may finish on the engine's own thread.
#pragma once

#include <memory>
#include <string>

class SpeechVoice {
 public:
  virtual ~SpeechVoice() = default;
  // Starts speaking UTF-8 text and returns at once; false when it could not be started.
  virtual bool Speak(const std::string& text) = 0;
  // Cuts off what is being said and what waits to be said.
  virtual void Purge() = 0;
  // Whether the text given to Speak has been spoken to the end (or cut off).
  virtual bool Finished() const = 0;
  // Holds what is being said where it is, and goes on from there.
  virtual void Pause() = 0;
  virtual void Resume() = 0;
};

class SpeechEngine {
 public:
  virtual ~SpeechEngine() = default;
  // A new voice, or null when the speech service cannot be reached.
  virtual std::unique_ptr<SpeechVoice> MakeVoice() = 0;
};

// Installs the engine (null: none); the caller keeps it alive while installed.
void SetSpeechEngine(SpeechEngine* engine);
SpeechEngine* CurrentSpeechEngine();
