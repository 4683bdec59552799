// The form protocol: commands, item hits, field entry and exit, accepting, cancelling,
// closing, activation and keys, each calling the script host where the protocol says.
#include <cstdio>

#include "foundation/app_flags.h"
#include "foundation/builtin_strings.h"
#include "foundation/dialog_utils.h"
#include "foundation/helper_script.h"
#include "foundation/log.h"
#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "platform/window/window_system.h"
#include "ui/framework/application.h"
#include "ui/framework/bartender.h"
#include "ui/framework/control.h"
#include "ui/framework/date_picker.h"
#include "ui/framework/form.h"
#include "ui/framework/form_focus.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/item_help.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/standalone_size_box.h"

namespace {

constexpr std::int32_t kZoomWindowCommand = 1029;
// The application's close answers: document windows refuse to close, or close unsaved.
constexpr std::int16_t kCloseRefused = 1234, kCloseDiscarding = 1235;

// Item, field and idle calls also test gScriptHooksSuspended beside this; Before, After, Validate
// and CancelForm go to the host even while the hooks are suspended.
bool HostTakes(const CForm& form) { return form.host && !form.refusedByScript; }

}  // namespace

// Sorts a command in order: item help, item hits, the form's own commands, script buttons, and
// last the supervisor chain. A hit carries its item number in the low 16 bits, so 0x40000003 is a
// hit on item 3. The test command > 0 comes before the bit tests because a negative command has
// high bits set too and would pass for a hit.
void CForm::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if (items.empty() && command > 0 && (static_cast<std::uint32_t>(command) & (kItemHitBit | kItemHelpBit))) return;
  const auto c = static_cast<std::uint32_t>(command);
  if (command > 0 && (c & kItemHelpBit) && !(c & kItemHitBit)) {
    ShowItemHelp(static_cast<std::int16_t>(c & 0xFFFF));
    return;
  }
  if (command > 0 && (c & kItemHitBit)) {
    const auto n = static_cast<std::int16_t>(c & 0xFFFF);
    lastHitItem = n;
    const bool leave = (c & kLeaveFieldBits) == kLeaveFieldBits, enter = (c & kEnterFieldBits) == kEnterFieldBits;
    // A plain hit on the default or cancel item goes straight to accepting or cancelling; ItemHit
    // is not called for it.
    if (!leave && !enter && n == defaultItem) {
      currentItem = n;
      HitDefaultButton();
    } else if (!leave && !enter && n == cancelItem) {
      currentItem = n;
      CancelAndClose();
    } else if (leave) {
      // Read once before the checks, so the host's ExitedField gets the same text its
      // ValidateField judged. The script is asked first, then the form's own ValidateField, and
      // either refusal is answered through StFieldLeave before returning.
      const std::string value = ItemValueText(n);
      if (!gScriptHooksSuspended && HostTakes(*this) && !host->ValidateField(*this, n, value)) {
        StFieldLeave::Answer(false);
        return;
      }
      const bool passed = ValidateField(n);
      StFieldLeave::Answer(passed);
      if (!passed) return;
      if (!gScriptHooksSuspended && HostTakes(*this)) host->ExitedField(*this, n, value);
    } else if (enter) {
      // Entering a field while nothing holds the keys would lose them: log and ignore.
      if (!gGopher) {
        LogMessage("[ERROR] NULL gopher (CForm::DoCommand)");
        return;
      }
      // Activate hands the keys back to this target when the window comes to the front again.
      savedTarget = gGopher;
      NotifyEnterField(n);
    } else {
      // The hit's handler may dispose this form. Being on the live list lets ReleaseLiveForm
      // report that, and after it answers true no member may be touched.
      AddLiveForm(this);
      ItemHit(n);
      if (ReleaseLiveForm(this)) return;
      const std::int16_t kind = ItemKind(n);
      // Check boxes, radio buttons and popups (kinds 4 to 6) take their new value from the hit
      // itself, so the script hears of the exit here: a hit on check box 7 that is off reports
      // item 7 with "0".
      if (kind >= 4 && kind <= 6 && !gScriptHooksSuspended && HostTakes(*this)) host->ExitedField(*this, n, ItemValueText(n));
    }
    return;
  }
  switch (command) {
    case kCloseCommand:
      Close(false);
      return;
    case kZoomWindowCommand:
      if (window) window->Zoom();
      return;
    case kSizeBoxCommand:
      // A drawn grip was pressed: a resizable window sizes itself by its corner from there.
      if (window && !fixedSize) gWindowSystem->BeginSizeDrag(window->hwnd, gWindowSystem->GetCursorPos());
      return;
    default:
      if (RunScriptButton(command)) return;
      CBureaucrat::DoCommand(command, a, b);
  }
}

