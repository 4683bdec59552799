/*
 * Keeps a stack of modal levels and runs the event loop for the form on top of it. RunModalForm
 * enters a level, builds the form and handles events while gModalRunning is set; the form gives
 * its answer through AnswerModalLevel and stops the loop through EndModalLevel. ExitModalState
 * then pops the level, which restores the flag and the dialog owner saved in it and enables the
 * window behind. A separate list of live forms lets callers find out whether a form was disposed
 * of during a call.
 */
#include "ui/framework/modal_forms.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "platform/window/window_system.h"
#include "ui/framework/application.h"
#include "ui/framework/desktop.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/wait_cursor.h"
#include "ui/framework/window.h"

bool gModelessRecordWindows = false;

namespace {

struct ModalLevel {
  // The value gModalRunning gets back when this level is popped. EndModalLevel clears it when the
  // form of the level below goes first.
  bool inModalBefore = false;
  CForm* form = nullptr;
  Hwnd ownerBefore = 0;
  Hwnd disabled = 0;
  Hwnd focusBefore = 0;  // the window that had the keys when the level began
  bool accepted = false;  // the level's answer, which its form gives and RunModalForm answers
};

std::vector<ModalLevel> sLevels;
Hwnd sDialogOwner = 0;                // 0: the main window
std::vector<CDirector*> sLiveForms;  // one entry per registration

const ProcessStateReset kReset([] {
  gModelessRecordWindows = false;
  sLevels.clear();
  sDialogOwner = 0;
  sLiveForms.clear();
});

Hwnd DialogOwner() { return sDialogOwner ? sDialogOwner : gApplicationFrame; }

void Beep() {
  if (!QuietFlag) SysBeep();
}

}  // namespace

// Saves the state and disables the window behind, but leaves gModalRunning alone; EnterModalState
// sets that after the push.
bool PushModalState(CForm* form) {
  if (sLevels.size() >= static_cast<std::size_t>(kMaxModalLevels)) return false;
  ModalLevel level;
  level.inModalBefore = gModalRunning;
  level.form = form;
  level.ownerBefore = sDialogOwner;
  level.focusBefore = gWindowSystem ? gWindowSystem->GetFocus() : 0;
  Hwnd disable = gApplicationFrame;
  // The form of the level below is disabled only if it still has a window; otherwise the main
  // window is. The same window becomes the owner of dialogs opened inside this level.
  if (gModalRunning && !sLevels.empty() && sLevels.back().form && sLevels.back().form->window)
    disable = sLevels.back().form->window->hwnd;
  level.disabled = disable;
  sDialogOwner = disable;
  if (disable && gWindowSystem && gWindowSystem->IsWindowVisible(disable)) gWindowSystem->EnableWindow(disable, false);
  sLevels.push_back(level);
  return true;
}

Hwnd PopModalState() {
  if (sLevels.empty()) return DialogOwner();
  const ModalLevel level = sLevels.back();
  sLevels.pop_back();
  gModalRunning = level.inModalBefore;
  // sDialogOwner still names the window this level disabled, which is the one to enable again. It
  // must be read before ownerBefore is put back at the end.
  const Hwnd owner = DialogOwner();
  // The window may have been destroyed or hidden while the level ran; then it is neither enabled
  // nor activated.
  if (owner && gWindowSystem && gWindowSystem->IsWindow(owner) && gWindowSystem->IsWindowVisible(owner)) {
    gWindowSystem->EnableWindow(owner, true);
    // The window of the level below takes the keys again: the main window, or the form
    // whose dialog just went (its window could not take the activation while disabled).
    gWindowSystem->SetActiveWindow(owner);
    // In the main window the keys go back where they were (the document window the dialog
    // came over), else to its first child.
    if (owner == gApplicationFrame && gWindowSystem->GetFocus() == owner) {
      const Hwnd before = level.focusBefore;
      if (before && gWindowSystem->IsWindow(before) && gWindowSystem->IsChild(owner, before) &&
          gWindowSystem->IsWindowVisible(before)) {
        gWindowSystem->SetFocus(before);
      } else {
        const std::vector<Hwnd> children = gWindowSystem->GetChildren(owner);
        if (!children.empty()) gWindowSystem->SetFocus(children.front());
      }
    }
  }
  sDialogOwner = level.ownerBefore;
  return DialogOwner();
}

int ModalDepth() { return static_cast<int>(sLevels.size()); }

bool EnterModalState(CForm* form) {
  if (!PushModalState(form)) {
    LogMessage("[ERROR] Modal depth overflow (EnterModalState)");
    Beep();
    return false;
  }
  // Set only after the push, which saved the earlier value. Set before it, the outermost level
  // would save true, and popping it would leave the program in its modal state.
  gModalRunning = true;
  if (gApplication) gApplication->DisableMenusForModal(true);
  if (!form && gGopher) gGopher->BecomeTarget();
  return true;
}

CForm* InnermostModalForm() { return sLevels.empty() ? nullptr : sLevels.back().form; }

void ExitModalState() {
  PopModalState();
  if (sLevels.empty() && gApplication) gApplication->DisableMenusForModal(false);
}

