/*
 * Ties a window's life and activation to its director. Init comes first, since it resets the
 * window and the target; Activate and Deactivate then move the current target, and Suspend and
 * Resume do so around a spell in the background. Close ends in Dispose, after which the director
 * must not be used.
 */
#include "ui/framework/director.h"

#include "ui/framework/application.h"
#include "ui/framework/bartender.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"

void CDirector::Init(CBureaucrat* newSupervisor) {
  supervisor = newSupervisor;
  if (auto* application = dynamic_cast<CApplication*>(newSupervisor)) application->directors.Append(this);
  window = nullptr;
  active = false;
  savedTarget = this;
}

void CDirector::Dispose() {
  ForgetLiveForm(this);
  if (window) {
    CWindow* going = window;
    // Cleared first, so that code reached while the window goes finds no window here.
    window = nullptr;
    going->Dispose();
  }
  if (auto* application = dynamic_cast<CApplication*>(supervisor)) application->directors.Remove(this);
  CBureaucrat::Dispose();
}

void CDirector::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if (command == kCloseCommand) {
    Close(false);
    return;
  }
  CBureaucrat::DoCommand(command, a, b);
}

void CDirector::UpdateMenus() {
  CBureaucrat::UpdateMenus();
  if (window) EnableMenuCommand(kCloseCommand);
}

void CDirector::Activate() {
  if (active) return;
  active = true;
  // A floating window's director counts as active but leaves the current target alone.
  if (window && window->floating) return;
  gGopher = savedTarget;
  if (gApplication) gApplication->WakeIdle();
}

void CDirector::Deactivate() {
  if (!active) return;
  active = false;
  if (gGopher == this) gGopher = supervisor;
}

void CDirector::Suspend() {
  if (active) {
    window->DisableAll();
    active = true;  // so that Resume knows to activate again
  }
  if (window->floating && !window->alwaysShown) window->HideFloating();
}

void CDirector::Resume() {
  if (active) {
    // Activate returns at once while the flag is set, so it is cleared before the window is
    // enabled.
    active = false;
    window->EnableAll();
  }
  if (window->floating && !window->alwaysShown) window->ShowFloating();
}

bool CDirector::Close(bool) {
  Dispose();
  return true;
}
