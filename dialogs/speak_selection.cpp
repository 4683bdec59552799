/*
 * Turns the selected rows of a list into text and speaks it. SpeakSelection settles the columns
 * first, asking the chooser when none are remembered or a new choice is wanted, then passes them
 * to SpokenSelectionText. The choice lives in process-wide state for one column set at a time.
 */
#include "dialogs/speak_selection.h"

#include "documents/speech.h"
#include "foundation/builtin_strings.h"
#include "foundation/process_state.h"

namespace {

constexpr std::int16_t kMinusWordList = 149;

struct RememberedColumns {
  const void* columnSet = nullptr;
  std::vector<std::int16_t> columns;
};
RememberedColumns sRemembered;

const ProcessStateReset kReset([] { sRemembered = {}; });

}  // namespace

std::string SpokenSelectionText(SpeakableList& list, const std::vector<std::int16_t>& columns) {
  std::string text;
  for (std::int32_t n = 1;; ++n) {
    const std::int32_t row = list.SelectedRow(n);
    if (row < 0) break;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const std::string cell = list.CellText(row, columns[i]);
      // Only a leading minus is replaced by the word: cells "A" and "-5" give "A, ", the word,
      // then "5. ".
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
  // Another column set drops the old choice, whose numbers could mean other columns there.
  if (sRemembered.columnSet != list.ColumnSetIdentity()) sRemembered = {};
  if (sRemembered.columns.empty() || chooseAgain) {
    // The chooser starts from the columns chosen last for this column set.
    std::vector<std::int16_t> columns = sRemembered.columns;
    // A single column leaves nothing to choose, so the chooser is skipped.
    if (list.ColumnCount() < 2)
      columns = {0};
    else if (!chooser || !chooser(list, columns) || columns.empty())
      return false;
    sRemembered = {list.ColumnSetIdentity(), columns};
  }
  SpeakText(SpokenSelectionText(list, sRemembered.columns));
  return true;
}

bool SpeakCommandsEnabled(bool rowsSelected) { return rowsSelected && InitSpeech(); }
