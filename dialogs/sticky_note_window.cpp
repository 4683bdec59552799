/*
 * Shows notes as coloured bands in a window attached to a record window. ShowStickyNotes and
 * ShowNewStickyNote find or make the CStickyNote of a CRForm, and AddNote fills entries, which
 * CNotePane reads to lay out, draw and hit-test. Band positions are not stored: they are worked
 * out again from entries, the frame width and the scale. hotNote is an index into entries and
 * decides which buttons exist, so code that removes entries must reset it. Clicks go from the pane
 * back to EditNote, DeleteNote or OpenOwner, and busy freezes hotNote while a dialog is open.
 */
#include "dialogs/sticky_note_window.h"

#include <algorithm>
#include <cmath>

#include "dialogs/related_record.h"
#include "foundation/dialog_utils.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "platform/window/window_system.h"
#include "ui/framework/framework_layer.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "dialogs/record_window.h"
#include "controls/press_tracker.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"

namespace {

// Lengths at scale 1. They pass through S where they are used, except kBesideOwner, which
// PlaceWindow adds unscaled.
constexpr std::int32_t kMargin = 12, kIcon = 32, kLineHeight = 16, kButtonHeight = 18;
constexpr std::int32_t kEditWidth = 40, kDeleteWidth = 50, kDrillWidth = 40, kButtonGap = 6, kBesideOwner = 4;
constexpr COLORREF kTextColour = RGBColour(0, 0, 0), kRuleColour = RGBColour(127, 127, 127);
constexpr COLORREF kButtonColour = RGBColour(255, 255, 255), kButtonPressedColour = RGBColour(200, 200, 200);

// Carries the pane through WrapText's void* context, since a plain function pointer holds no state
// of its own.
struct PaneMeasure {
  CPane* pane;
};
std::int32_t MeasureOnPane(const std::string& line, void* context) {
  Str255 text;
  StringToPStr(line, text);
  return static_cast<PaneMeasure*>(context)->pane->StringWidth(text);
}

void DrawTextLine(CPane& pane, const std::string& line, const Rect& r, char alignment) {
  pane.DrawText(line.data(), std::int16_t(line.size()), r, alignment);
}

}  // namespace

COLORREF StickyNoteColour(std::int16_t colour) {
  static constexpr COLORREF kColours[] = {RGBColour(254, 244, 156), RGBColour(173, 244, 255), RGBColour(178, 255, 161),
                                          RGBColour(255, 199, 199), RGBColour(182, 202, 255)};
  // The range check keeps a stored colour such as -1 or 5 from reading outside the table; both
  // give entry 0.
  return kColours[colour >= 0 && colour < 5 ? colour : 0];
}

// Fills lines greedily: a word joins the line while the measured result fits, otherwise the line
// is closed and the word starts the next. With one unit a byte and width 10, "Ring Mel" (8) cannot
// take "before" (15 together), so that word opens the second line. Empty text gives one empty
// line, so the result is never empty.
std::vector<std::string> WrapText(const std::string& text, std::int32_t width,
                                  std::int32_t (*measure)(const std::string& line, void* context), void* context) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find('\n', start);
    std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Text with \r\n ends wraps like text with \n alone; a \r left in would be measured and drawn.
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
    std::string line;
    std::size_t at = 0;
    for (;;) {
      // With no space left, find gives npos and min turns it into the paragraph's end, which ends
      // the loop below.
      const std::size_t space = std::min(paragraph.find(' ', at), paragraph.size());
      std::string word = paragraph.substr(at, space - at);
      const std::string tried = line.empty() ? word : line + " " + word;
      // An empty line takes the word whatever its width and leaves the breaking to the loop below;
      // otherwise an overlong word would first push an empty line.
      if (line.empty() || measure(tried, context) <= width) {
        line = tried;
      } else {
        lines.push_back(line);
        line = word;
      }
      // A word wider than a line is broken where it no longer fits, never inside a character.
      while (measure(line, context) > width && line.size() > 1) {
        // The cut moves back until the first part fits and the byte after it starts a character.
        // For "caf\xC3\xA9\xC3\xA9" at width 4 in bytes, a cut at 4 fits but would split the first
        // \xC3\xA9, so it moves to 3. It stops at 1, so each pass shortens the line and the loop
        // ends.
        std::size_t cut = line.size() - 1;
        while (cut > 1 && (measure(line.substr(0, cut), context) > width || (line[cut] & 0xC0) == 0x80)) --cut;
        lines.push_back(line.substr(0, cut));
        line = line.substr(cut);
      }
      if (space >= paragraph.size()) break;
      at = space + 1;
    }
    // Pushed even when empty, which keeps blank lines: "a\n" gives "a" and "".
    lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// ---- CNotePane

