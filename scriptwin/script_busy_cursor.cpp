/*
 * Answers the script run time's questions about the busy cursor from the framework's global state.
 * The adapter keeps no state itself, so one shared instance serves all callers.
 */
#include "scriptwin/script_busy_cursor.h"

#include "dialogs/spool_wait_window.h"
#include "platform/window/window_system.h"
#include "ui/framework/application.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/wait_cursor.h"

namespace {

class CWindowBusyCursor final : public MScriptBusyCursor {
 public:
  void Spin() override { SpinBusyCursor(); }
  // Without a wait cursor, or while it is merely armed, the script does not count as busy.
  bool Busy() override { return gWaitCursor && gWaitCursor->state != CWaitCursor::kArmed; }
  bool Spinning() override { return gWaitCursor && gWaitCursor->spinning; }
  std::uint32_t BusyTicks() override {
    if (!Busy() || !gWindowSystem) return 0;
    // Unsigned subtraction stays right when the tick counter wraps.
    return gWindowSystem->TickCount() - gWaitCursor->start;
  }
  void Stop() override { StopBusyCursor(); }
  bool Suspended() override { return gInBackground; }
  bool SpoolWaitShowing() override { return SpoolWaitForm() != nullptr; }
  void PumpSpoolWait() override { PumpPaint(); }
};

}  // namespace

MScriptBusyCursor& TheWindowBusyCursor() {
  static CWindowBusyCursor cursor;
  return cursor;
}
