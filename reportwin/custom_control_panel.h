// The custom controls of a report on its settings dialog: one row of items for each
// visible control (check boxes, popups, text, number and date fields, static labels,
// radio buttons in one group, buttons), appended to the dialog's items in list order and
// showing the controls' stored values; invisible controls whose items begin with "="
// take the expression's text as their value. On OK the rows' values go back into the
// controls' value texts, which the run turns into report variables. Scripts reach the
// rows by the controls' variable names. Main thread, while the dialog is open.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "reports/report_document.h"

class CForm;
class CPopup;
struct CTemplate;

class CCustomControlPanel {
 public:
  // Builds the rows of controls on form, the first row's rectangle at row (points); the
  // rectangle moves down one row (32 points) after each visible row. The number of rows.
  int Build(CForm& form, std::vector<CCustomControl>& controls, Rect row);
  // Writes each row's value back into its control.
  void WriteBack();
  // The control shown by item, null when it shows none.
  const CCustomControl* ControlOf(std::int16_t item) const;
  // The item showing control n (0-based), 0 for controls without one.
  std::int16_t ItemOf(std::size_t n) const { return n < mItems.size() ? mItems[n] : 0; }
  // A custom item's variable name ("" for other items), and the item of a variable name
  // (letter case ignored; 0 when none).
  std::string NameOf(std::int16_t item) const;
  std::int16_t FindByName(const std::string& name) const;
  // Whether the focus may leave item: a date row must hold a date, a text row naming a
  // table must hold a code of it; other items may always be left.
  bool MayLeave(std::int16_t item);
  // After a hit on item: of two period popups the second stays on or after the first.
  void Hit(std::int16_t item);

 private:
  std::int16_t Append(const CTemplate& item);
  void ShowValue(const CCustomControl& control, std::int16_t item);
  std::string ValueOf(const CCustomControl& control, std::int16_t item);

  CForm* mForm = nullptr;
  std::vector<CCustomControl>* mControls = nullptr;
  std::vector<std::int16_t> mItems;
};

// The control kinds of a report's custom controls.
enum CustomControlKind : std::int16_t {
  kCustomCheckBox = 1, kCustomPopup, kCustomText, kCustomNumber, kCustomDate, kCustomStatic, kCustomInvisible,
  kCustomRadio, kCustomScript, kCustomCheckPrivilege, kCustomButton
};

// The shown label of a text, number, date or static row: cut to 31 bytes and at its first
// ':', leading blanks and underscores dropped; and the table word after the ':' of a text
// row ("" when none).
std::string CustomRowLabel(const std::string& label);
std::string CustomRowTable(const CCustomControl& control);
