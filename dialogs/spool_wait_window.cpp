/*
 * Keeps one progress window, held in sForm, on screen during a long job and gives the user a turn
 * whenever the job reports progress. Opening it enters a modal level, builds the form and installs
 * the query through which the job learns of a cancel. A progress report updates the text, then
 * repaints and pumps input if enough ticks have passed. Pumped input can close the window, so
 * sForm is tested again after it.
 */
#include "dialogs/spool_wait_window.h"

#include <utility>

#include "foundation/app_flags.h"
#include "foundation/log.h"
#include "foundation/param_text.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/window/window_system.h"
#include "script/compiler/script_progress.h"
#include "ui/framework/application.h"
#include "ui/framework/desktop.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/framework_tables.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/wait_cursor.h"
#include "ui/framework/window.h"
#include "ui/framework/x_window.h"

namespace {

constexpr std::uint32_t kRepaintTicks = 2;
constexpr int kPumpedMessages = 12;  // waiting messages handled per pump
constexpr std::uint32_t kLastUserMessage = 0x7FFF;

CSpoolWaitForm* sForm = nullptr;
std::uint32_t sLastRepaint = 0;
std::function<void()> sPumpHook;

// "Esc", the window's "^1", made once at start-up.
Str255 sEscText;
// Exists for its initialiser, which fills sEscText; it must stay below that buffer, as the two are
// initialised in the order they are written.
const bool kEscTextMade = (CToPStr("Esc", sEscText), true);

const ProcessStateReset kReset([] {
  sForm = nullptr;
  sLastRepaint = 0;
  sPumpHook = nullptr;
});

std::uint32_t Now() { return gWindowSystem ? gWindowSystem->TickCount() : 0; }

}  // namespace

bool CSpoolWaitForm::InitForm(std::int16_t id, void* parameter, CBureaucrat* formOwner) {
  // The result is kept so that Dispose leaves a modal level only if one was entered.
  mInModalLevel = EnterModalState(this);
  return CForm::InitForm(id, parameter, formOwner);
}

void CSpoolWaitForm::Dispose() {
  if (sForm == this) sForm = nullptr;
  // Taken into a local before the base class disposes the form, so no member is read after that;
  // the exchange also keeps the level from being left twice.
  const bool wasModal = std::exchange(mInModalLevel, false);
  CForm::Dispose();
  // ExitModalState brings the menus back when no level remains.
  if (wasModal) ExitModalState();
  if (gDesktop) gDesktop->RefreshAllPanes();
}

void CSpoolWaitForm::CancelAndClose() {
  cancelled = true;
}

CSpoolWaitForm* SpoolWaitForm() { return sForm; }

std::string SpoolPagesText(std::int16_t pages) {
  const std::string text = std::to_string(pages) + " page";
  return pages == 1 ? text : PluralRecordName(text);
}

void OpenSpoolWaitWindow(const std::string& message, const std::string& title) {
  if (HeadlessFlag || !gWindowSystem || !gDesktop || !gApplication || sForm || ScriptProgress()) return;
  // Both texts are set before InitForm, so that they are in place when the form is built.
  ParamText0(message);
  ParamText(nullptr, sEscText, nullptr, nullptr);
  auto* form = new CSpoolWaitForm;
  if (!form->InitForm(kSpoolWaitForm, nullptr, nullptr)) return;  // the form disposed itself
  // Set only after a successful build, so a failed one leaves no window recorded as open.
  sForm = form;
  // Looks sForm up at each call instead of capturing form, so it holds no pointer to a form that
  // has gone.
  SetJobCancelButton([] { return sForm && sForm->cancelled; });
  if (!title.empty() && form->window) CWindow::SetTitle(form->window, title);
  // Shown at once and in front: the job that opened it does not return to the event loop.
  if (CXWindow* xwindow = form->Window(); xwindow && !xwindow->shown) {
    CWindow::Select(xwindow);
    xwindow->ActivateContents();
    gWindowSystem->UpdateWindow(xwindow->hwnd);
    form->BecomeTarget();
  }
  form->startTicks = Now();
  form->lastProgress = -1;
}

void ShowSpoolWaitWindow(bool show) {
  // Showing without a window also ends here; the close then just removes the cancel query.
  if (!show || !sForm) return CloseSpoolWaitWindow();
  if (gDesktop) gDesktop->UpdateAllWindows();
  ShowSpoolProgress(0);
}

void CloseSpoolWaitWindow() {
  // sForm is null before Dispose runs, so a nested close finds nothing to dispose.
  CSpoolWaitForm* form = std::exchange(sForm, nullptr);
  // The Cancel is the window's: with it gone, nothing asks the job to stop.
  SetJobCancelButton(nullptr);
  if (form) form->Dispose();
}

void ShowSpoolProgress(std::int16_t pages) {
  if (!sForm) return;
  if (pages != 0) {
    sForm->SetTextString(CSpoolWaitForm::T_PROGRESS, SpoolPagesText(pages));
    sForm->lastProgress = pages;
  }
  const std::uint32_t now = Now();
  // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFFF to 1 is 2 ticks,
  // enough to repaint.
  if (now - sLastRepaint >= kRepaintTicks) {
    if (sForm->window) gWindowSystem->UpdateWindow(sForm->window->hwnd);
    PumpPaint();
    // Read afresh, so time spent on the user's input does not count towards the next interval.
    sLastRepaint = Now();
  }
  if (sForm && sPumpHook) sPumpHook();
}

void PumpPaint() {
  if (!sForm || !gWindowSystem || !gApplication) return;
  Msg msg;
  if (gWindowSystem->PeekMessage(msg, 0, 0, kLastUserMessage, false)) {
    // The limit returns control to the job even if input keeps arriving, and sForm is tested each
    // turn because an event may close the window.
    for (int i = 0; i < kPumpedMessages && sForm && gWindowSystem->PeekMessage(msg, 0, 0, kLastUserMessage, false); ++i)
      gApplication->GetNextEvent();
    return;
  }
  if (gApplicationFrame) gWindowSystem->UpdateWindow(gApplicationFrame);
  if (gDesktop) gDesktop->UpdateAllWindows();
}

void SetSpoolWaitPumpHook(std::function<void()> hook) { sPumpHook = std::move(hook); }

namespace {

class CSpoolWaitPort final : public MSpoolWaitWindow {
 public:
  bool Open(const std::string& message, const std::string& title, bool foregroundOnly) override {
    if (sForm || (foregroundOnly && gInBackground)) return false;
    OpenSpoolWaitWindow(message, title);
    // Opening can be refused or fail without a result, so sForm tells whether it worked.
    return sForm != nullptr;
  }
  bool IsOpen() override { return sForm != nullptr; }
  void Show(bool show) override { ShowSpoolWaitWindow(show); }
  void Close() override { CloseSpoolWaitWindow(); }
  void ShowProgress(std::int16_t pages) override { ShowSpoolProgress(pages); }
  void ShowUnpostedNotice() override {
    if (sForm) sForm->ShowItem(CSpoolWaitForm::T_UNPOSTEDMSG);
  }
  void SetProgressText(const std::string& text) override {
    if (sForm) sForm->SetTextString(CSpoolWaitForm::T_PROGRESS, text);
  }
};

}  // namespace

MSpoolWaitWindow& TheSpoolWaitWindow() {
  static CSpoolWaitPort port;
  return port;
}
