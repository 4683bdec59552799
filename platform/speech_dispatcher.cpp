/*
 * Speaks through libspeechd, giving each voice a connection of its own. Speak remembers the
 * message number it gets back, while the library's thread adds numbers to a shared set as end and
 * cancel notices arrive. Finished only looks its number up there, so no caller waits for speech.
 */
#include "platform/speech_dispatcher.h"

#include <libspeechd.h>

#include <cstdlib>
#include <mutex>
#include <set>

#include "platform/thread_annotations.h"

namespace {

// Messages whose end or cancel notice has come, by message number; the notices arrive on
// the client library's own thread.
CMutex sEndedMutex;
std::set<std::size_t> sEnded GUARDED_BY(sEndedMutex);

void NoteEnded(std::size_t message, std::size_t, SPDNotificationType) {
  const CMutexLock lock(sEndedMutex);
  sEnded.insert(message);
}

class DispatcherVoice : public SpeechVoice {
 public:
  explicit DispatcherVoice(SPDConnection* connection) : mConnection(connection) {}
  ~DispatcherVoice() override {
    // Closed before the erase, so that a late notice cannot put the number back.
    spd_close(mConnection);
    const CMutexLock lock(sEndedMutex);
    sEnded.erase(mMessage);
  }

  bool Speak(const std::string& text) override {
    const int message = spd_say(mConnection, SPD_TEXT, text.c_str());
    // A failed call keeps the earlier number, so Finished still answers for the previous text.
    if (message < 0) return false;
    mMessage = static_cast<std::size_t>(message);
    return true;
  }
  void Purge() override { spd_cancel(mConnection); }
  void Pause() override { spd_pause(mConnection); }
  void Resume() override { spd_resume(mConnection); }
  bool Finished() const override {
    const CMutexLock lock(sEndedMutex);
    // Zero means no text was accepted yet, which counts as finished. A notice that arrives before
    // Speak has stored its number is still found in the set.
    return mMessage == 0 || sEnded.count(mMessage) != 0;
  }

 private:
  SPDConnection* mConnection;
  std::size_t mMessage = 0;
};

class DispatcherEngine : public SpeechEngine {
  static SPDConnection* Open(bool start) {
    char* error = nullptr;
    SPDConnection* connection = spd_open2("brantovale", "speech", nullptr, SPD_MODE_THREADED, nullptr, start ? 1 : 0, &error);
    free(error);
    return connection;
  }

 public:
  std::unique_ptr<SpeechVoice> MakeVoice() override {
    // A running service first; only without one may the client library start it.
    SPDConnection* connection = Open(false);
    if (!connection) connection = Open(true);
    if (!connection) return nullptr;
    // Handlers go in before the notices are turned on, so none comes without one.
    connection->callback_end = NoteEnded;
    connection->callback_cancel = NoteEnded;
    spd_set_notification_on(connection, SPD_END);
    spd_set_notification_on(connection, SPD_CANCEL);
    return std::make_unique<DispatcherVoice>(connection);
  }
};

}  // namespace

SpeechEngine& SpeechDispatcherEngine() {
  static DispatcherEngine engine;
  return engine;
}