std::int32_t CNotePane::S(double pixels) const {
  // Rounds up: at scale 1.25 a margin of 12 gives 15 and a button height of 18 gives 23, from
  // 22.5. Sums are built from parts scaled one by one, so that wrapping, drawing and hit-testing
  // agree to the pixel.
  const double scale = notes ? notes->scale : 1.0;
  return std::int32_t(std::ceil(pixels * scale));
}

std::vector<std::string> CNotePane::LinesOf(std::size_t index) {
  if (!notes || index >= notes->entries.size()) return {};
  PaneMeasure measure{this};
  // The three margins lie left of the icon, between icon and text, and right of the text, as Draw
  // places them. A frame 300 wide at scale 1 leaves 300 - 36 - 32 = 232 for text.
  const std::int32_t width = frame.Width() - S(kMargin) * 3 - S(kIcon);
  return WrapText(notes->entries[index].note.text, std::max(width, S(kIcon)), &MeasureOnPane, &measure);
}

std::int32_t CNotePane::BandHeight(std::size_t index) {
  const std::int32_t text = std::int32_t(LinesOf(index).size()) * S(kLineHeight);
  // Room for the icon, and for the buttons under the text.
  std::int32_t content = std::max(text, S(kIcon));
  // At scale 1 one line is 16 high and the icon 32, which leaves 16 under the text where the
  // button and its gap need 22. The content becomes 16 + 22 = 38 and the band 62. The room is kept
  // whether or not the note is hot, so bands do not jump as the pointer moves.
  if (content - text < S(kButtonHeight) + S(4)) content = text + S(kButtonHeight) + S(4);
  return content + 2 * S(kMargin);
}

// Adds up the bands above, so a change to one note's text moves those below it. Two one-line notes
// at scale 1 lie at 0 to 62 and 62 to 124 from the frame's top.
Rect CNotePane::BandOf(std::size_t index) {
  std::int32_t top = frame.top;
  for (std::size_t i = 0; i < index; ++i) top += BandHeight(i);
  return {frame.left, top, frame.right, top + BandHeight(index)};
}

std::int32_t CNotePane::NotesHeight() {
  if (!notes || notes->entries.empty()) return 0;
  return BandOf(notes->entries.size() - 1).bottom - frame.top;
}

// Serves drawing and hit-testing alike, so a button is pressed exactly where it is seen. For a hot
// one-line band 300 wide at the origin and scale 1, Delete spans 238 to 288 and Edit 192 to 232,
// both from 32 to 50 down.
Rect CNotePane::ButtonRect(Button button) {
  if (!notes || hotNote < 0 || std::size_t(hotNote) >= notes->entries.size()) return {};
  const Rect band = BandOf(std::size_t(hotNote));
  const std::int32_t right = band.right - S(kMargin), bottom = band.bottom - S(kMargin);
  const std::int32_t top = bottom - S(kButtonHeight);
  // A note of another record can only be followed to its record.
  if (!notes->OwnNote(std::size_t(hotNote)))
    return button == kDrill ? Rect{right - S(kDrillWidth), top, right, bottom} : Rect{};
  if (button == kDelete) return {right - S(kDeleteWidth), top, right, bottom};
  if (button == kEdit) {
    const std::int32_t editRight = right - S(kDeleteWidth) - S(kButtonGap);
    return {editRight - S(kEditWidth), top, editRight, bottom};
  }
  return {};
}

