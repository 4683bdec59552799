// CRForm: the base of every window that shows and edits one record of a table at a time.
// It binds a FORM window to a selection of records (owned) and to one record object of
// that table (owned), and gives what all record windows share: the three modes (a new
// record, a duplicate of the selection's one record, browsing the selection), reading the
// shown record with its write lock and falling back to a read-only view, Previous / Next /
// OK with save-and-move, the accept step, the values scripts read from the window and the
// labels of user-named fields.
//
// A subclass supplies its record object (MakeRecord), its Setup (items, prevItem, nextItem,
// okItem), a Before that calls ReadRecord, fills the items and ends with CRForm::Before,
// an After that writes the record, and an ItemHit that sends its Next / Prev / OK buttons
// to SaveAndNext / SaveAndPrevious / SaveAndClose. Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "controls/field_options.h"
#include "ui/framework/form.h"

class CRecord;
class CSelection;
class CStickyNote;

// A form that may show codes of records.
class CDForm : public CForm {
 public:
  // Whether the window's record refers to that code of that table.
  virtual bool RefersToCode(std::int16_t table, const std::string& code) {
    (void)table;
    (void)code;
    return false;
  }
};

// One text field's entry options, kept in general-data flags of the document.
struct FieldOptionFlags {
  std::int16_t item = 0;
  int dontTabFlag = 0;   // "Don't Tab Into": Tab passes the field over
  int rememberFlag = 0;  // "Remember Value": a new record takes the last value; 0 none
  bool today = false;    // remembering's other entry reads "Always Today" (a date)
};

enum RecordWindowMode : std::uint32_t { kNewRecord = 0, kDuplicate = 1, kBrowse = 2 };

// The slot of the record the last disposed record window showed (0: its cursor was on no
// record), -1 when it had no selection.
extern std::int32_t lastRecordWindowSlot;

class CRForm : public CDForm, public MFieldOptions {
 public:
  CSelection* selection = nullptr;  // owned
  CRecord* record = nullptr;        // owned, bound to selection
  bool hasNext = false, closeAfterAccept = false, mustSave = false;
  bool recordWritten = false, closeRequested = false, forceReadOnly = false;
  bool openedForNew = false;  // opened on a new record or a duplicate: the list shows what it stores
  std::int32_t* newRecordSlot = nullptr;  // the opener's RecordWindowRequest::newRecordSlot
  std::uint32_t mode = kNewRecord;
  std::int16_t prevItem = 0, nextItem = 0, okItem = 0;
  CStickyNote* noteWindow = nullptr;  // the notes of the record on show, beside the window

  // After the record was written: the notes added by New Sticky Note are stored with it.
  void StoreNewStickyNotes();

  // The mode a selection opens in: empty a new record, two or more browsing, one record
  // browsing when the cursor is on it and a duplicate of it otherwise.
  static std::uint32_t ModeFor(CSelection& selection);

  // Opens the window of FORM id (0 or below: its own) on the records of a
  // RecordWindowRequest (dialogs/record_window_request.h; the window takes over its selection;
  // null, or one without a selection: a new empty selection of the record's table): makes
  // the record, sets the mode (a duplicate when the request asks for one) and the read-only
  // state, then builds the form.
  bool InitForm(std::int16_t id, void* request, CBureaucrat* formOwner) override;
  void Dispose() override;
  // New Sticky Note (6950): a note typed in the editor is stored on the window's record
  // (a record not yet written is saved first) and shows in the window's note window.
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  // Idle: the note window's bands follow the resting pointer, so that a note's Edit and
  // Delete buttons go once the pointer has left it.
  void Dawdle(std::uint32_t& wantedTicks) override;
  std::int16_t GetWindowCategory() const override { return 2; }
  // The record object of the window's table (the window binds it to the selection).
  virtual CRecord* MakeRecord() = 0;
  virtual std::int16_t Table() const = 0;
  // The window's own FORM, which InitForm takes for an id of 0 or below.
  virtual std::int16_t DefaultFormID() const = 0;

