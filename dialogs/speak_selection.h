// Reading a list's selected rows aloud (Speak... and Speak Again of the Select menu): the
// columns to speak are chosen once and remembered for the list's column set; each selected
// row is read cell by cell, cells ended by ", ", the row's last by ". ", a negative number
// read as "minus " and its digits. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What the speech needs of a list.
class SpeakableList {
 public:
  virtual ~SpeakableList() = default;
  virtual std::int16_t ColumnCount() const = 0;
  virtual std::string ColumnTitle(std::int16_t column) const = 0;
  // Names the list's column set: a choice made for another set is asked again.
  virtual const void* ColumnSetIdentity() const = 0;
  // The n-th selected row (n from 1, ascending), -1 after the last.
  virtual std::int32_t SelectedRow(std::int32_t n) const = 0;
  // The text of a cell of a row, the row made ready first as the list does for drawing.
  virtual std::string CellText(std::int32_t row, std::int16_t column) = 0;
};

// Asks which columns to speak (the Speak... window), starting from the columns it is given
// (those chosen last for the list's column set, or none); false when the user cancels. The
// columns come back in ascending order.
using SpeakColumnChooser = std::function<bool(SpeakableList& list, std::vector<std::int16_t>& columns)>;

// The text spoken for the selected rows of list in the chosen columns.
std::string SpokenSelectionText(SpeakableList& list, const std::vector<std::int16_t>& columns);

// Speaks the selected rows of list: the remembered columns, or with chooseAgain (or no
// choice remembered for this column set) those the chooser gives; a list of one column
// never asks. False when nothing was given to speak (cancelled, or speech unavailable).
bool SpeakSelection(SpeakableList& list, bool chooseAgain, const SpeakColumnChooser& chooser);

// Whether Speak and Speak Again are enabled: rows selected and speech available.
bool SpeakCommandsEnabled(bool rowsSelected);
