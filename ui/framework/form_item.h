// MFormItem: what a form asks of the control behind one of its items when it reads and
// writes items by number (item_access.cpp), moves the keyboard focus (form_focus.cpp) and
// shows item help. The controls of FORM windows implement it; every operation has the
// answer of an item that does not take part, so each control overrides only what its kind
// does. Forms find it with dynamic_cast on the item's pane. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/dates.h"

class MFormItem {
 public:
  virtual ~MFormItem() = default;

  // ---- Text: the title of buttons (1-5), the text of static texts and fields (7, 8) ----
  virtual std::string ItemText() const { return {}; }
  virtual void SetItemText(const std::string&) {}
  // Numbers and dates of texts and fields, in the item's own number and date formats.
  virtual void SetItemNumber(double) {}
  virtual double ItemNumber() const { return 0.0; }
  virtual void SetItemDate(Date1904) {}
  virtual Date1904 ItemDate() const { return 0; }

  // ---- Edit fields (8) ----
  virtual std::int32_t MaxTextLength() const { return 255; }
  // The read-only or locked option.
  virtual bool IsReadOnlyField() const { return false; }
  // Passed over by Tab unless Ctrl is held (option 0x8000; popups flagged so).
  virtual bool SkippedByTab() const { return false; }
  // Replaces the selection with the text.
  virtual void InsertItemText(const std::string&) {}
  // The field has the typing focus.
  virtual bool IsTypingField() const { return false; }
  // Selects the whole text and makes the field the typing field; false when refused.
  virtual bool BeginTyping() { return false; }
  // Finishes the entry as leaving the field does; false when the field keeps the user.
  virtual bool FinishTyping() { return true; }
  // Stops being the typing field without finishing.
  virtual void StopTyping() {}
  // Field validation has looked at the value (filled it in, offered its choices or found
  // it matches nothing); the next change of the text by the user clears the mark.
  virtual void MarkValueChecked() {}
  virtual bool ValueChecked() const { return false; }

  // ---- Choices ----
  // The radio group's number of a radio button; 0 for other items.
  virtual std::int16_t RadioGroupNumber() const { return 0; }
  // A radio button: whether it is its group's selected button.
  virtual bool IsSelectedInGroup() const { return false; }
  // Popups: the lines, numbered from 1; the text of a disabled line without its "(".
  virtual std::int16_t ChoiceCount() const { return 0; }
  virtual std::string ChoiceText(std::int16_t) const { return {}; }
  // Replaces every line by the pieces of a ";" list.
  virtual void SetChoices(const std::string&) {}
  // Appends one line as it stands, a ";" in it kept.
  virtual void AppendChoice(const std::string&) {}

  // ---- Item states: icon buttons (13), tab controls (16) ----
  virtual std::int16_t ItemState() const { return 0; }
  virtual void SetItemState(std::int16_t) {}
  // An icon button that toggles, and whether it has three states.
  virtual bool HasToggleState() const { return false; }
  virtual bool HasThreeStates() const { return false; }

  // ---- Keyboard ----
  // The letter that clicks the item (buttons 1-5), 0 for none.
  virtual char ItemMnemonic() const { return 0; }
  // Shows the press, then tells the form (character: the typed key or 0).
  virtual void FlashItem(char) {}
};
