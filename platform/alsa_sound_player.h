// The sound player of the desktop's sound system, ALSA (through its client library, loaded
// when a sound is first played). One thread of the player's own opens the device for each
// sound, writes the frames in slices of 50 ms and drains it; a newer sound, or the player's
// end, cuts the one playing off between slices. Without a device (a machine without sound,
// a test run) every sound fails quietly: the failure notice is given once, for the first.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/sound_player.h"
#include "platform/thread_annotations.h"

class AlsaSoundPlayer : public SoundPlayer {
 public:
  // Called on the player's thread with what went wrong, the first time a sound fails.
  using FailureNotice = std::function<void(const std::string& reason)>;

  // device: the ALSA device name ("default"; "null" takes frames and plays nothing).
  explicit AlsaSoundPlayer(std::string device = "default", FailureNotice failed = {});
  ~AlsaSoundPlayer() override;  // cuts off the sound playing and ends the thread
  AlsaSoundPlayer(const AlsaSoundPlayer&) = delete;
  AlsaSoundPlayer& operator=(const AlsaSoundPlayer&) = delete;

  void Play(std::int32_t id, std::string_view wave) override;
  // Waits until every sound asked for has been played, cut off or failed.
  void WaitUntilQuiet();
  // Frames written to the device so far, and sounds that failed.
  std::size_t FramesPlayed() const;
  std::size_t Failures() const;

 private:
  void Run();
  void PlayNow(std::string_view wave);
  bool CutOff() const;  // a newer sound waits, or the player ends
  void Failed(const std::string& reason);

  const std::string mDevice;
  const FailureNotice mFailed;
  mutable CMutex mMutex;
  std::condition_variable mChanged;
  std::optional<std::string_view> mPending GUARDED_BY(mMutex);
  bool mBusy GUARDED_BY(mMutex) = false;
  bool mEnding GUARDED_BY(mMutex) = false;
  std::size_t mFrames GUARDED_BY(mMutex) = 0;
  std::size_t mFailures GUARDED_BY(mMutex) = 0;
  std::thread mThread;                       // started by the first Play
};
