/*
 * Turns the selected rows of a list into one string and hands it to speech. The columns to read
 * are chosen once and remembered, until a list with another column set comes along or the caller
 * asks to choose again; a list with fewer than two columns needs no choice.
 */
#include "controls/speak_selection.h"

#include "documents/speech.h"
#include "foundation/builtin_strings.h"
#include "foundation/process_state.h"
#include "ui/framework/popup_menu.h"

namespace {

constexpr std::int16_t kMinusWordList = 149;

struct RememberedColumns {
  // Compared as an identity only, and not read through here.
  const void* columnSet = nullptr;
  std::vector<std::int16_t> columns;
};
RememberedColumns sRemembered;

const ProcessStateReset kReset([] { sRemembered = {}; });

}  // namespace

std::string SpokenSelectionText(SpeakableList& list, const std::vector<std::int16_t>& columns) {
  std::string text;
  for (std::int32_t n = 1;; ++n) {
    // Selected rows are counted from 1, and a negative row ends the loop. Cells "A" and "-5" give
    // "A, ", the minus word and "5. ".
    const std::int32_t row = list.SelectedRow(n);
    if (row < 0) break;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const std::string cell = list.CellText(row, columns[i]);
      if (!cell.empty() && cell.front() == '-')
        text += GetIndCString(kMinusWordList, 1) + cell.substr(1);
      else
        text += cell;
      text += i + 1 == columns.size() ? ". " : ", ";
    }
  }
  return text;
}

bool SpeakSelection(SpeakableList& list, bool chooseAgain, const SpeakColumnChooser& chooser) {
  if (!InitSpeech()) return false;
  if (sRemembered.columnSet != list.ColumnSetIdentity()) sRemembered = {};
  if (sRemembered.columns.empty() || chooseAgain) {
    std::vector<std::int16_t> columns;
    if (list.ColumnCount() < 2)
      columns = {0};
    else if (!chooser || !chooser(list, columns) || columns.empty())
      return false;
    // Stored only after a choice succeeded, so backing out of a repeated choice leaves the earlier
    // columns in place.
    sRemembered = {list.ColumnSetIdentity(), columns};
  }
  SpeakText(SpokenSelectionText(list, sRemembered.columns));
  return true;
}

bool ChooseSpokenColumnsByMenu(SpeakableList& list, Point screen, std::vector<std::int16_t>& columns) {
  const Hmenu menu = NewPopupMenu(0);
  AppendMenuItems(menu, "All Columns", false);
  AppendMenuItems(menu, "(-", true);
  const std::int16_t count = list.ColumnCount();
  for (std::int16_t column = 0; column < count; ++column) {
    const std::string title = list.ColumnTitle(column);
    // A title is one line as it stands: a ";" or a leading "(" in it means nothing.
    AppendMenuItems(menu, title.empty() ? "Column " + std::to_string(column + 1) : title, false);
  }
  const std::int16_t chosen = PopUpMenuSelect(menu, screen, 0);
  DisposeMenu(menu);
  columns.clear();
  // Items count from 1: All Columns, the divider, then the titles, so 4 means column 1. Any other
  // result leaves columns empty and returns false.
  if (chosen == 1) {
    for (std::int16_t column = 0; column < count; ++column) columns.push_back(column);
  } else if (chosen >= 3 && chosen - 3 < count) {
    columns.push_back(static_cast<std::int16_t>(chosen - 3));
  }
  return !columns.empty();
}

bool SpeakCommandsEnabled(bool rowsSelected) { return rowsSelected && InitSpeech(); }
