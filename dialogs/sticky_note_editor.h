// CEditNote: the Sticky Note editor (FORM 31377 "F_NOTE"), the modal window in which a
// note's text, colour and display options are typed, for a new note or one being changed.
// It works on its caller's buffer and changes it only when the user saves; an empty text
// cannot be saved. Notes on transactions and job sheet items have no display options.
// Record windows run it for their command New Sticky Note (6950) and store the note in the
// Stickies table against their record. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "ui/framework/form.h"

constexpr std::int16_t kStickyNoteForm = 31377;
constexpr std::int32_t kNewStickyNoteCommand = 6950;
// F4: closes the notes shown beside a record window.
constexpr std::int32_t kCloseStickyNotesCommand = 6951;

struct StickyNote {
  std::int16_t table = 0;
  std::int16_t colour = 0;  // 0 yellow, 1 blue, 2 green, 3 pink, 4 purple
  std::string text;         // at most 255 bytes
  std::uint16_t flags = 3;  // bit 0 display when buying, bit 1 when selling
};

class CEditNote : public CForm {
 public:
  enum Item : std::int16_t {
    kText = 1, kSave, kCancel, kYellow, kBlue, kGreen, kPink, kPurple, kColourLabel, kBuying, kSelling, kOptions
  };
  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override;
  bool Before(void* parameter) override;
  void After() override;
  void ItemHit(std::int16_t item) override;
  void AdjustControls() override;

  bool optionsShown = true;

 private:
  StickyNote* mNote = nullptr;  // the caller's
  void ShowOptions(bool show);
};

// Runs the editor on the note; true when the user saved it.
bool EditStickyNote(StickyNote& note);