void CForm::UpdateMenus() {
  if (window && window->mdiChild && window->closable) EnableMenuCommand(kCloseCommand);
  if (!scriptButtons.empty())
    for (std::size_t i = 0; i < kMaxScriptButtons; ++i)
      EnableMenuCommand(kFirstScriptButtonCommand + static_cast<std::int32_t>(i));
  if (supervisor) supervisor->UpdateMenus();
}

void CForm::Dawdle(std::uint32_t& wantedTicks) {
  // The window's script hears of idle time at most every 600 ticks (ten seconds).
  constexpr std::uint32_t kScriptDawdleTicks = 600;
  if (gScriptHooksSuspended || !HostTakes(*this) || !gWindowSystem) return;
  const std::uint32_t now = gWindowSystem->TickCount();
  // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to 0x00000100 is
  // 512 ticks, still short of 600.
  if (now - lastIdleCall < kScriptDawdleTicks) return WantIdleAfter(wantedTicks, now, lastIdleCall, kScriptDawdleTicks);
  // Stored before the host is called, so idle time arriving while the script runs finds the
  // interval just begun.
  lastIdleCall = now;
  WantIdleIn(wantedTicks, kScriptDawdleTicks);
  host->Dawdle(*this);
}

void CForm::Activate() {
  // CDirector::Activate runs on each call, but the keys are handed out only on the change from
  // inactive to active.
  const bool first = !activated;
  CDirector::Activate();
  if (!first) return;
  activated = true;
  if (!window || !window->floating) {
    // Copied before BecomeTarget can change savedTarget. Clearing gGopher shows afterwards whether
    // the target took the keys; if not, the first item is tried, and then the form itself holds
    // them.
    CBureaucrat* target = savedTarget;
    gGopher = nullptr;
    if (target && target != this) {
      // The field the window left takes the keys again; the user did not enter it anew.
      const StDatePickerHeld held;
      const StFieldReturning returning;
      target->BecomeTarget();
    }
    if (!gGopher || gGopher == gApplication) SelectFirstItem();
    if (!gGopher || gGopher == gApplication) gGopher = this;
  }
  if (gApplication) gApplication->WakeIdle();
}

void CForm::Deactivate() {
  CDirector::Deactivate();
  if (!activated) return;
  DisposeToolTip();  // a tip does not outlive its window's activation
  activated = false;
  if (gGopher == this) gGopher = supervisor;
}

// False means the form is still open. After true it has been disposed and must not be used. The
// bounds are saved first, while the window still exists.
bool CForm::Close(bool quitting) {
  if (!ConfirmClose(quitting)) return false;
  if (savePlacementOnClose) SaveBounds();
  Dispose();
  return true;
}