void CNotePane::Draw(const Rect&) {
  if (!notes) return;
  for (std::size_t i = 0; i < notes->entries.size(); ++i) {
    const Rect band = BandOf(i);
    SetForeColour(StickyNoteColour(notes->entries[i].note.colour), 1.0f);
    FillRect(band);
    // The rule lies on the edge between two bands, so the first band has none.
    if (i > 0) {
      SetForeColour(kRuleColour, 0.5f);
      // The former pen width is put back, or the pin and button frames would be drawn with the
      // rule's.
      const double pen = SetPenWidth(2);
      MoveTo(band.left, band.top);
      LineTo(band.right, band.top);
      SetPenWidth(float(pen));
    }
    SetForeColour(kTextColour, 1.0f);
    // The pin the note hangs on.
    const Rect icon{band.left + S(kMargin), band.top + S(kMargin), band.left + S(kMargin) + S(kIcon),
                    band.top + S(kMargin) + S(kIcon)};
    FrameRoundRect({icon.left + S(10), icon.top + S(2), icon.right - S(10), icon.top + S(14)}, std::int16_t(S(6)));
    MoveTo(icon.left + S(16), icon.top + S(14));
    LineTo(icon.left + S(16), icon.bottom - S(4));
    std::int32_t y = band.top + S(kMargin);
    const std::int32_t left = band.left + S(kIcon) + 2 * S(kMargin);
    for (const std::string& line : LinesOf(i)) {
      DrawTextLine(*this, line, {left, y, band.right - S(kMargin), y + S(kLineHeight)}, 'L');
      y += S(kLineHeight);
    }
  }
  for (const auto& [button, caption] : {std::pair{kEdit, "Edit"}, std::pair{kDelete, "Delete"}, std::pair{kDrill, "Drill"}}) {
    const Rect r = ButtonRect(button);
    // With no hot note the three rectangles are empty, so this test alone keeps buttons off the
    // other bands.
    if (r.IsEmpty()) continue;
    SetForeColour(mPressed == button ? kButtonPressedColour : kButtonColour, 1.0f);
    FillRoundRect(r, std::int16_t(S(4)));
    SetForeColour(kTextColour, 1.0f);
    FrameRoundRect(r, std::int16_t(S(4)));
    DrawTextLine(*this, std::string(caption), r, 'C');
  }
}

// Repaints only when the hot note changes, as this runs on each move and idle look. While busy it
// leaves hotNote alone, so the note being edited or deleted stays hot behind the dialog.
void CNotePane::TrackHover(Point pointer) {
  if (!notes || notes->busy) return;
  std::int32_t hot = -1;
  for (std::size_t i = 0; i < notes->entries.size(); ++i)
    if (BandOf(i).Contains(pointer)) hot = std::int32_t(i);
  if (hot == hotNote) return;
  hotNote = hot;
  Refresh();
}

void CNotePane::FollowPointer(std::uint32_t& wantedTicks) {
  constexpr std::uint32_t kHotLookTicks = 6;
  if (!notes || notes->busy || !notes->window || !gWindowSystem) return;
  const Hwnd own = notes->window->hwnd;
  const Hwnd under = gWindowSystem->WindowFromPoint(gWindowSystem->GetCursorPos());
  const bool over = under && (under == own || gWindowSystem->IsChild(own, under));
  // Off the window, (-1, -1) stands for a point in no band.
  TrackHover(over ? PressTracker::Pointer(*this) : Point{-1, -1});
  // The request is renewed only while a note is hot; once the pointer has left, the pane stops
  // asking for idle time.
  if (hotNote >= 0) WantIdleIn(wantedTicks, kHotLookTicks);
}

void CStickyNote::Dawdle(std::uint32_t& wantedTicks) {
  CForm::Dawdle(wantedTicks);
  if (pane) pane->FollowPointer(wantedTicks);
}

// Takes the pointer from PressTracker instead of the point passed in, as DoClick and DoMouseUp do,
// so that hover and press use the same position.
void CNotePane::MouseMoved(Point point, const CRegion* region) {
  TrackHover(PressTracker::Pointer(*this));
  CPane::MouseMoved(point, region);
}

bool CNotePane::DoClick(Point, const CMachineEvent&) {
  if (!notes || notes->busy) return false;
  const Point pointer = PressTracker::Pointer(*this);
  // Must come before the button test, because ButtonRect answers for hotNote, which may be out of
  // date if no move came before the click.
  TrackHover(pointer);
  if (hotNote < 0) return false;
  mPressed = kNoButton;
  for (Button button : {kEdit, kDelete, kDrill})
    if (ButtonRect(button).Contains(pointer)) mPressed = button;
  if (mPressed != kNoButton) Refresh();
  return mPressed != kNoButton;
}

