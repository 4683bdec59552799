// CXEditText: the editable field of FORM windows (item kind 8) on the layer's "EDIT"
// control. Its item text may begin with option tags (edit_rules.h); its kind is text,
// integer, number or date with a number format. Text lives in the native control: reads
// and writes go there, cut to the field's maximum length at a character boundary; line
// ends are CR in the program and LF in the control.
//
// While edited the field is the active text and the window's target. Keys are checked
// before the control sees them (refused characters beep; a read-only field lets only the
// caret move and alerts from the fourth refused key; Ctrl+Left and Ctrl+Right move a
// date by a day; Up, Down, Tab, Return and Escape go to the window, unless the field's
// completer takes Up and Down); pasted text passes the paste filter first. The field
// serves the completer (ui/framework/auto_complete.h): leaving or Tab takes its
// highlighted entry and closes it, and a date field opens the calendar on entry or click
// as the "datePickerMode" preference says, the calendar following what is typed. Every change tells the form (item | 0x40000000, or once typing
// pauses with "TIME"). Leaving the field finishes it: an "=" formula is evaluated for a
// user with the expression privilege, the value is normalised (integers round half up),
// number fields are range-checked (an alert and a reset when out of range), then the form
// validates (item | 0x50000000); any refusal keeps the user in the field with its text
// selected. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "controls/edit_rules.h"
#include "foundation/dates.h"
#include "ui/framework/control.h"
#include "ui/framework/form_item.h"

class CForm;
struct FormItemSpec;

// The user preference for selecting a field's whole text when it is entered (on until the
// preferences say otherwise).
extern bool gSelectAllOnEntry;

class CXEditText : public CControl, public MFormItem {
 public:
  std::int16_t itemNumber = 0;
  std::int8_t type = 0;        // field kind: 1 text, 2 integer, 3 number, 4 date
  std::int8_t format = 0;      // the number format of integer and number fields
  std::uint32_t editFlags = 0;  // the option flags of edit_rules.h
  std::int32_t maxLength = kDefaultEditLength;
  double minimum = -99999999999.99, maximum = 99999999999.99;
  bool codeEditor = false;
  bool changedSinceEntry = false;
  bool wasEmptyOnEntry = false;
  bool keepSelection = false;
  std::int16_t validationList = 0;
  // Characters that go to the window instead of the field; null: none, "" asks for the
  // cell keys (Ctrl+Left and Ctrl+Right to the window).
  std::optional<std::string> passThroughKeys;
  // A right click on the field shows this menu (at the screen point) when set and it answers
  // true; else the field's entry options, when its window keeps any.
  std::function<bool(Point screen)> contextMenu;
  // Sees every key before the field does (a code view's completion list); true takes it.
  std::function<bool(std::uint32_t character, int virtualKey)> keyFilter;
  // Runs after a click with Ctrl held has placed the caret (a code view's go to definition).
  std::function<void()> onControlClick;
  std::uint32_t lastChangeTick = 0;

  void InitFromItem(CView* parent, CForm& form, const FormItemSpec& spec, std::int16_t item);
  void Dispose() override;
  // Replaces the option flags, keeping the pending, modified and growing bits; a field of a
  // read-only window stays read-only.
  void SetFlags(std::uint32_t flags);

  // ---- Text ----
  // Stores at most the maximum length (never half a character); the selection of an
  // active field is kept (all selected stays all selected). Clears the modified marks.
  void SetText(const std::string& text);
  // The field's text, CR line ends, cut to the maximum length at a character boundary.
  std::string GetText() const;
  std::string ValueText() override { return GetText(); }
  // Replaces the selection when the result fits, else beeps.
  void InsertText(const std::string& text);
  void SetSelection(std::int32_t start, std::int32_t end);
  void GetSelection(std::int32_t& start, std::int32_t& end) const;
  void SelectAll() { SetSelection(0, -1); }

  // ---- Numbers and dates ----
  void SetNumber(double value);
  void SetInteger(std::int32_t value);
  void SetDate(Date1904 date);
  Date1904 GetDate() const;
  // The number the field shows; a formula reads as 0, a value beyond 9,999,999,999,999
  // beeps and reads as 0.
  double GetNumber() const;

