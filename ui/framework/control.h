// CControl: the pane under every control that wraps a built-in control of the window layer
// (buttons, check boxes, radio buttons, popups, tab controls, sliders, scroll bars). It
// adds the value, range and title protocol that forms drive controls by, and keeps the
// control's own child window in step with the pane: shown and hidden, enabled and
// disabled, moved and sized together. With compositing on (the 'comp' preference, on by
// default) the framework never asks a control to repaint itself; a self-drawn control (no
// live native control: the FORM designer's item panes) is drawn by the framework. The
// window message handler reaches the control through the notifications below. Main
// thread only.
#pragma once

#include <cstdint>
#include <string>

#include "ui/framework/pane.h"

class CControl : public CPane {
 public:
  // Shown without a live native control and drawn by the framework itself.
  bool selfDrawn = false;

  // The native window goes first, then the pane.
  void Dispose() override;
  void Show() override;
  void Hide() override;
  // Set the active flag and enable the native window; while a whole window activates, or
  // the control is hidden, only the flag changes.
  void EnableAll() override;
  void DisableAll() override;
  void Activate() override;
  void Deactivate() override;
  void ScrollBy(std::int32_t dh, std::int32_t dv, bool redraw) override;
  void ChangeSize(const Rect& delta, bool redraw) override;
  void FitToEnclosure(bool horizontal, bool vertical) override;
  void Draw(const Rect& r) override;
  void DrawAll(const Rect& r) override;

  // The value protocol: by default the native button state (BM_SETSTATE, BM_GETSTATE).
  virtual void SetValue(std::int16_t value);
  virtual std::int16_t GetValue();
  virtual void SetMaximum(std::int16_t) {}
  virtual std::int16_t GetMaximum() { return 0; }
  virtual void SetMinimum(std::int16_t) {}
  virtual std::int16_t GetMinimum() { return 0; }
  // The native window's text (UTF-8, at most 255 bytes).
  virtual void SetTitle(const std::string& title);
  // A zero-terminated text cut to 255 bytes at a character boundary, then SetTitle.
  void SetTitleC(const char* title);
  // The control was operated (buttons send their command to their form).
  virtual void Hit(bool) {}
  // The value as "%d".
  std::string ValueText() override { return std::to_string(GetValue()); }
  // Called by FitToEnclosure with the rectangle the control is about to fill.
  virtual void AdjustFitRect(Rect&) {}

  // Notifications from the native window, as its form window's message handler decodes
  // them: a WM_COMMAND code (BN_CLICKED hits the control; the focus codes make it the
  // target), a WM_NOTIFY code, and owner drawing.
  virtual void ControlCommand(int code);
  virtual void ControlNotify(int) {}
  virtual void DrawOwnerItem(const struct DrawItemStruct&) {}

  // The native window of the control (its own hwnd), 0 while it has none.
  Hwnd NativeWindow() const { return ownsWindow ? hwnd : 0; }
  // Makes the control's native window: a child of the enclosure's window of the layer's
  // built-in class, placed on the pane, with the pane in its user data.
  Hwnd MakeControlWindow(const char* className, const std::string& title, std::uint32_t style, std::intptr_t id);
  // The keys a form acts on (Return, Enter, Escape, Tab) reach the control's DoKeyDown,
  // and so its form, instead of the native control; with mnemonics also letters and
  // digits (the buttons' mnemonics), which a control that is typed into keeps.
  void ForwardFormKeys(bool mnemonics = true);

 protected:
  // Draws through the device context of the window that holds the control, the native
  // window set aside for the moment.
  void DrawInTopWindow(const Rect& r);
  // Moves the native window onto the pane.
  void PlaceNativeWindow(bool repaint);
};