// Answers whether the form may go, and settles unsaved edits on the way. An earlier Accept or
// Cancel has set closeDecided, so closing after OK or Cancel asks nothing.
bool CForm::ConfirmClose(bool quitting) {
  if (closeDecided) return true;
  if (modified) {
    if (window) gWindowSystem->UpdateWindow(window->hwnd);
    const std::int16_t mode = gApplication ? gApplication->closeMode : 0;
    if (mode == kCloseRefused) return false;
    if (mode == kCloseDiscarding) {
      modified = false;
      Cancel();
      return true;
    }
    Str255 title, reason;
    // The title fills ^0 and the indexed string fills ^1 in the questions below, so ParamText has
    // to run before DoAlert.
    StringToPStr(window ? CWindow::GetTitle(window) : formName, title);
    GetIndString(reason, 128, quitting ? 1 : 2);
    ParamText(title, reason, nullptr, nullptr);
    if (valid) {
      const int answer = DoAlert("Do you want to save the changes to ^0 before ^1?",
                                 "Your changes will be discarded if you don't save them.", 0, nullptr, "Save", "Cancel",
                                 "Don't Save", 0);
      if (answer == 1) {
        Accept();
        // Only a Save that went through marks the modal level as accepted. A refused one leaves
        // valid false and modified true, so the last line answers false and the form stays open.
        if (valid) AnswerModalLevel(this, true);
      }
      else if (answer == 3) Cancel();
      else return false;
    } else {
      // A form already marked invalid is not offered Save, only discarding or staying open.
      if (DoAlert("Are you sure you want to discard this ^0 before ^1?", "", 0, nullptr, "Discard", "Don't Discard",
                  nullptr, 0) != 1)
        return false;
      Cancel();
    }
  }
  return valid && !modified;
}

bool CForm::Before(void*) {
  currentItem = 0;
  AdjustControls();
  // Keys held outside the form's items give a null pane or item 0; then, or when the last item
  // holds them, the first item is selected.
  const std::int16_t holder = ItemOf(dynamic_cast<CPane*>(gGopher));
  if (holder == 0 || holder == ItemCount()) SelectFirstItem();
  if (savedTarget == this && defaultItem) {
    if (CPane* button = GetPane(defaultItem)) savedTarget = button;
  }
  // Cleared after the controls are set up, so that work does not count as the user's edit, and
  // before the host's Before, so a change the script marks there is kept.
  modified = false;
  if (HostTakes(*this)) host->Before(*this);
  return true;
}

void CForm::After() {
  afterDone = true;
  if (HostTakes(*this)) host->After(*this);
  NotifyObservers("After");
}

bool CForm::ValidateField(std::int16_t) { return true; }

void CForm::NotifyEnterField(std::int16_t item) {
  if (!gScriptHooksSuspended && HostTakes(*this)) host->EnterField(*this, item, ItemValueText(item));
}

void CForm::ItemHit(std::int16_t item) {
  currentItem = item;
  AdjustControls();
  if (gScriptHooksSuspended || !HostTakes(*this)) return;
  host->ItemHit(*this, item);
}

void CForm::HitDefaultButton() {
  currentItem = defaultItem;
  // Brings the controls up to date first, since the default button's active state is tested below.
  AdjustControls();
  // A subclass's check may end with the base's, which finds everything valid: a default
  // button that the check left disabled still refuses to accept.
  if (!valid) return;
  if (const CPane* button = GetPane(defaultItem); button && !button->active) return;
  AcceptAndClose();
}

void CForm::AcceptAndClose() {
  Accept();
  if (!valid) {
    valid = true;  // refused: the form stays open
    return;
  }
  // The modal level is answered before Close, which disposes the form. Accept has set closeDecided
  // by now, so Close does not ask to save.
  AnswerModalLevel(this, true);
  Close(false);
}

// A refusal by the script's Validate skips After and leaves valid false for the caller to see:
// AcceptAndClose sets it back to true, ConfirmClose does not. After may still clear valid itself,
// which is why closeDecided is taken from it only afterwards.
void CForm::Accept() {
  doneCommand |= kAcceptedBit;
  if (HostTakes(*this) && !host->Validate(*this)) {
    modified = true;
    valid = false;
    return;
  }
  After();
  // Decided only when accepted: a refusal keeps the user's edits asking to be saved.
  closeDecided = valid;
  modified = !valid;
}

void CForm::Cancel() {
  modified = false;
  valid = true;
  if (HostTakes(*this)) host->CancelForm(*this);
  // Set after the script's CancelForm, so the close goes ahead even if the script marked the form
  // modified again.
  closeDecided = true;
}

void CForm::CancelAndClose() {
  Cancel();
  valid = true;
  AnswerModalLevel(this, false);
  // Takes the keys from whichever item had them, so no field of the form is the target when Close
  // runs.
  gGopher = this;
  Close(false);
}
