// The Ask dialog of scripts in the windowed program, CCustomAsk on the layout "F_ASK" (FORM
// 26100), which the ChooseFromList dialog shares (custom_choose_list.h). It lays out one
// row per control of the script's Ask call (check boxes, radio buttons in groups, popups,
// labelled text, password, number and date fields, static lines), 32 points apart with the fields' left edges aligned, and on OK reads each
// control's answer back; Cancel leaves every initial value. It keeps the script event
// protocol of every window, under the name of its "ident" value when it has one. Main
// thread, inside its own modal level.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script/builtins/ask_builtins.h"
#include "ui/framework/form.h"

constexpr std::int16_t kAskForm = 26100;

class CCustomAsk : public CForm {
 public:
  enum Item : std::int16_t { kOK = 1, kCancel, kPrompt, kMeta, kPlaceholder };
  explicit CCustomAsk(AskRequest& request) : mRequest(request) {}

  bool Before(void* parameter) override;
  void After() override;
  bool ValidateField(std::int16_t item) override;
  void ItemHit(std::int16_t item) override;
  std::string GetItemName(std::int16_t item) override;
  std::int16_t FindItemIndex(const std::string& name) const override;
  std::int16_t ScriptEnableItem(std::int16_t item, bool enable) override;
  std::int16_t ScriptShowItem(std::int16_t item, bool show) override;
  // The invisible control "ident"'s value when there is one, else the layout's name.
  std::string GetFormNameString() const override;

  // The item showing control n (0-based), 0 when it has none (invisible values).
  std::int16_t ControlItem(std::size_t n) const { return n < mItems.size() ? mItems[n] : 0; }
  // The label item of a text, number or date control, 0 for others.
  std::int16_t LabelItem(std::size_t n) const { return n < mLabels.size() ? mLabels[n] : 0; }

 private:
  // Adds the items of one control at the row rectangle (points); left moves past labels.
  void AddControlRow(AskControl& control, const Rect& row);
  void FillPopup(const AskControl& control, std::int16_t item);
  void SetInitialValue(const AskControl& control, std::int16_t item);
  // The control whose pane is the item; null for none.
  const AskControl* ControlOf(std::int16_t item, std::size_t* index = nullptr) const;
  std::int16_t AppendItem(const CTemplate& item);
  std::int32_t TextWidth(const std::string& text);
  // A field's label: the prompt cut to 62 bytes (a text field's up to its ":"), then ": ".
  static std::string LabelText(const AskControl& control);

  AskRequest& mRequest;
  std::vector<std::int16_t> mItems, mLabels;
  std::int32_t mLabelWidth = 0;   // points, the widest label's
  std::int16_t mRadioGroup = 0;    // the open radio group's number, 0 none
  std::int16_t mNextGroup = 1000;  // radio group numbers of the rows
};

// Resizes the form's window so that its client area is width × height pixels.
void SizeClientArea(CForm& form, std::int32_t width, std::int32_t height);

// Runs the Ask dialog modally (the built-in's runner).
bool RunAskDialog(AskRequest& request);
// Makes the Ask and ChooseFromList dialogs (custom_choose_list.h) those of the built-ins
// (the composition root of the windowed program).
void InstallScriptDialogs();