void CNotePane::DoMouseUp(const CMachineEvent&) {
  const Button pressed = mPressed;
  // Cleared before the repaint, so the button is drawn unpressed again wherever the pointer was
  // released.
  mPressed = kNoButton;
  if (pressed == kNoButton || !notes || hotNote < 0) return;
  Refresh();
  // Released outside the button it was pressed on: nothing runs.
  if (!ButtonRect(pressed).Contains(PressTracker::Pointer(*this))) return;
  const std::size_t note = std::size_t(hotNote);
  // Nothing may touch the pane after these calls, since DeleteNote can close the window.
  if (pressed == kEdit) notes->EditNote(note);
  else if (pressed == kDrill) notes->OpenOwner(note);
  else notes->DeleteNote(note);
}

// ---- CStickyNote

void CStickyNote::Setup(void* parameter) {
  ownerWindow = static_cast<CRForm*>(parameter);
  if (ownerWindow && ownerWindow->window) {
    const std::string title = CWindow::GetTitle(ownerWindow->window);
    if (!title.empty()) CWindow::SetTitle(window, "Notes: " + title);
  }
}

// The pane is elastic both ways, so it grows and shrinks as FitToNotes sizes the window. The
// member is a plain pointer that Dispose drops without deleting.
CPane* CStickyNote::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item != kNotes) return CForm::InstallListPane(spec, item);
  pane = new CNotePane;
  pane->notes = this;
  pane->InitPane(window, this, std::int16_t(spec.bounds.Width()), std::int16_t(spec.bounds.Height()), spec.bounds.left,
                 spec.bounds.top, ELASTIC, ELASTIC);
  pane->wantsClicks = true;
  return pane;
}