bool RunModalForm(CForm* form, std::int16_t id, void* parameter, CBureaucrat* owner) {
  StopBusyCursor();
  if (gApplication && gApplication->flushChoresBeforeModal) gApplication->RunChores();
  if (!form) {
    Beep();
    return false;
  }
  // Tested here because the answer of EnterModalState is not looked at below. The form is disposed
  // of on this path, so the caller must not touch it afterwards.
  if (ModalDepth() >= kMaxModalLevels) {
    LogMessage("[ERROR] maximum modal windows reached. cancelling");
    Beep();
    form->Dispose();
    return false;
  }
  bool running = true;
  if (id != 0) {
    // The level exists before the form is built, so a form that ends its level during InitForm is
    // found by LevelOf, clears gModalRunning, and the loop below does not turn.
    EnterModalState(form);
    running = form->InitForm(id, parameter, owner);
  } else {
    gGopher = form->savedTarget ? form->savedTarget : form;
  }
  // This run's own level (the caller's when it entered it): levels nested in it keep theirs.
  const std::size_t level = sLevels.size();
  if (running) {
    // Only an Accept counts: a window closed any other way (its close box) was not accepted.
    if (level > 0) sLevels[level - 1].accepted = false;
    AddLiveForm(form);
    while (gModalRunning) {
      if (!gApplication || !gApplication->ProcessOneEvent()) break;
      FlushInvalidRegions();
    }
  }
  // Read before ExitModalState removes the level and its answer with it. The size test covers a
  // level that was already popped while the loop ran.
  const bool accepted = running && level > 0 && level <= sLevels.size() && sLevels[level - 1].accepted;
  ExitModalState();
  return accepted;
}

bool RunModalFormInCall(CForm* form, std::int16_t id, void* parameter, CBureaucrat* owner) {
  if (!form) return RunModalForm(form, id, parameter, owner);
  // This registration is the caller's own, next to the one RunModalForm makes. If the form was
  // disposed of, both are gone and ReleaseLiveForm answers true; if not, it answers false and the
  // form is disposed of here.
  AddLiveForm(form);
  const bool accepted = RunModalForm(form, id, parameter, owner);
  // Its modal level has ended: going now ends no loop of a window below it.
  if (!ReleaseLiveForm(form)) form->Dispose();
  return accepted;
}

// Levels without a form do not count, and with no levels at all the answer is true.
bool NoModalFormActive() {
  return std::none_of(sLevels.begin(), sLevels.end(),
                      [](const ModalLevel& level) { return level.form && !level.form->afterDone; });
}

Hwnd GetDialogParentWindow() {
  if (gDesktop) {
    if (CWindow* active = gDesktop->GetActiveWindowObject(); active && active->hwnd) return active->hwnd;
  }
  return gApplicationFrame;
}

bool UseModelessRecordWindow(std::int16_t id) {
  if (gModalRunning || !gModelessRecordWindows) return false;
  constexpr std::int16_t kRecordWindows[] = {3114, 5992, 8637, 17528, 19699, 19833, 20745, 29146, 29380};
  if (std::find(std::begin(kRecordWindows), std::end(kRecordWindows), id) == std::end(kRecordWindows)) return false;
  // For every listed id but 20745, a maximised MDI child as the front window means the record
  // window does not open modeless.
  if (id != 20745 && gDesktop) {
    CWindow* front = gDesktop->FirstShownWindow();
    if (front && front->mdiChild && gWindowSystem->IsZoomed(front->hwnd)) return false;
  }
  return true;
}

void AddLiveForm(CDirector* form) { sLiveForms.push_back(form); }

bool ReleaseLiveForm(CDirector* form) {
  const auto found = std::find(sLiveForms.begin(), sLiveForms.end(), form);
  if (found == sLiveForms.end()) return true;
  // Erases one entry only, so nested callers each keep their own: with a form registered twice,
  // the first release still leaves one for the outer caller.
  sLiveForms.erase(found);
  return false;
}

void ForgetLiveForm(CDirector* form) { std::erase(sLiveForms, form); }

namespace {

// The innermost level form runs in; end() when none.
std::vector<ModalLevel>::iterator LevelOf(const CForm* form) {
  // Levels entered without a form hold null, so a null argument would otherwise match one of them.
  if (!form) return sLevels.end();
  const auto found =
      std::find_if(sLevels.rbegin(), sLevels.rend(), [form](const ModalLevel& level) { return level.form == form; });
  // The base of a reverse iterator lies one past its element, hence the step back. With levels A,
  // B, A the search for A finds index 2, its base is end(), and the result is index 2 again.
  return found == sLevels.rend() ? sLevels.end() : std::prev(found.base());
}

}  // namespace

bool RunsInModalLevel(const CForm* form) { return LevelOf(form) != sLevels.end(); }

void AnswerModalLevel(const CForm* form, bool accepted) {
  if (const auto level = LevelOf(form); level != sLevels.end()) level->accepted = accepted;
}

bool InnermostModalAnswer() { return !sLevels.empty() && sLevels.back().accepted; }

void EndModalLevel(const CForm* form) {
  const auto level = LevelOf(form);
  if (level == sLevels.end()) return;
  // With form A in level 1 and B in level 2, disposing of A clears the flag saved in level 2. B
  // runs on; when its level is popped, gModalRunning becomes false and A's loop stops.
  if (level + 1 == sLevels.end()) gModalRunning = false;
  else (level + 1)->inModalBefore = false;
}

void ForgetModalForm(CForm* form) {
  // The level itself stays on the stack for its own pop. Since LevelOf searches by form,
  // EndModalLevel has to come before this call to find the level.
  for (ModalLevel& level : sLevels)
    if (level.form == form) level.form = nullptr;
}

CDirector* FindWindowForObject(const void* object) {
  if (!gDesktop || !object) return nullptr;
  // The pointer is compared but never followed, so one to a director already gone may be passed.
  // Items in these lists count from 1.
  for (CList* list : {&gDesktop->normalWindows, &gDesktop->floatingWindows})
    for (std::int32_t i = 1; i <= list->Count(); ++i)
      if (CDirector* director = static_cast<CWindow*>(list->ItemAt(i))->Director(); director == object) return director;
  return nullptr;
}
