/*
 * Shows a list's columns as rows to turn on or off and hands back those left on.
 * ChooseSpokenColumns passes settings holding a copy of the caller's columns; Setup turns their
 * rows on, ItemHit keeps OK in step, and After writes the rows back to the settings. The pane must
 * be installed before Setup, which otherwise aborts the opening.
 */
#include "dialogs/speak_form.h"

#include "dialogs/speak_selection.h"
#include "foundation/int_set.h"
#include "dialogs/list_selection.h"
#include "dialogs/string_list_panes.h"
#include "dialogs/text_rows_pane.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"

CPane* CSpeakForm::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item != L_LIST) return CForm::InstallListPane(spec, item);
  mColumns = InstallTextRows(*this, spec, item, new CTextRowsPane, true);
  // A plain click turns a column on or off; the window hears of it when the button is let go.
  mColumns->selection.flags = kListSelectable | kListClickToggles;
  return mColumns;
}

void CSpeakForm::Setup(void* parameter) {
  mSettings = static_cast<SpeakSettings*>(parameter);
  if (!mSettings || !mSettings->list || !mColumns) {
    abortOpening = true;
    return;
  }
  SpeakableList& list = *mSettings->list;
  const std::int16_t count = list.ColumnCount();
  // With four columns and none chosen before, this starts from column 3.
  if (mSettings->columns.empty() && count > 0) mSettings->columns = {static_cast<std::int16_t>(count - 1)};
  std::vector<std::string> titles;
  for (std::int16_t column = 0; column < count; ++column) {
    const std::string title = list.ColumnTitle(column);
    titles.push_back(title.empty() ? "<unnamed>" : title);
  }
  mColumns->SetRows(std::move(titles));
  for (std::int16_t column : mSettings->columns)
    if (column >= 0 && column < count) mColumns->selection.Set().Select(column);
  // Item 0 stands for no item: it skips the base class and only sets OK for the starting rows.
  ItemHit(0);
}

void CSpeakForm::ItemHit(std::int16_t item) {
  if (item != 0) CForm::ItemHit(item);
  if (!mColumns) return;
  mColumns->selection.Count() > 0 ? EnableItem(B_OK) : DisableItem(B_OK);
}

void CSpeakForm::After() {
  if (mSettings && mColumns) {
    mSettings->columns.clear();
    // Bits are asked for from 1 until a negative answer; rows 0 and 2 give {0, 2}.
    for (std::int32_t k = 1, row; (row = mColumns->selection.Set().NthSetBit(k)) >= 0; ++k)
      mSettings->columns.push_back(static_cast<std::int16_t>(row));
  }
  if (window) window->Hide();
  CForm::After();
}

bool ChooseSpokenColumns(SpeakableList& list, std::vector<std::int16_t>& columns) {
  SpeakSettings settings{&list, columns};
  if (!RunModalFormInCall(new CSpeakForm, kSpeakColumnsForm, &settings, nullptr)) return false;
  // Reached only after a confirmed run, so a cancelled one leaves the caller's columns alone.
  columns = settings.columns;
  return !columns.empty();
}
