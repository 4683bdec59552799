// CStickyNote: the note window beside a record window (FORM 31378 "F_STICKYNOTE"), listing
// the sticky notes of the record on show, one coloured band a note, oldest first, at most
// ten. The pointer over a note of the window's own record shows its Edit and Delete
// buttons: Edit opens the note in the Sticky Note editor and stores the change, Delete asks
// and deletes it (the window closes with its last note); a note of another record (a name's
// in a transaction's window) shows a Drill button instead, which opens that record's window.
// A note added by New Sticky Note waits in the window, unsaved, until its record window
// saves the record, and is stored then; while one waits, closing the window only hides it.
// CNotePane draws the bands. Each record window has at most one note window; it shows the
// notes of each record the window shows. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/sticky_notes.h"
#include "ui/framework/form.h"
#include "ui/framework/pane.h"

class CRForm;
class CStickyNote;

constexpr std::int16_t kStickyNotesForm = 31378;

// A note's fill colour (0 yellow, 1 blue, 2 green, 3 pink, 4 purple; others yellow).
COLORREF StickyNoteColour(std::int16_t colour);

// The lines a text breaks into to fit width, by a measure of a line's width: at spaces,
// or inside a word too long for a line; the text's own line breaks kept.
std::vector<std::string> WrapText(const std::string& text, std::int32_t width,
                                  std::int32_t (*measure)(const std::string& line, void* context), void* context);

class CNotePane : public CPane {
 public:
  enum Button : std::int16_t { kNoButton = 0, kDelete = 1, kEdit = 2, kDrill = 3 };

  CStickyNote* notes = nullptr;
  std::int32_t hotNote = -1;

  // The band of note index (pane coordinates) and the lines of its text.
  Rect BandOf(std::size_t index);
  std::vector<std::string> LinesOf(std::size_t index);
  // Where the hot note's button is drawn (empty when it has none).
  Rect ButtonRect(Button button);

  void Draw(const Rect& r) override;
  bool DoClick(Point point, const CMachineEvent& event) override;
  void DoMouseUp(const CMachineEvent& event) override;
  void MouseMoved(Point point, const CRegion* region) override;
  // Height of all the bands.
  std::int32_t NotesHeight();
  // The hot note follows the pointer where it rests now: none once it is off the note
  // window (or another window covers the note there), as no move reaches the pane then;
  // while a note is hot it wants another look soon (wantedTicks, as Dawdle's).
  void FollowPointer(std::uint32_t& wantedTicks);

 private:
  std::int32_t S(double pixels) const;
  std::int32_t BandHeight(std::size_t index);
  void TrackHover(Point pointer);
  Button mPressed = kNoButton;
};

class CStickyNote : public CForm {
 public:
  enum Item : std::int16_t { kNotes = 1 };
  static constexpr std::size_t kMostNotes = 10;

  struct Entry {
    StickyNote note;
    std::uint32_t owner = 0;
    std::int32_t slot = -1;
    bool unsaved = false;  // added here; stored when the record window saves its record
  };

  CRForm* ownerWindow = nullptr;
  std::vector<Entry> entries;
  CNotePane* pane = nullptr;
  bool busy = false;  // the editor or the delete question is open

  // Appends a stored note; false (a beep) with ten already, false when it shows already.
  bool AddNote(const StoredStickyNote& stored);
  void ClearNotes();
  // The window's height follows its notes.
  void FitToNotes();
  void EditNote(std::size_t index);
  void DeleteNote(std::size_t index);
  // Whether the note is of the window's own record (it may be changed here).
  bool OwnNote(std::size_t index) const;
  // Opens the window of the record a foreign note belongs to (an account, a name, an item or
  // a job; nothing for another table).
  void OpenOwner(std::size_t index);
  // Stores the unsaved notes on the record of table with that sequence number (the one its
  // window has just saved).
  void SaveNewNotes(std::int16_t table, std::uint32_t owner);
  bool HoldsUnsavedNotes() const;
  // While notes wait for their record, a close that is not the program's quitting hides.
  bool Close(bool quitting) override;

  void Setup(void* parameter) override;
  bool PlaceWindow() override;
  // F4 in front of the notes puts them away, as it does in front of their record window.
  void DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) override;
  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  // Idle while the notes are in front: their bands follow the resting pointer.
  void Dawdle(std::uint32_t& wantedTicks) override;
  void Dispose() override;
};

// Shows the stored notes of the record in the record window's note window, made when there
// is a note to show; with bySides only the notes for the sides asked for.
void ShowStickyNotes(CRForm& window, std::int16_t table, std::uint32_t sequence, StickySides sides = {},
                     bool bySides = false);
// Adds a note not yet stored to the window's note window, made when it has none: it is
// stored when the window saves its record.
void ShowNewStickyNote(CRForm& window, const StoredStickyNote& stored);