  // ---- Editing ----
  // Makes this the field being edited; false when another field of the window refused to
  // be left.
  bool ActivateField();
  // Opens the calendar under a writable date field being edited, on its date (today for
  // an empty field).
  void OpenDatePicker();
  void EnterEditing();
  void LeaveEditing();
  bool IsAvailable() const;
  // Finishes the field when it is left: false keeps the user in it.
  bool FinishEditing();
  bool RangeCheck();
  void Reformat();
  // A key (character 0: the key-down vk) as the control receives it.
  virtual void KeyDown(std::uint32_t character, int virtualKey);
  virtual void TextChanged();
  void CommitPendingChange();
  // Idle time: a deferred change notice goes once typing has paused 28 ticks.
  void Dawdle(std::uint32_t& wantedTicks) override;

  // ---- Commands ----
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  void BecomeTarget() override;
  void ResignTarget() override;
  void ControlCommand(int code) override;

  // ---- As a form item ----
  std::string ItemText() const override { return GetText(); }
  void SetItemText(const std::string& text) override { SetText(text); }
  void SetItemNumber(double value) override { SetNumber(value); }
  double ItemNumber() const override { return GetNumber(); }
  void SetItemDate(Date1904 date) override { SetDate(date); }
  Date1904 ItemDate() const override { return GetDate(); }
  std::int32_t MaxTextLength() const override { return maxLength; }
  bool IsReadOnlyField() const override { return (editFlags & (kEditReadOnly | kEditLocked)) != 0; }
  bool SkippedByTab() const override { return (editFlags & kEditSkipped) != 0; }
  void InsertItemText(const std::string& text) override { InsertText(text); }
  bool IsTypingField() const override { return ActiveText() == this; }
  bool BeginTyping() override;
  bool FinishTyping() override { return ActiveText() != this || FinishEditing(); }
  void StopTyping() override { LeaveEditing(); }
  void MarkValueChecked() override { mValueChecked = true; }
  bool ValueChecked() const override { return mValueChecked; }

  // The field being edited, or null (process-wide).
  static CXEditText* ActiveText();
  // Set after Backspace, Delete, Cut and Clear; cleared at the start of every key.
  static bool SomethingWasDeleted();
  // Key refusals of read-only fields since the last field was made.
  static int ReadOnlyRefusals();

 protected:
  // Routes the native control's keys, clipboard commands and clicks through the field.
  void SubclassNative();

 private:
  std::intptr_t NativeProc(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
  std::intptr_t CallNative(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
  // Step E of a key: read-only refusals, then to the control and the change bookkeeping.
  void Pass(std::uint32_t character, int virtualKey);
  void ToWindow(std::uint32_t character);
  void Notify(std::uint32_t bits);
  void Paste();
  bool Editable() const;
  void MoveDateByDays(int days);
  // Up (30) and Down (31) for the field's completer: the list's highlight moves, or the
  // calendar moves a week; false when no completer of this field took the key.
  bool CompleterKey(std::int16_t key);
  // Leaving: the highlighted completion (not for dates, nor after "@") becomes the text,
  // counted as typed; the completer closes.
  void TakeCompletion();
  // A hyphen in an account field takes the highlighted account and the hyphen after it;
  // false when the hyphen is to be typed.
  bool TakeAccountByHyphen();
  // The text as the control holds it (LF line ends).
  std::string NativeText() const;
  void ArmDawdleTimer();

  std::shared_ptr<void> mPrevious;  // the control's own procedure
  // The text an Undo left, while Redo may take it back (the control undoes once and undoing
  // again redoes); empty when there is nothing to redo.
  std::optional<std::string> mUndone;
  bool mFinishing = false;
  bool mActive = false;
  bool mValueChecked = false;
};

// Line ends of the program's texts (CR) in the native control (LF), and back.
std::string ControlLineEnds(const std::string& text);
std::string ProgramLineEnds(const std::string& text);