  // Loads the record for the mode: blank (or, with Shift held on a one-record selection,
  // a copy) for a new record; the copy of the one record for a duplicate; the current
  // record with its write lock when browsing (read-only with "Record is locked" when
  // another user holds it).
  virtual void ReadRecord();
  // A script wrote the record buffer: the items show it again (a window that keeps no
  // items of the record's fields answers false and shows nothing).
  virtual bool ShowRecordBuffer() { return false; }
  // The note window shows the notes of the record on show (none: it goes).
  void ShowNotesOfRecord();
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void AdjustControls() override;
  void HitDefaultButton() override;
  void Accept() override;
  void CancelAndClose() override;
  // OK: accept, then close when valid.
  void SaveAndClose();
  // Next and Previous: save when changed, then show the next / previous record.
  virtual void SaveAndNext();
  virtual void SaveAndPrevious();
  // The save step of Next and Previous (Validate hook, After); false when refused.
  bool SaveBeforeMoving(bool warnReadOnly);
  // After a save that was not refused: the change notice of the window's table.
  void AnnounceSaved();
  // The end of After for a window that stores its record buffer whole: written (unless
  // read-only) in a database transaction, the window no longer changed, the framework's
  // After and the window's completion notice.
  void WriteRecordAndFinish();
  // After the save step: true when the window may move on; else the record stays changed.
  bool SavedForMove(bool wasValid);
  // Default button, and enabling of OK, Next and Previous from the position.
  virtual void UpdateNavButtons(std::int16_t prev, std::int16_t next, std::int16_t ok);
  // Whether the record's code may be changed now (a local document always allows it).
  virtual bool CanChangeCode(std::int16_t item);
  // The label of an item from a user-defined field name (cut to 29 bytes on a character
  // boundary, ending in ":"), else the FORM's text, else the field's own name.
  void SetFieldLabel(std::int16_t item, std::int16_t field, const std::string& custom);
  // Values scripts read: -2 the current record's sequence number, -3 read-only, -4 mode,
  // -1 the title; others the item's value.
  std::string GetItemValue(std::int16_t item);
  std::int16_t FindItemIndex(const std::string& name) const override;

  // The fields with entry options (a subclass's table, set in Setup). A right click on one
  // offers "Tab Into;Don't Tab Into" and, when it remembers, "Remember Value;Clear Each
  // Time" (or "Always Today"); the choice is kept in the document. Before makes Tab pass
  // over the fields set to Don't Tab Into.
  std::span<const FieldOptionFlags> fieldOptions;
  // A field with a validation number (its FORM's, unless a window says otherwise) also
  // offers "Custom Validation...;No Validation", checked when the document keeps a rule
  // for it: the first runs the Field Validation window and keeps the chosen rule under
  // the number (privilege "Customise Validation Lists"; a formula also needs "Expression
  // evaluation"), the second removes it.
  FieldEntryOptions GetFieldEntryOptions(std::int16_t item) override;
  void SetFieldEntryOption(std::int16_t item, std::int16_t pair, bool choice) override;
  virtual std::int16_t FieldValidationNumber(std::int16_t item);
  // A field with a rule is checked against it when left after a change; on saving, the
  // fields whose rule is to be checked again must pass (the first that fails takes the
  // focus and the save is refused).
  bool ValidateField(std::int16_t item) override;
  bool ValidateFieldsForSave();
  // Whether the document keeps the field's "Remember Value" set.
  bool RemembersValue(std::int16_t item) const;

  // "Custom Validation..." (choose) or "No Validation" for the field.
  void EditFieldValidation(std::int16_t item, bool choose);

  // Whether the cursor stands on the first record in sort order.
  bool AtFirstRecord() const;
  // Whether the document may be changed.
  static bool DocumentReadOnly();
};

// The label a custom field name gives: cut to 29 bytes (fewer so as not to split a UTF-8
// sequence) when 30 bytes or longer, then ":" appended unless it ends with one.
std::string CustomFieldLabel(const std::string& custom);
