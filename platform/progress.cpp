/*
 * Keeps one progress object for all nested operations and reports from it to the installed
 * display, if any, and to the current UI port. The outermost start creates the object, and the
 * matching EndProgress closes the reporting and deletes it. In between, SetValue decides whether a
 * redraw is due, and Redraw informs the port and picks up its request to stop. Stopping is just a
 * flag here: the work goes on until its caller looks at it.
 */
#include "platform/progress.h"

#include <chrono>

#include "platform/startup_code.h"
#include "platform/ui_port.h"

CProgress* gProgress = nullptr;

namespace {

ProgressMessageSource sMessageSource = nullptr;
ProgressDisplay* sDisplay = nullptr;

constexpr std::int32_t kBarWidth = 283;       // the bar of the standard window
constexpr std::uint32_t kRedrawTicks = 5;     // between redraws, times the throttle factor
constexpr std::uint32_t kHiddenTicks = 30;    // a window is never shown sooner

// The fallback clock converts milliseconds to 60ths of a second. Its zero point is arbitrary, so
// just differences count; unsigned subtraction keeps those right across a wrap.
std::uint32_t Now() {
  if (sDisplay) return sDisplay->Ticks();
  using namespace std::chrono;
  return std::uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() * 60 / 1000);
}

int Percent(std::int32_t value, std::int32_t maximum) {
  if (maximum <= 0 || value <= 0) return 0;
  if (value >= maximum) return 100;
  return int(std::int64_t(value) * 100 / maximum);
}

// Draws the bar at value when the window is (or now becomes) visible; always lets the
// UI port spin its busy cursor, whose Escape stops the operation too.
void Redraw(CProgress& progress, std::int32_t value, std::uint32_t now) {
  // The test for maximum 0 stands apart because a value of 0 or more is never below half of 0.
  const bool show = (now - progress.mStartTick >= kHiddenTicks && progress.mValue < progress.mMaximum / 2) ||
                    progress.mMaximum == 0;
  progress.mLastRedraw = now;
  if (show && sDisplay && progress.mOpen) {
    if (!progress.mShown) {
      progress.mShown = true;
      sDisplay->Show();
    }
    sDisplay->DrawBar(value, progress.mMaximum, progress.mStoppable);
    sDisplay->Yield();
  }
  if (!CurrentUIPort().ProgressUpdate(Percent(value, progress.mMaximum), progress.MessageText())) progress.mStop = true;
}

void Open(std::int16_t messageIndex, std::int32_t maximum) {
  gProgress = new CProgress;
  gProgress->mMessage = messageIndex;
  gProgress->mMaximum = maximum;
  gProgress->mNesting = 1;
  gProgress->mStartTick = Now();
  CurrentUIPort().ProgressBegin(gProgress->MessageText());
  if (sDisplay && sDisplay->Open()) {
    gProgress->mOpen = true;
    sDisplay->SetMessage(gProgress->MessageText());
  }
}

}  // namespace

BV_STARTUP_CODE void SetProgressMessageSource(ProgressMessageSource source) { sMessageSource = source; }

BV_STARTUP_CODE void SetProgressDisplay(ProgressDisplay* display) { sDisplay = display; }
ProgressDisplay* InstalledProgressDisplay() { return sDisplay; }

std::string CProgress::MessageText() const { return sMessageSource ? sMessageSource(mMessage) : std::string(); }

void CProgress::SetValue(std::int32_t value) {
  value += mBase;
  const std::int32_t width = sDisplay ? sDisplay->BarWidth() : kBarWidth;
  // With maximum 2830 and width 283 a pixel is worth 10, so a step of 1 raises the throttle to 5
  // and the wait to 25 ticks. Nothing here lowers it again.
  if (width > 0 && value - mValue < mMaximum / width) mThrottle = 5;
  const std::uint32_t now = Now();
  if (now - mLastRedraw >= kRedrawTicks * std::uint32_t(mThrottle) || value >= mMaximum || mForced)
    Redraw(*this, value, now);
  // Stored last, because the pixel test and Redraw need the previous value.
  mValue = value;
}

void CProgress::SetMaximum(std::int32_t maximum) {
  mMaximum = maximum;
  mValue = 0;
  // mStartTick is kept, so the delay before showing still counts from the opening.
  Redraw(*this, 0, Now());
}

void CProgress::SetMessage(std::int16_t messageIndex) {
  mMessage = messageIndex;
  if (mOpen && sDisplay) sDisplay->SetMessage(MessageText());
  if (!CurrentUIPort().ProgressUpdate(Percent(mValue, mMaximum), MessageText())) mStop = true;
}

void StartProgress(std::int16_t messageIndex, std::int32_t maximum, std::int32_t flag) {
  if (gProgress)
    ++gProgress->mNesting;
  else
    Open(messageIndex, maximum);
  gProgress->mFlag = flag;
}

void StartIndeterminateProgress(std::int16_t messageIndex) {
  if (gProgress) {
    ++gProgress->mNesting;
    return;
  }
  Open(messageIndex, 0);
  gProgress->mForced = true;
  StepProgress();
}

void StepProgress() {
  if (gProgress && gProgress->mNesting == 1) gProgress->SetValue(gProgress->mValue + 1);
}

void EndProgress() {
  if (!gProgress) return;
  if (--gProgress->mNesting > 0) return;
  CProgress* closing = gProgress;
  // Cleared before the closing calls, so code they run finds no open window; the object itself
  // lives on until mOpen has been read.
  gProgress = nullptr;
  if (closing->mOpen && sDisplay) sDisplay->Close();
  CurrentUIPort().ProgressEnd();
  delete closing;
}

void ResetProgress() {
  // Neither the display nor the UI port is told.
  delete gProgress;
  gProgress = nullptr;
}

void PressProgressStop() {
  if (gProgress) gProgress->mStop = true;
}