bool CStickyNote::PlaceWindow() {
  if (!window || !ownerWindow || !ownerWindow->window) return false;
  // Beside the record window, to its right, tops level. Windows in the same parent (the
  // document windows) share their coordinates.
  const Hwnd ownerHwnd = ownerWindow->window->hwnd;
  const Rect owner = gWindowSystem->GetWindowRect(ownerHwnd);
  // An owner whose right edge is at 640 and top at 80 puts the notes at 644, 80.
  Point place{owner.right + kBesideOwner, owner.top};
  const Hwnd parent = gWindowSystem->GetParent(window->hwnd);
  if (parent && parent != gWindowSystem->GetParent(ownerHwnd)) place = gWindowSystem->ScreenToClient(parent, place);
  // The zero width, height and window order are ignored under these flags; SWP_NOACTIVATE leaves
  // the record window active.
  gWindowSystem->SetWindowPos(window->hwnd, 0, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

// The test is on the table alone; the entry's owner number takes no part. Without an owner window
// no note counts as own.
bool CStickyNote::OwnNote(std::size_t index) const {
  return ownerWindow && index < entries.size() && entries[index].note.table == ownerWindow->Table();
}

// The limit is tested first, so a full window beeps even for a note it already shows. Notes with
// slot -1 are not compared, so several unsaved notes can wait together.
bool CStickyNote::AddNote(const StoredStickyNote& stored) {
  if (entries.size() >= kMostNotes) {
    SysBeep();
    return false;
  }
  for (const Entry& entry : entries)
    if (stored.slot >= 0 && entry.slot == stored.slot) return false;
  entries.push_back({stored.note, stored.owner, stored.slot});
  FitToNotes();
  return true;
}

// Drops unsaved notes too, and resets hotNote because its index no longer points at an entry.
void CStickyNote::ClearNotes() {
  entries.clear();
  if (pane) pane->hotNote = -1;
}

void CStickyNote::FitToNotes() {
  // Lets AddNote work on a form that has no window yet, as the window test does.
  if (!pane || !window) return;
  pane->Refresh();
  Rect client;
  window->GetFrame(client);
  window->SetBounds(client.Width(), std::max<std::int32_t>(pane->NotesHeight() - 1, 1));
}

void CStickyNote::EditNote(std::size_t index) {
  if (index >= entries.size() || !OwnNote(index)) return;
  busy = true;
  // The editor works on a copy. The entry takes it over only when the stored note was updated, or
  // when there is no stored note yet (slot below 0), so the band does not show a change that was
  // refused.
  StickyNote note = entries[index].note;
  if (EditStickyNote(note)) {
    if (entries[index].slot < 0 || UpdateStickyNote(entries[index].slot, note)) entries[index].note = note;
    else SysBeep();  // another user holds the note
    FitToNotes();
  }
  busy = false;
}

void CStickyNote::DeleteNote(std::size_t index) {
  if (index >= entries.size() || !OwnNote(index)) return;
  busy = true;
  const bool asked = DoAlert("Delete note?", "Are you sure you want to delete this note?", 0, nullptr, "Delete",
                             "Don't Delete", nullptr, 0) == 1;
  busy = false;
  if (!asked) return;
  if (entries[index].slot >= 0 && !DeleteStickyNote(entries[index].slot)) {
    SysBeep();
    return;
  }
  entries.erase(entries.begin() + std::ptrdiff_t(index));
  // Later entries have moved down by one, so the old index could name another note.
  if (pane) pane->hotNote = -1;
  // With entries empty no unsaved note remains, so Close does not fall back to hiding.
  if (entries.empty()) Close(false);
  else FitToNotes();
}

void CStickyNote::OpenOwner(std::size_t index) {
  if (index >= entries.size() || OwnNote(index)) return;
  const Entry& entry = entries[index];
  const std::int16_t table = entry.note.table;
  if (table != kAccountTable && table != kNameTable && table != kProductTable && table != kJobTable) return;
  CSelection* found = NewSelection(table);
  // SequenceNumber is the same common field of every table.
  found->Search(kSearchNew, AccountFields::SequenceNumber, kRelationEqual, std::intptr_t(entry.owner));
  // Anything but exactly one match ends here, and the selection is disposed of before returning.
  if (found->Count() != 1) {
    found->Dispose();
    SysBeep();  // the record has gone
    return;
  }
  found->GoToFirst();
  OpenRecordWindowOn(table, found);
}

bool CStickyNote::HoldsUnsavedNotes() const {
  for (const Entry& entry : entries)
    if (entry.unsaved) return true;
  return false;
}

void CStickyNote::SaveNewNotes(std::int16_t table, std::uint32_t owner) {
  for (Entry& entry : entries) {
    if (!entry.unsaved) continue;
    // The entry takes the table and number of the record just saved, replacing those it was added
    // with. The slot then lets AddNote recognise the note when it is read back from storage.
    entry.note.table = table;
    entry.owner = owner;
    entry.slot = StoreStickyNote(entry.note, owner);
    entry.unsaved = false;
  }
}

bool CStickyNote::Close(bool quitting) {
  // The hidden window keeps its entries and stays the owner's noteWindow, so SaveNewNotes can
  // still store them and the next Show brings them back.
  if (!quitting && ownerWindow && HoldsUnsavedNotes()) {
    if (window) window->Hide();
    return false;
  }
  return CForm::Close(quitting);
}

void CStickyNote::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if (command == kCloseStickyNotesCommand) {
    Close(false);
    return;
  }
  CForm::DoCommand(command, a, b);
}

void CStickyNote::Dispose() {
  // Without this the record window would keep a pointer to a disposed form, and NoteWindowOf would
  // hand it out.
  if (ownerWindow && ownerWindow->noteWindow == this) ownerWindow->noteWindow = nullptr;
  ownerWindow = nullptr;
  pane = nullptr;
  entries.clear();
  CForm::Dispose();
}

namespace {

CStickyNote* NoteWindowOf(CRForm& window) {
  if (window.noteWindow) return window.noteWindow;
  auto* notes = new CStickyNote;
  if (!notes->InitForm(kStickyNotesForm, &window, &window)) return nullptr;
  // Set only after InitForm succeeds, so after a failure the next call tries again.
  window.noteWindow = notes;
  return notes;
}

}  // namespace

void ShowStickyNotes(CRForm& window, std::int16_t table, std::uint32_t sequence, StickySides sides, bool bySides) {
  const std::vector<StoredStickyNote> stored = StickyNotesOf(table, sequence, sides, bySides);
  if (stored.empty()) return;
  CStickyNote* notes = NoteWindowOf(window);
  if (!notes) return;
  // Adds to what the window already shows; AddNote refuses notes whose slot is there.
  for (const StoredStickyNote& note : stored) notes->AddNote(note);
  if (notes->window) notes->window->Show();
}

void ShowNewStickyNote(CRForm& window, const StoredStickyNote& stored) {
  CStickyNote* notes = NoteWindowOf(window);
  if (!notes || !notes->AddNote(stored)) return;
  // AddNote appends, so back() is the new note. It is flagged only when it was accepted.
  notes->entries.back().unsaved = true;
  if (notes->window) notes->window->Show();
}
