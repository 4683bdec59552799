// The button family of FORM windows on the layer's "BUTTON" control: CXButton (the base of
// every control that sends its form a command: its item number, its command number item |
// 0x40000000, its title and mnemonic letter), the push button CXOButton (default and
// cancel buttons), CXCheckBox and CXRadioButton with CXRadioGroup (the radio buttons of
// one group number, one of them selected). These are the parts FORM windows need now;
// the buttons' full behaviour (flashing, icons, drawing styles) comes with the controls'
// own work. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/list.h"
#include "ui/framework/control.h"
#include "ui/framework/form_item.h"

struct FormItemSpec;
class CForm;

class CXButton : public CControl, public MFormItem {
 public:
  std::int16_t itemNumber = 0;
  std::uint32_t command = 0;  // item | 0x40000000; 0: none
  std::string storedTitle;    // without the "&"
  char mnemonic = 0;          // the keyboard letter, 0 for none

  // Sends the command to the supervisor (the form). A field being edited in the window is
  // finished first (not for the cancel button); when it keeps the user, nothing is sent.
  void Hit(bool) override;
  // Owner-drawn buttons (titles ending "*" or "-") as their window paints them.
  void DrawOwnerItem(const DrawItemStruct& draw) override;
  // Stores the title, puts "&" before the mnemonic letter in the native text.
  void SetTitle(const std::string& title) override;
  // The stored title without a native window or when self-drawn, else the native text
  // without its first "&".
  std::string GetTitle() const;
  char GetMnemonic() const { return mnemonic; }
  // Gives the button its letter (0: none) and shows it in the native text.
  void SetMnemonic(char letter);
  // As a form item: the title, the letter, and a click shown and sent.
  std::string ItemText() const override { return GetTitle(); }
  void SetItemText(const std::string& text) override { SetTitle(text); }
  char ItemMnemonic() const override { return mnemonic; }
  void FlashItem(char) override { Hit(true); }
  // The mouse rests on the control: its form shows the item's help.
  void AdjustCursor(Point point, const CRegion* region) override;

 protected:
  // What the native control shows of a title (without the markers a kind strips).
  virtual std::string DisplayTitle(const std::string& title) const { return title; }
  // The pane on the item's place in parent under form, and the native button.
  void InitButton(CView* parent, CForm& form, const FormItemSpec& spec, std::int16_t item, std::uint32_t style);
  // The same for any control of the family: the native control of that class and title.
  void InitControl(CView* parent, CForm& form, const FormItemSpec& spec, std::int16_t item, const char* className,
                   const std::string& title, std::uint32_t style);
};

class CXOButton : public CXButton {
 public:
  bool isDefault = false;
  bool isCancel = false;
  void InitFromItem(CView* parent, CForm& form, const FormItemSpec& spec, std::int16_t item, bool defaultButton);
};

// A check box never toggles itself: a click sets the value 1 - value and tells the form.
// A title ending "*" or "`" shows without it; one ending "-" keeps it and is owner-drawn,
// its state kept by the pane; the first CR of a title shows as a space.
class CXCheckBox : public CXButton {
 public:
  bool ownerDrawn = false;
  std::int16_t checked = 0;  // the state of an owner-drawn box

  void InitFromItem(CView* parent, CForm& form, const FormItemSpec& spec, std::int16_t item);
  void SetValue(std::int16_t value) override;
  std::int16_t GetValue() override;
  // A click toggles the box, then the form hears it.
  void Hit(bool hit) override;

 protected:
  std::string DisplayTitle(const std::string& title) const override;
};

class CXRadioButton;

class CXRadioGroup : public CObject {
 public:
  CBureaucrat* form = nullptr;
  std::int16_t groupNumber = 0;
  CList buttons;  // not owned
  CXRadioButton* selected = nullptr;

  CXRadioGroup(CBureaucrat* owner, std::int16_t number);
  void Dispose() override;
  // The previous button goes off, this one on.
  static void SelectButton(CXRadioGroup* group, CXRadioButton* button);
};

// Up and Down move the focus to the previous and next member of the group, wrapping; a
// hidden or disabled member does not take it.
class CXRadioButton : public CXButton {
 public:
  CXRadioGroup* group = nullptr;
  void InitFromItem(CView* parent, CForm& form, CXRadioGroup* radioGroup, const FormItemSpec& spec, std::int16_t item);
  void Dispose() override;
  void SetValue(std::int16_t value) override;
  std::int16_t GetValue() override;
  // A click selects the button in its group, then the form hears it.
  void Hit(bool hit) override;
  std::int16_t RadioGroupNumber() const override { return group ? group->groupNumber : 0; }
  bool IsSelectedInGroup() const override { return group && group->selected == this; }
  // Up (-1) or Down (1): the focus to the neighbour in the group.
  void MoveInGroup(int direction);

 protected:
  std::string DisplayTitle(const std::string& title) const override;
};
