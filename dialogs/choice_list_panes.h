// The panes of the choice lists (choice_list.h), made by the window factory: the record
// list that keeps a focus row (type 25, every table without a choice pane of its own), the
// account choice list (15) and the department choice list (37). Headings (bit 15 of Flags)
// stay pickable rows but look apart: accounts pale, each channel two thirds of the way to
// white; departments in the heading-only colour. Rows of a server's row cache carry the
// account's Group, System and Flags after the row's colour. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/record_list.h"

// The window types of the choice panes.
constexpr std::int16_t kAccountChoicePaneType = 15, kFocusRecordListType = 25, kDepartmentChoicePaneType = 37;
// The colour of heading-only rows (departments here, accounts in the chart preview).
constexpr COLORREF kHeadingOnlyColour = RGBColour(140, 70, 0);

// A text colour moved two thirds of the way to white (channel c becomes 255 - (255 - c) / 3).
COLORREF PaleColour(COLORREF colour);

// The record list of choice lists, whose focus row follows the highlighted record (the
// arrow keys move from the row the list opened on), and the base of the kinds below.
class CFocusRecordList : public CRecordList {
 protected:
  // Whether the row's record is a heading (Flags bit 15); false for a row that cannot be read.
  bool RowIsHeading(std::int32_t row, std::int16_t flagsField, int cachedElement);
};

class CAccEscPane : public CFocusRecordList {
 public:
  // The column expressions, then the account's Group, System and Flags.
  std::string GetColumnExpressions() override;
  COLORREF TextColour(std::int32_t row) override;
};

class CDeptEscPane : public CFocusRecordList {
 public:
  // The column expressions, then the department's Flags.
  std::string GetColumnExpressions() override;
  COLORREF TextColour(std::int32_t row) override;
};

// The choice pane of a table from the window factory: accounts, departments, or the focus
// record list; null when the program holds none (the frame then makes a plain list).
CRecordList* NewChoicePane(std::int16_t table);
