// CAdHocText: the short-lived edit field laid over a cell of an editable list, or over a
// small area of a pane, while the user types there. It sits on the cell (inset a pixel or
// two), follows the pane when it scrolls or resizes, goes 8000 pixels to the right while
// the cell is out of view, grows with its text up to 8 lines, may carry a small lookup
// button at its bottom-right corner, and when the user leaves it (Tab, Return, a click
// elsewhere) hides and is disposed of by a chore, never from inside its own code. With
// the keep flag it stays after the edit. A date cell opens the calendar below itself as
// date fields do ("datePickerMode" 1 when the cell is entered, 2 when it is clicked), the
// day chosen written into the text and the calendar following what is typed. Main thread
// only.
#pragma once

#include <cstdint>
#include <string>

#include "ui/framework/application.h"
#include "ui/framework/control.h"
#include "ui/framework/form_item.h"

class CAdHocText;

// Disposes of the text when the main loop runs it, unless told to forget it.
class CAutoReleaseChore : public CChore {
 public:
  explicit CAutoReleaseChore(CAdHocText* text) : mText(text) {}
  void Perform() override;
  void Forget() { mText = nullptr; }

 private:
  CAdHocText* mText;
};

constexpr std::int32_t kAdHocMaxLines = 8;
// How far right a text goes while its cell is out of view.
constexpr std::int32_t kClippedOutShift = 8000;

// The height the text needs for its lines: lines x line height + ceil(scale), the lines
// kept within 1 to 8.
std::int32_t AdHocTextHeight(std::int32_t lines, std::int32_t lineHeight, double scale);
// Where the text sits: the cell inset (1 pixel left and right for left-aligned text, 2
// otherwise; 2 at the top and bottom) and cut to the visible area; empty when nothing of
// it is visible.
Rect AdHocPlacement(const Rect& cell, const Rect& visible, char alignment);
// The lookup button: ceil(11 s) x ceil(9 s), ceil(11 s) in from the visible rectangle's
// bottom-right corner.
Rect LookupButtonRect(const Rect& visible, double scale);

class CAdHocText : public CControl, public MFormItem {
 public:
  Rect cell;               // the cell edited, in the enclosure's coordinates
  char alignment = 'L';
  bool lookupButton = false;
  bool grows = true;
  bool clippedOut = false;
  bool keep = false;
  std::int32_t lineHeight = 16;
  CAutoReleaseChore* releaseChore = nullptr;
  std::int16_t maxLength = 31;
  bool dateCell = false;  // set before InitOverCell
  // Set before InitOverCell: the text is shown and may be selected and copied, not changed.
  bool readOnly = false;

  // Over the cell of the enclosure, with the text, active and the current target.
  void InitOverCell(CPane* enclosure, CBureaucrat* supervisor, const Rect& cellRect, const std::string& text);
  bool SetKeepAfterEdit(bool on);
  std::string GetText() const;
  void SetText(const std::string& text);
  // Counts the lines and grows or shrinks to them (at most 8).
  void TextChanged();
  // Leaving the text: it hides and queues its release unless kept. Always true here (the
  // caller's check runs first).
  bool LeaveField();
  // Placement after the enclosure scrolled or changed size.
  void Place();
  void ScrollBy(std::int32_t dh, std::int32_t dv, bool redraw) override;
  void ControlCommand(int code) override;
  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override;
  void Dispose() override;
  // The calendar below a date cell, on its date (today when it holds none).
  void OpenDatePicker();

  // The calendar reads and writes the cell as a field's.
  std::string ItemText() const override { return GetText(); }
  void SetItemText(const std::string& text) override { SetText(text); }
  void SetItemDate(Date1904 date) override;
  Date1904 ItemDate() const override;

 private:
  void CloseDatePicker();
};
