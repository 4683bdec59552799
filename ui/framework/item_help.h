// Item help: the help text of a FORM item ("tip!description;why it is dimmed") shown in
// the status line at once and, after the pointer has rested on the item for the hover
// delay (50 ticks, then 25, 12 and 6 for tips that follow quickly), as a tool tip below
// it; coach tips, larger tips pointing at a control, queued from anywhere. Tips live in
// borderless pop-up windows of their own. Main thread only, except ShowCoachTip.
#pragma once

#include <cstdint>
#include <string>

#include "ui/framework/director.h"
#include "ui/framework/pane.h"

class CForm;

// The parts of a help text: before the first "!" the tool tip, after it the status-line
// description (the whole text when there is no "!": no tip).
struct ItemHelpParts {
  std::string tip;
  std::string status;
  bool hasTip = false;
};
ItemHelpParts SplitItemHelp(const std::string& help);
// The description as the status line shows it: cut at the first ";" when the item is
// enabled, the ";" a blank when it is dimmed; carriage returns blanks; spelling localised.
std::string StatusLineText(const std::string& description, bool enabled);

// The pointer rests on item n of a form (frame in window coordinates): the status line,
// and the tool tip's timing. Form number 0 clears everything.
void ShowItemHelpText(CForm* form, const Rect& frame, std::int16_t formNumber, std::int16_t item, bool enabled);
// The pointer rests on a part of a list window that is not a FORM item (sort box, headings
// and the like): its help is entry `part` of string list 2999; part 0 (a part without
// help) clears the status line and the tip.
void ShowListPartHelp(CPane& pane, std::int16_t part);
// The hover timer: opens the item's tool tip once the pointer has rested long enough.
void ConsiderToolTip(CForm* form, const Rect& frame, std::int16_t formNumber, std::int16_t item, bool enabled);
// Opens a tip of text for view at frame (window coordinates); the text becomes the tip
// buffer's. Variant 0 is a one-line tool tip below the frame, 1 a wrapped one. Null when
// nothing opens.
CDirector* OpenToolTipWindow(CView* view, const Rect& frame, bool coach, int variant, const std::string& text);
// Shows a coach-style tip with the text over view at once.
void ShowToolTip(CView* view, const std::string& text);
// Queues a coach tip (any thread); only the last one queued before the main loop runs shows.
// kind: the sound resource it plays as it shows (documents/sounds.h; 0 none), unless the
// user's sound effects are off.
void ShowCoachTip(const std::string& text, std::int16_t kind);
void ShowCoachTipC(const char* text, std::int16_t kind);
// Closes the tool tip and forgets the hover.
void DisposeToolTip();
void DisposeCoachTip();
// Closes both tips and sets the hover delay back to its first length: a window shows or
// hides, or the user clicks or types, so what a tip pointed at may be covered or gone.
void CloseTips();
// The tips an input message closes: a mouse button pressed (in a window or its frame) or a
// key from Ctrl on closes both; any other key the tool tip only.
void CloseTipsForInput(std::uint32_t message, std::uintptr_t key);

// The current tips (null when none), the hover delay in ticks, and the text of the tip
// being opened.
CDirector* CurrentToolTip();
CDirector* CurrentCoachTip();
std::uint32_t ToolTipDelay();
extern std::string gTipBuffer;
// While set no tip opens.
extern bool gTipsSuppressed;
// A coach tip is centred on its target and put below it once (cleared after use).
extern bool gCentreNextCoachTip;

// The pane of a tip window: the text on the tip colour, wrapped for coach tips.
class CToolTipPane : public CPane {
 public:
  std::string text;  // at most 255 bytes
  bool coach = false;
  int variant = 0;
  void Draw(const Rect& r) override;
};
