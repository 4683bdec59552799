/*
 * Loads a sticky note into the form's controls and writes them back on saving. Before fills the
 * controls, ItemHit keeps the colour choice and the Save button in step with the user, and After
 * collects the result. EditStickyNote runs the form on a copy, so a cancel leaves the caller's
 * note unchanged.
 */
#include "dialogs/sticky_note_editor.h"

#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"
#include "ui/framework/modal_forms.h"

namespace {

constexpr std::int16_t kKeypadEnter = 3;
constexpr std::uint16_t kBuyingFlag = 0x1, kSellingFlag = 0x2;


}  // namespace

void CEditNote::DoKeyDown(std::int16_t character, const CMachineEvent& event) {
  // The keypad's Enter saves; Return stays in the text as a new line.
  if (character == kKeypadEnter) {
    ClickItem(kSave, true);
    return;
  }
  CForm::DoKeyDown(character, event);
}

bool CEditNote::Before(void* parameter) {
  mNote = static_cast<StickyNote*>(parameter);
  if (mNote) {
    SetTextString(kText, mNote->text);
    // A stored colour outside 0 to 4, such as 7, is shown as yellow.
    const std::int16_t colour = mNote->colour >= 0 && mNote->colour <= 4 ? mNote->colour : 0;
    for (std::int16_t i = 0; i < 5; ++i) SetChecked(std::int16_t(kYellow + i), i == colour);
    SetChecked(kBuying, (mNote->flags & kBuyingFlag) != 0);
    SetChecked(kSelling, (mNote->flags & kSellingFlag) != 0);
    if (mNote->table == kTransactionTable || mNote->table == kJobSheetTable) ShowOptions(false);
  }
  HideItem(kOptions);
  return CForm::Before(parameter);
}

void CEditNote::ShowOptions(bool show) {
  optionsShown = show;
  show ? ShowItem(kBuying) : HideItem(kBuying);
  show ? ShowItem(kSelling) : HideItem(kSelling);
}

void CEditNote::ItemHit(std::int16_t item) {
  modified = true;
  // The colour items are numbered in sequence and act as a radio group: hitting one clears the
  // other four.
  if (item >= kYellow && item <= kPurple) {
    for (std::int16_t i = kYellow; i <= kPurple; ++i) SetChecked(i, i == item);
  } else if (item == kOptions) {
    ShowOptions(!optionsShown);
  }
  CForm::ItemHit(item);
  AdjustControls();
}

void CEditNote::AdjustControls() {
  valid = !GetTextString(kText).empty();
  valid ? EnableItem(kSave) : DisableItem(kSave);
}

void CEditNote::After() {
  if (mNote) {
    mNote->text = CutUTF8(GetTextString(kText, 255), 255);
    // Yellow stands if no colour item is set.
    mNote->colour = 0;
    for (std::int16_t i = 0; i < 5; ++i)
      if (IsSet(std::int16_t(kYellow + i))) {
        mNote->colour = i;
        break;
      }
    // Clears just the two display bits and keeps the others: flags 7 with only selling checked
    // become 4, then 6.
    mNote->flags = std::uint16_t(mNote->flags & ~(kBuyingFlag | kSellingFlag));
    if (IsSet(kBuying)) mNote->flags |= kBuyingFlag;
    if (IsSet(kSelling)) mNote->flags |= kSellingFlag;
  }
  CForm::After();
}

bool EditStickyNote(StickyNote& note) {
  StickyNote edited = note;
  if (!RunModalForm(new CEditNote, kStickyNoteForm, &edited, nullptr)) return false;
  note = edited;
  return true;
}
