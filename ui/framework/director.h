// CDirector: the bureaucrat that owns one window (forms and documents derive from it). It
// remembers, while inactive, which of its bureaucrats becomes the current target when it
// is activated again, and joins the application's directors list while it lives.
#pragma once

#include <cstdint>
#include <string>

#include "ui/framework/bureaucrat.h"

class CWindow;

class CDirector : public CBureaucrat {
 public:
  CWindow* window = nullptr;  // owned; null until the subclass makes it
  bool active = false;
  CBureaucrat* savedTarget = nullptr;  // the target on activation; the director at first

  // Disposes the window, leaves the application's directors list, then as a bureaucrat.
  void Dispose() override;
  // Command 4 (Close) closes the director normally; the rest go to the supervisor.
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  // The supervisor's menus, then Close (4) when there is a window.
  void UpdateMenus() override;

  // Sets the supervisor and joins the application's directors when that is the application.
  virtual void Init(CBureaucrat* newSupervisor);
  virtual void Activate();
  virtual void Deactivate();
  // The program went to the background or came back (the window must exist).
  virtual void Suspend();
  virtual void Resume();
  // By default disposes the director and answers true.
  virtual bool Close(bool quitting);
  bool CloseQuitting() { return Close(true); }
  bool CloseNormally() { return Close(false); }
  virtual std::int16_t GetFormID() const { return 0; }
  virtual std::int16_t GetWindowClassKind() const { return 0; }
  virtual std::string GetName() const { return {}; }
  // Whether the director's window runs modally (forms running a modal level answer true).
  virtual bool RunsModally() const { return false; }
  virtual bool ConfirmClose(bool /*quitting*/) { return true; }
};
