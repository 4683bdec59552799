#include "platform/progress.h"

#include "platform/startup_code.h"
#include "platform/ui_port.h"

CProgress* gProgress = nullptr;

namespace {

ProgressMessageSource sMessageSource = nullptr;

// The display is refreshed at most this often while the bar moves (about six ticks).
constexpr auto kShowInterval = std::chrono::milliseconds(100);

int Percent(std::int32_t value, std::int32_t maximum) {
  if (maximum <= 0) return 0;
  if (value <= 0) return 0;
  if (value >= maximum) return 100;
  return int(std::int64_t(value) * 100 / maximum);
}

}  // namespace

BV_STARTUP_CODE void SetProgressMessageSource(ProgressMessageSource source) { sMessageSource = source; }

std::string CProgress::MessageText() const { return sMessageSource ? sMessageSource(mMessage) : std::string(); }

void CProgress::Show(bool force) {
  auto now = std::chrono::steady_clock::now();
  if (!force && now - mLastShown < kShowInterval) return;
  mLastShown = now;
  if (!CurrentUIPort().ProgressUpdate(Percent(mValue, mMaximum), MessageText())) mStop = true;
}

void CProgress::SetValue(std::int32_t value) {
  mValue = value;
  Show(value >= mMaximum);
}

void CProgress::SetMaximum(std::int32_t maximum) {
  mMaximum = maximum;
  Show(true);
}

void CProgress::SetMessage(std::int16_t messageIndex) {
  mMessage = messageIndex;
  Show(true);
}

void StartProgress(std::int16_t messageIndex, std::int32_t maximum, std::int32_t flag) {
  if (gProgress) {
    ++gProgress->mNesting;
    return;
  }
  gProgress = new CProgress;
  gProgress->mMessage = messageIndex;
  gProgress->mMaximum = maximum;
  gProgress->mFlag = flag;
  gProgress->mNesting = 1;
  CurrentUIPort().ProgressBegin(gProgress->MessageText());
}

void StepProgress() {
  if (gProgress) gProgress->SetValue(gProgress->mValue + 1);
}

void EndProgress() {
  if (!gProgress) return;
  if (--gProgress->mNesting > 0) return;
  CurrentUIPort().ProgressEnd();
  delete gProgress;
  gProgress = nullptr;
}

void ResetProgress() {
  delete gProgress;
  gProgress = nullptr;
}

void PressProgressStop() {
  if (gProgress) gProgress->mStop = true;
}
