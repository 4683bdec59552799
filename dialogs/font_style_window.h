// The modal "Font Style" window (FORM 15400 "F_MACFONT") with which the designers and the
// preferences choose the font, size, style and leading of one text or of several at once,
// and ChooseFontForItem, which runs it on a font taken from a font table by number.
//
// Items: 1 font popup, 2 size popup, 3 Plain, 4 Bold, 5 Italic, 6 Underline (check
// boxes), 7 OK, 8 Cancel, 9 "Leading:" and 10 the leading field (shown only when the
// record has a leading). The fonts are the installed TrueType families (fontconfig), names
// beginning "@" left out, sorted ignoring case; a caller's list takes their place.
//
// Mixed editing (several texts of different looks): the font and size popups show "mixed"
// until changed, and each style box is three-state (2: some texts have the bit, some not);
// OK then reports which of font and size changed and which style bits to set and to clear,
// so that what was left mixed stays as each text had it. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/framework/form.h"

constexpr std::int16_t kFontStyleForm = 15400;

// Style bits of the record.
constexpr std::uint8_t kStyleBold = 1, kStyleItalic = 2, kStyleUnderline = 4;

// The caller's record, edited in place by OK.
struct FontStyleRecord {
  std::string fontName;  // empty: none chosen
  std::int16_t size = 12;
  std::uint8_t style = 0;
  bool mixed = false;       // several texts of different looks are edited
  bool noStyle = false;     // the style boxes do not apply (disabled)
  bool hasLeading = false;  // the leading applies (shown)
  std::int16_t leading = 0;
  // Results and state of mixed editing: the caller keeps them between uses.
  bool fontChanged = false, sizeChanged = false;
  std::int16_t setBits = 0, clearBits = 0;
  // The font names to offer in place of the installed fonts (each entry may hold several
  // names separated by ";"); empty: the installed fonts.
  std::vector<std::string> fonts;
};

class CMacFontForm : public CForm {
 public:
  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void After() override;
  void ItemHit(std::int16_t item) override;

  // The state a style box (3 to 6) shows: 0 off, 1 on, 2 mixed.
  std::int16_t BoxState(std::int16_t item) const { return mBoxes[item - 3]; }

 private:
  void ShowBox(std::int16_t item, std::int16_t state);
  FontStyleRecord* mRecord = nullptr;
  std::int16_t mBoxes[4] = {0, 0, 0, 0};
};

// The fonts the window offers when the caller gives none: installed TrueType families whose
// names do not begin "@", sorted ignoring case.
std::vector<std::string> FontStyleFontList();

// Runs the window on the record; true when accepted (the record then holds the choice).
bool RunFontStyle(FontStyleRecord& record);

// The font table's side (layouts and preferences name fonts by their 1-based number in a
// table): the record's font is the table's fontNumber-th name (or its installed substitute);
// on OK the chosen name is found in the table (the last equal name, case ignored) or
// appended, and fontNumber becomes its number. Sizes are held to 255. True when accepted.
bool ChooseFontForItem(std::vector<std::string>& table, FontStyleRecord& record, std::int16_t& fontNumber);
