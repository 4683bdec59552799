/*
 * Passes sounds from the callers to one playing thread through a single slot, mPending, guarded by
 * mMutex, with mChanged telling of each change. Play fills the slot, Run empties it and calls
 * PlayNow with the mutex released, and PlayNow looks at the slot again before each slice. A sound
 * still waiting in the slot is simply replaced by a newer one. The slot holds a view, so the
 * caller's bytes must stay valid while the sound waits or plays.
 */
#include "platform/alsa_sound_player.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdarg>

#include "platform/wave_sound.h"

namespace {

// The client library writes its complaints to stderr; a failure is reported once, here.
void QuietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

constexpr unsigned kLatencyMicroseconds = 100000;
constexpr std::uint32_t kSlicesASecond = 20;

}  // namespace

AlsaSoundPlayer::AlsaSoundPlayer(std::string device, FailureNotice failed)
    : mDevice(std::move(device)), mFailed(std::move(failed)) {}

AlsaSoundPlayer::~AlsaSoundPlayer() {
  {
    const CMutexLock lock(mMutex);
    mEnding = true;
  }
  mChanged.notify_all();
  // The join comes after the mutex is released, since Run needs it to see mEnding and leave.
  // Without any Play there is no thread to join.
  if (mThread.joinable()) mThread.join();
}

void AlsaSoundPlayer::Play(std::int32_t, std::string_view wave) {
  {
    const CMutexLock lock(mMutex);
    if (mEnding) return;
    mPending = wave;
    // Tested and started under the mutex, so two simultaneous first calls cannot start two
    // threads.
    if (!mThread.joinable()) {
      snd_lib_error_set_handler(QuietAlsaErrors);
      mThread = std::thread([this] { Run(); });
    }
  }
  mChanged.notify_all();
}

void AlsaSoundPlayer::WaitUntilQuiet() {
  CMutexLock lock(mMutex);
  while (mPending || mBusy) mChanged.wait(lock.Held());
}

std::size_t AlsaSoundPlayer::FramesPlayed() const {
  const CMutexLock lock(mMutex);
  return mFrames;
}

std::size_t AlsaSoundPlayer::Failures() const {
  const CMutexLock lock(mMutex);
  return mFailures;
}

void AlsaSoundPlayer::Run() {
  CMutexLock lock(mMutex);
  for (;;) {
    while (!mPending && !mEnding) mChanged.wait(lock.Held());
    if (mEnding) break;
    const std::string_view wave = *mPending;
    mPending.reset();
    // Set under the same lock that empties the slot, so WaitUntilQuiet cannot find both clear
    // while a sound is about to play.
    mBusy = true;
    // PlayNow takes the mutex itself, in CutOff, in Failed and to count frames; holding it here
    // would deadlock.
    lock.Unlock();
    PlayNow(wave);
    lock.Lock();
    mBusy = false;
    mChanged.notify_all();
  }
  // A sound that came too late to start is dropped, which lets a waiting WaitUntilQuiet return.
  mPending.reset();
  mChanged.notify_all();
}

bool AlsaSoundPlayer::CutOff() const {
  const CMutexLock lock(mMutex);
  return mPending || mEnding;
}

void AlsaSoundPlayer::Failed(const std::string& reason) {
  bool first = false;
  {
    const CMutexLock lock(mMutex);
    first = mFailures++ == 0;
  }
  // Called without the mutex, so the notice may itself ask for Failures or FramesPlayed.
  if (first && mFailed) mFailed(reason);
}

void AlsaSoundPlayer::PlayNow(std::string_view wave) {
  const std::optional<WaveSound> sound = ReadWaveSound(wave);
  if (!sound) return Failed("not a WAVE sound of PCM samples");
  snd_pcm_t* pcm = nullptr;
  int error = snd_pcm_open(&pcm, mDevice.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
  if (error < 0) return Failed("no sound device \"" + mDevice + "\": " + snd_strerror(error));
  const snd_pcm_format_t format = sound->bitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
  error = snd_pcm_set_params(pcm, format, SND_PCM_ACCESS_RW_INTERLEAVED, sound->channels, sound->rate, 1,
                             kLatencyMicroseconds);
  if (error < 0) {
    snd_pcm_close(pcm);
    return Failed(std::string("the sound device refused the sound's format: ") + snd_strerror(error));
  }
  const std::size_t frameBytes = sound->FrameBytes(), total = sound->FrameCount();
  // At 8000 frames a second a slice is 400 frames. The minimum of 1 keeps a rate below 20 from
  // giving empty slices and an endless loop.
  const std::size_t slice = std::max<std::size_t>(1, sound->rate / kSlicesASecond);
  std::size_t done = 0;
  while (done < total) {
    if (CutOff()) {
      // Drop throws away what the device still has buffered; drain, at the normal end, waits until
      // it is played.
      snd_pcm_drop(pcm);
      snd_pcm_close(pcm);
      return;
    }
    const std::size_t count = std::min(slice, total - done);
    snd_pcm_sframes_t written = snd_pcm_writei(pcm, sound->frames.data() + done * frameBytes, count);
    // A successful recovery returns 0, so done stays where it is and the same slice is written
    // again.
    if (written < 0) written = snd_pcm_recover(pcm, int(written), 1);  // an underrun: carry on
    if (written < 0) {
      snd_pcm_close(pcm);
      return Failed(std::string("the sound could not be played: ") + snd_strerror(int(written)));
    }
    done += std::size_t(written);
    const CMutexLock lock(mMutex);
    mFrames += std::size_t(written);
  }
  snd_pcm_drain(pcm);
  snd_pcm_close(pcm);
}
