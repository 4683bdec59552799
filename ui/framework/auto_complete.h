// Auto-completion of code fields and the popup that also holds the date picker. While the
// user types into a code field, a small borderless window below the field lists the
// entries whose code or one of whose words begins with what was typed, highlights the
// smallest code that begins with it, and lets Tab, a double click or leaving the field take
// it. At most one completer exists (gAutoComplete); it serves one field.
//
// Entries come as one text. Code format: lines " CODE\tdescription\vword\vword..." ("\n"
// between lines); a code beginning with "~" is never offered. Simple format (a negative
// kind): entries separated by "\v", each perhaps beginning with a blank. The popup hides
// when nothing, or 20 or more entries, match, or when the one match is exactly what was
// typed. Fields are panes that are form items (form_item.h): the completer reads and
// writes their text through it. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geometry.h"
#include "ui/framework/director.h"
#include "ui/framework/pane.h"

class CDatePickerPane;
class CXWindow;

// The popup's entries for what was typed.
struct CompletionMatch {
  std::string entries;          // the offered lines in the source's format, the last without its end
  std::int16_t rows = 0;
  std::int16_t highlighted = -1;  // the row of the best code; -1 when no code begins with the text
  std::int32_t widestDescription = 0;  // in characters: the longest description offered
  bool hide = true;             // the popup is hidden rather than shown
};
// Searches the source for a blank followed by typed (ignoring case), offering each line
// once, at most 21 lines; with filter words (","-separated) only lines carrying all of them
// after a "\v" (a tab in the simple format).
CompletionMatch MatchCompletions(std::string_view source, std::string_view typed, std::string_view filterWords,
                                 bool simple);
// True when some word of words does not occur in the line right after a "\v" (after a tab
// in the simple format); the filter offers a line only when this answers false.
bool MatchesAllWords(std::string_view line, std::string_view words);
bool MatchesAllWordsAfterTab(std::string_view entry, std::string_view words);

class CAutoCompletePane : public CPane {
 public:
  std::string entries;
  std::int16_t highlighted = -1;
  std::int16_t rows = 0;
  bool simple = false;
  bool hint = false;
  std::int16_t columnWidth = 0;

  void Draw(const Rect& r) override;
  bool DoClick(Point point, const CMachineEvent& event) override;
  // The text that taking the highlighted row puts into the field: the code, or the simple
  // entry without its leading blank; empty when no row is highlighted.
  std::string GetSelectedEntry() const;
  static std::int16_t RowHeight();
};

class CAutoComplete : public CDirector {
 public:
  CPane* field = nullptr;  // the field served (a form item)
  std::int16_t kind = 0;   // the table of the entries; 9999 a caller's list; negative: simple format
  std::string filterWords;
  std::string source;      // what is offered
  bool hasSource = false;
  CAutoCompletePane* listPane = nullptr;
  CDatePickerPane* datePicker = nullptr;
  bool accountFlag = false;  // account fields: a hyphen also takes the highlighted account
  CDirector* form = nullptr;

  void Dispose() override;
  // Recomputes the entries for the typed text and shows, resizes or hides the popup.
  void Filter(const std::string& typed);
  CXWindow* Popup() const;
  bool PopupShown() const;
  // Makes the popup window at the field (width and height given; the height of a list
  // popup grows when it shows), placed by PopupPlace.
  void MakePopup(std::int32_t width, std::int32_t height);
};

// Where a popup of that size sits at a field (screen coordinates): below it, else above it,
// else beside it on the right or the left, the first place inside the screen that hides none
// of the window's buttons; below when none does. A popup of no height yet (a list that grows)
// goes below.
Rect PopupPlace(const Rect& field, std::int32_t width, std::int32_t height, const Rect& screen,
                const std::vector<Rect>& buttons);

extern CAutoComplete* gAutoComplete;

// Starts completion for the field on the entries of the kind (a completer of the same kind
// is kept; any other is disposed of first).
void StartAutoComplete(CPane* field, std::int16_t kind, const std::string& filterWords, const std::string& entries);
// The same for a list the caller gives (kind 9999, no hint line).
void ShowListAutoComplete(CPane* field, const std::string& list);
// Up (30) and Down (31) from the field: true when the popup took the key.
bool AutoCompleteKey(std::int16_t key);
// Takes the highlighted entry into the field (Tab or leaving it); false when none is shown.
bool AcceptAutoComplete();
void DisposeAutoComplete();
