// Icon buttons: the icon resource "ICON" plus a number with an optional label below it, as
// a push button, a two-state toggle, a toggle whose "on" value is 2, or a button that
// repeats while held. Forms make them from push-button items whose titles follow the
// icon-button conventions (ParseIconTitle); the toolbar's tools derive from them. The
// pane's active flag is its enabled state. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "controls/press_tracker.h"
#include "ui/framework/form_item.h"
#include "ui/framework/pane.h"

class CForm;
struct FormItemSpec;

// What an icon button's title says: "!" and three digits (more text: the label from the
// fifth character), or four or five digits alone; or one of "#&,./@^", a number (negative
// for "#", "," and "^") and the label from the fifth character. A trailing "!" repeats
// while held; a trailing "." puts the pane in the window; "#", "&" and "@" are flat
// buttons, "@" centres the image at its own size.
struct IconTitle {
  std::int32_t icon = 0;
  std::string label;
  bool framed = false, centred = false, inWindow = false, repeats = false;
};
// False when the title names no icon.
bool ParseIconTitle(const std::string& title, IconTitle& out);

class CXIconPane : public CPane, public MFormItem {
 public:
  std::int32_t icon = 0;     // negative: the other icon source (ICON of number + 10000)
  std::string label;         // at most 19 bytes; "_" shows as a space
  bool framed = false;       // the flat button look
  bool centred = false;
  bool repeats = false;      // the command repeats while the button is held
  bool commandAfterChange = false;  // toggles: the command follows the value change
  std::uint32_t command = 0;
  std::int16_t state = 0;    // 0 off, 1 on, 2 on (second kind) or pressed
  std::int16_t toggleKind = 0;  // 0 push button, 1 two-state toggle, 2 "on" is 2
  bool pressFeedback = false;   // push buttons look pressed while held inside
  std::int16_t repeatDelay = 0; // repeating buttons: ticks before the first repetition

  void InitFromItem(CView* parent, CForm& form, const FormItemSpec& spec, std::int16_t item, std::int32_t iconNumber);
  void ApplyTitle(const IconTitle& title);
  // Changes the icon; nothing when it is the same.
  void SetIcon(std::int32_t iconNumber);
  // Toggles only: 1 becomes 2 for the second kind; redrawn when changed.
  void SetValue(std::int16_t value);
  void SetEnabled(bool enabled);
  bool Enabled() const { return activeLook; }
  // The label as drawn.
  std::string ShownLabel() const;

  void Draw(const Rect& r) override;
  // A click on an enabled pane: toggles change their value (before or after the command,
  // as commandAfterChange says; a double click on one that is on gives 2), then the
  // command goes to the supervisor. A push button's press is tracked: it looks pressed
  // while the pointer is inside, and its command goes when the button is released inside;
  // a repeating button sends its command at once and again while held inside (after the
  // repeat delay from the press), and not while the pointer is outside.
  bool DoClick(Point point, const CMachineEvent& event) override;
  void DoMouseUp(const CMachineEvent& event) override;
  // The pointer over the pane: the standard cursor, and the supervisor hears that its
  // item is pointed at (not headless).
  void AdjustCursor(Point point, const CRegion* region) override;
  // Whether the pane shows its pressed look now.
  bool Pressed() const { return mPressedLook; }
  ~CXIconPane() override;
  std::string ValueText() override { return std::to_string(state); }
  bool toggles = false, threeStates = false;
  std::int16_t ItemState() const override { return state; }
  void SetItemState(std::int16_t value) override {
    state = value;
    Refresh();
  }
  bool HasToggleState() const override { return toggles || toggleKind != 0; }
  bool HasThreeStates() const override { return threeStates || toggleKind == 2; }

 protected:
  // What a press does: the command to the supervisor (a repeating button's with the
  // pointer's horizontal position).
  virtual void SendPressCommand(std::int32_t x);
  // Starts tracking a push button's press at point (the pane's coordinates).
  void TrackPress(Point point);

 private:
  // While the mouse button is down: the look follows the pointer, repeats are sent.
  void FollowPress(Point pointer);
  void EndPress();
  PressTracker mTracker;
  bool mPressedLook = false;
  std::uint32_t mPressTick = 0;
};
