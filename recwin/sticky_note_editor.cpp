/*
 * Lets the user edit sticky notes in a modal form, and reads and writes them as records tied to an
 * owner by table and sequence number. The form works on a StickyNote passed as its parameter:
 * Before fills the controls from it and After writes them back. EditStickyNote wraps that in a
 * copy, StoreStickyNote adds a new record, and ShowStickyNotes takes the notes of one owner
 * through the editor in turn.
 */
#include "recwin/sticky_note_editor.h"

#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/log_record.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"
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
    // The colours are five consecutive items from kYellow on, so colour 2 is item kYellow + 2. A
    // stored value outside 0 to 4 is shown as 0.
    const std::int16_t colour = mNote->colour >= 0 && mNote->colour <= 4 ? mNote->colour : 0;
    for (std::int16_t i = 0; i < 5; ++i) SetChecked(std::int16_t(kYellow + i), i == colour);
    SetChecked(kBuying, (mNote->flags & kBuyingFlag) != 0);
    SetChecked(kSelling, (mNote->flags & kSellingFlag) != 0);
    if (mNote->table == kTransactionTable || mNote->table == kJobSheetTable) ShowOptions(false);
  }
  HideItem(kOptions);
  return CForm::Before(parameter);
}

// Visibility is all that changes here: After reads both boxes whether they are shown or not.
void CEditNote::ShowOptions(bool show) {
  optionsShown = show;
  show ? ShowItem(kBuying) : HideItem(kBuying);
  show ? ShowItem(kSelling) : HideItem(kSelling);
}

void CEditNote::ItemHit(std::int16_t item) {
  modified = true;
  if (item >= kYellow && item <= kPurple) {
    // The colour items act as one group: checking the item hit unchecks the others, so After finds
    // a single colour.
    for (std::int16_t i = kYellow; i <= kPurple; ++i) SetChecked(i, i == item);
  } else if (item == kOptions) {
    ShowOptions(!optionsShown);
  }
  CForm::ItemHit(item);
  AdjustControls();
}

void CEditNote::AdjustControls() {
  // A note needs text, so Save is enabled only while the text field is not empty.
  valid = !GetTextString(kText).empty();
  valid ? EnableItem(kSave) : DisableItem(kSave);
}

void CEditNote::After() {
  if (mNote) {
    mNote->text = CutUTF8(GetTextString(kText, 255), 255);
    mNote->colour = 0;
    for (std::int16_t i = 0; i < 5; ++i)
      if (IsSet(std::int16_t(kYellow + i))) {
        mNote->colour = i;
        break;
      }
    // Only the two bits with a check box are replaced. Flags of 0x5 with just Selling checked
    // become 0x4, then 0x6, so the 0x4 bit survives.
    mNote->flags = std::uint16_t(mNote->flags & ~(kBuyingFlag | kSellingFlag));
    if (IsSet(kBuying)) mNote->flags |= kBuyingFlag;
    if (IsSet(kSelling)) mNote->flags |= kSellingFlag;
  }
  CForm::After();
}

bool EditStickyNote(StickyNote& note) {
  // The form edits a copy, so a cancelled form leaves the caller's note untouched.
  StickyNote edited = note;
  if (!RunModalForm(new CEditNote, kStickyNoteForm, &edited, nullptr)) return false;
  note = edited;
  return true;
}

bool StoreStickyNote(const StickyNote& note, std::uint32_t recordSequence) {
  // A note without an owning record or without text is refused before any record is made.
  if (recordSequence == 0 || note.text.empty()) return false;
  OwnedRecord sticky = NewRecordOnSelection(kStickiesTable);
  sticky->Clear();
  SetField16(*sticky, StickiesFields::FileNum, std::uint16_t(note.table));
  SetField32(*sticky, StickiesFields::OwnerSeq, recordSequence);
  SetTextField(*sticky, StickiesFields::User, LogDocument().UserInitials().substr(0, 3));
  SetField16(*sticky, StickiesFields::Colour, std::uint16_t(note.colour));
  sticky->SetTextFromString(StickiesFields::Message, note.text, 256);
  SetField16(*sticky, StickiesFields::Flags, note.flags);
  // The transaction lasts to the end of the scope and so spans the write in the return statement.
  StSessionTransaction transaction(kTransAddRecord);
  return sticky->Write() == noErr;
}

std::int32_t ShowStickyNotes(std::int16_t table, std::uint32_t recordSequence) {
  OwnedRecord sticky = NewRecordOnSelection(kStickiesTable);
  CSelection* notes = sticky->Selection();
  notes->Search(kSearchNew, StickiesFields::FileNum, kRelationEqual, static_cast<std::intptr_t>(table));
  // The first search picks the notes of the table and this one narrows them to the record; the
  // owner is given by both values together.
  notes->Search(kSearchNarrow, StickiesFields::OwnerSeq, kRelationEqual, static_cast<std::intptr_t>(recordSequence));
  const std::int32_t count = notes->Count();
  for (std::int32_t n = 0; n < count; ++n) {
    if (!sticky->LoadAt(n)) continue;
    StickyNote note;
    note.table = table;
    note.colour = static_cast<std::int16_t>(RawField16(*sticky, StickiesFields::Colour));
    note.text = sticky->GetFieldString(StickiesFields::Message);
    note.flags = RawField16(*sticky, StickiesFields::Flags);
    // The note is loaded again and locked after the editor closes, because it may have changed or
    // gone while the user was typing. A cancelled edit or a failed load or lock moves on to the
    // next note.
    if (!EditStickyNote(note) || !sticky->LoadAt(n) || !sticky->LoadWithLock()) continue;
    SetField16(*sticky, StickiesFields::Colour, std::uint16_t(note.colour));
    sticky->SetTextFromString(StickiesFields::Message, note.text, 256);
    SetField16(*sticky, StickiesFields::Flags, note.flags);
    // Opened only now, so that no transaction is held while the editor waits for the user.
    StSessionTransaction transaction(kTransModifyRecord);
    sticky->Write();
  }
  // This is the number of notes found, including those skipped or cancelled.
  return count;
}
