#include "ui/framework/wait_cursor.h"

#include "foundation/app_flags.h"
#include "foundation/process_state.h"
#include "platform/window/resources.h"
#include "platform/window/window_system.h"
#include "ui/framework/application.h"
#include "ui/framework/framework_layer.h"

CWaitCursor* gWaitCursor = nullptr;

namespace {

bool (*sJobCancelPressed)() = nullptr;
std::uint32_t sLastAbortPoll = 0;
bool sAbortPolled = false;

const ProcessStateReset kReset([] {
  gWaitCursor = nullptr;
  sJobCancelPressed = nullptr;
  sLastAbortPoll = 0;
  sAbortPolled = false;
});

std::uint32_t Now() { return gWindowSystem->TickCount(); }

// Ticks since then; a clock that wrapped below it counts one less.
std::uint32_t Since(std::uint32_t then) {
  const std::uint32_t now = Now();
  return now >= then ? now - then : now - then - 1;
}

bool Active() { return !HeadlessFlag && gWaitCursor && gWindowSystem; }

}  // namespace

CWaitCursor::CWaitCursor() {
  for (int i = 0; i < kFrames; ++i) {
    const Hcursor id = kFirstFrame + static_cast<Hcursor>(i);
    frames[i] = LoadCursorImage(static_cast<int>(id)) ? id : 0;
  }
}

void SpinBusyCursor() {
  if (!Active()) return;
  CWaitCursor& c = *gWaitCursor;
  if (c.state == CWaitCursor::kArmed) {
    c.state = CWaitCursor::kWaiting;
    c.lastChange = c.start = Now();
    return;
  }
  if (Since(c.lastChange) < static_cast<std::uint32_t>(c.state)) return;
  c.state = CWaitCursor::kAnimating;
  c.lastChange = Now();
  if (gWindowSystem->GetAsyncKeyState(VK_LBUTTON) < 0 || gWindowSystem->GetAsyncKeyState(VK_RBUTTON) < 0) return;
  c.spinning = true;
  c.frame = static_cast<std::int16_t>((c.frame + 1) % CWaitCursor::kFrames);
  if (c.frames[c.frame]) gWindowSystem->SetCursor(c.frames[c.frame]);
}

void StopBusyCursor() {
  if (!Active()) return;
  if (gWindowSystem->GetCursor() != IDC_ARROW) gWindowSystem->SetCursor(IDC_ARROW);
  gWaitCursor->state = CWaitCursor::kArmed;
  gWaitCursor->spinning = false;
}

void ResetBusyCursor() {
  if (!Active()) return;
  gWindowSystem->SetCursor(IDC_ARROW);
  gWaitCursor->state = CWaitCursor::kArmed;
  gWaitCursor->spinning = false;
}

void SetJobCancelButton(bool (*pressed)()) { sJobCancelPressed = pressed; }

bool UserWantsAbort() {
  if (HeadlessFlag || !gWindowSystem) return false;
  if (sJobCancelPressed && sJobCancelPressed()) return true;
  if (sAbortPolled && Since(sLastAbortPoll) < 10) return false;
  sAbortPolled = true;
  sLastAbortPoll = Now();
  return !gInBackground && gWindowSystem->GetAsyncKeyState(VK_ESCAPE) < 0 &&
         gWindowSystem->GetAsyncKeyState(VK_SHIFT) >= 0 && gWindowSystem->GetAsyncKeyState(VK_CONTROL) >= 0;
}
