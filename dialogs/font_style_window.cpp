/*
 * Runs the modal font, size and style form over a caller's FontStyleRecord, and turns the chosen
 * font name into a number in a font table. Setup fills the font popup and the leading field,
 * Before selects the current values and sets the boxes, ItemHit keeps Plain consistent with the
 * three style boxes, and After writes the answers straight into the record. The box states live in
 * mBoxes, because a mixed box cannot be told from a clear one by its control. A record flagged as
 * mixed can keep differing values that the user leaves alone.
 */
#include "dialogs/font_style_window.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "controls/edit_text.h"
#include "controls/field_text.h"
#include "controls/popup.h"
#include "output/font_names.h"
#include "platform/drawing/font_families.h"
#include "ui/framework/modal_forms.h"

namespace {

enum : std::int16_t {
  M_FONT = 1, M_SIZE, C_PLAIN, C_BOLD, C_ITALIC, C_UNDERLINE, B_OK, B_CANCEL, T_LEADING, E_LEADING,
};

constexpr std::uint8_t kAllStyles = kStyleBold | kStyleItalic | kStyleUnderline;
constexpr std::int16_t kMixed = 2;
constexpr const char* kMixedLines = "(-;mixed";

// The style bit of boxes 4 to 6.
std::int16_t BitOf(std::int16_t box) { return std::int16_t(1 << (box - C_BOLD)); }

// The casts to unsigned char are needed because std::tolower is undefined for negative char
// values, which accented letters can give.
bool LessIgnoringCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

// Null when the item is missing or is not a popup, so callers test the result before using it.
CPopup* PopupAt(const CForm& form, std::int16_t item) { return dynamic_cast<CPopup*>(form.GetPane(item)); }

// The position of text among the popup's lines (case ignored); 0 when absent.
std::int16_t LineOf(const CPopup& popup, const std::string& text) {
  for (std::int16_t n = 1; n <= popup.LineCount(); ++n)
    if (EqualIgnoringAsciiCase(popup.GetItemText(n), text)) return n;
  return 0;
}

// Selects text in the popup, appending a separator and the text when it is not there.
void SelectOrAppend(CPopup& popup, const std::string& text) {
  std::int16_t line = LineOf(popup, text);
  if (line == 0 && !text.empty()) {
    popup.AppendItems("(-");
    popup.AppendLiteralItem(text);
    line = popup.LineCount();
  }
  popup.SetValue(line == 0 ? 1 : line);
}

// In mixed editing a popup still showing "mixed" (its last line) was left as it was.
bool LeftMixed(CPopup& popup, bool mixed, bool changed) {
  // The test of changed matters: Before adds the "mixed" line only while it is false. Once it is
  // true, the last line is a real choice and must be stored.
  return mixed && !changed && popup.GetValue() == popup.LineCount();
}

}  // namespace

std::vector<std::string> FontStyleFontList() {
  std::vector<std::string> fonts;
  for (std::string& family : InstalledTrueTypeFamilies())
    if (!family.empty() && family.front() != '@') fonts.push_back(std::move(family));
  // A stable sort keeps names that differ only in case in the order they were installed.
  std::stable_sort(fonts.begin(), fonts.end(), LessIgnoringCase);
  return fonts;
}

void CMacFontForm::Setup(void* parameter) {
  // The cast is unchecked, so the parameter must point to a FontStyleRecord, which has to outlive
  // the form because After writes to it.
  mRecord = static_cast<FontStyleRecord*>(parameter);
  if (!mRecord) return;
  CPopup* fonts = PopupAt(*this, M_FONT);
  if (fonts) {
    fonts->DeleteAllItems();
    for (const std::string& entry : mRecord->fonts.empty() ? FontStyleFontList() : mRecord->fonts)
      fonts->AppendItems(entry);
    if (!mRecord->fontName.empty() && LineOf(*fonts, mRecord->fontName) == 0) {
      fonts->AppendItems("(-");
      fonts->AppendLiteralItem(mRecord->fontName);
    }
  }
  if (auto* leading = dynamic_cast<CXEditText*>(GetPane(E_LEADING))) {
    leading->minimum = -10.0;
    leading->maximum = 100.0;
  }
  // Filled even when the field is about to be hidden, since After reads the leading back in either
  // case.
  SetFloat(E_LEADING, mRecord->leading);
  if (mRecord->hasLeading) {
    ShowItem(E_LEADING);
    ShowItem(T_LEADING);
  } else {
    HideItem(E_LEADING);
    HideItem(T_LEADING);
  }
}

// Both the stored state and the control go through here; After reads only mBoxes.
void CMacFontForm::ShowBox(std::int16_t item, std::int16_t state) {
  mBoxes[item - C_PLAIN] = state;
  SetControlValue(item, state == 1 ? 1 : 0);  // a mixed box shows clear until it is set
}

bool CMacFontForm::Before(void* parameter) {
  if (mRecord) {
    const FontStyleRecord& r = *mRecord;
    if (r.noStyle)
      for (std::int16_t box = C_PLAIN; box <= C_UNDERLINE; ++box) DisableItem(box);
    CPopup* font = PopupAt(*this, M_FONT);
    CPopup* size = PopupAt(*this, M_SIZE);
    if (font && r.mixed && !r.fontChanged) {
      font->AppendItems(kMixedLines);
      font->SetValue(font->LineCount());
    } else if (font) {
      SelectOrAppend(*font, r.fontName);
    }
    char sizeText[8];
    std::snprintf(sizeText, sizeof sizeText, "%d", r.size & 0xFF);
    if (size && r.mixed && !r.sizeChanged) {
      size->AppendItems(kMixedLines);
      size->SetValue(size->LineCount());
    } else if (size) {
      SelectOrAppend(*size, sizeText);  // a size not listed is kept, never replaced by the first
    }
    if (r.mixed) {
      // A style bit in both setBits and clearBits means the selection disagrees. With setBits 3
      // and clearBits 6, bold is set, italic is mixed and underline is clear, so Plain becomes
      // mixed too.
      std::int16_t anyMixed = 0, anySet = 0;
      for (std::int16_t box = C_BOLD; box <= C_UNDERLINE; ++box) {
        const std::int16_t bit = BitOf(box);
        const bool set = r.setBits & bit, clear = r.clearBits & bit;
        const std::int16_t state = set && clear ? kMixed : set ? 1 : 0;
        ShowBox(box, state);
        anyMixed |= state == kMixed;
        anySet |= state == 1;
      }
      ShowBox(C_PLAIN, anyMixed ? kMixed : anySet ? 0 : 1);
    } else {
      ShowBox(C_PLAIN, (r.style & kAllStyles) == 0 ? 1 : 0);
      for (std::int16_t box = C_BOLD; box <= C_UNDERLINE; ++box) ShowBox(box, (r.style & BitOf(box)) ? 1 : 0);
    }
  }
  const bool verdict = CForm::Before(parameter);
  SelectItem(M_FONT);
  return verdict;
}

void CMacFontForm::After() {
  if (mRecord) {
    FontStyleRecord& r = *mRecord;
    if (CPopup* font = PopupAt(*this, M_FONT); font && !LeftMixed(*font, r.mixed, r.fontChanged)) {
      r.fontName = font->GetItemText(font->GetValue());
      r.fontChanged = true;
    }
    // Skipping an untouched "mixed" line also keeps strtol from turning that word into size 0.
    if (CPopup* size = PopupAt(*this, M_SIZE); size && !LeftMixed(*size, r.mixed, r.sizeChanged)) {
      r.size = std::int16_t(std::strtol(size->GetItemText(size->GetValue()).c_str(), nullptr, 10));
      r.sizeChanged = true;
    }
    std::uint8_t style = 0;
    for (std::int16_t box = C_BOLD; box <= C_UNDERLINE; ++box)
      if (mBoxes[box - C_PLAIN] == 1) style |= std::uint8_t(BitOf(box));
    r.style = style;
    r.leading = std::int16_t(GetLong(E_LEADING));
    // A box still mixed goes into neither mask. Bold set, italic mixed and underline clear give
    // setBits 1 and clearBits 4, while style, which cannot express mixed, is 1.
    if (r.mixed) {
      r.setBits = r.clearBits = 0;
      for (std::int16_t box = C_BOLD; box <= C_UNDERLINE; ++box) {
        const std::int16_t state = mBoxes[box - C_PLAIN];
        if (state == 1) r.setBits |= BitOf(box);
        if (state == 0) r.clearBits |= BitOf(box);
      }
    }
  }
  CForm::After();
}

// The base class handles the hit first, and the control's value is read afterwards. A hit box
// leaves the mixed state for good. Plain comes back on only when all three styles are 0; one that
// is still mixed prevents it.
void CMacFontForm::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (item == M_FONT) EnableItem(M_SIZE);
  if (item < C_PLAIN || item > C_UNDERLINE) return;
  const bool on = GetControlValue(item) != 0;
  mBoxes[item - C_PLAIN] = on ? 1 : 0;
  if (item == C_PLAIN) {
    if (on)
      for (std::int16_t box = C_BOLD; box <= C_UNDERLINE; ++box) ShowBox(box, 0);
    return;
  }
  if (on) ShowBox(C_PLAIN, 0);
  bool none = true;
  for (std::int16_t box = C_BOLD; box <= C_UNDERLINE; ++box) none &= mBoxes[box - C_PLAIN] == 0;
  if (none) ShowBox(C_PLAIN, 1);
}

bool RunFontStyle(FontStyleRecord& record) { return RunModalForm(new CMacFontForm, kFontStyleForm, &record, nullptr); }

bool ChooseFontForItem(std::vector<std::string>& table, FontStyleRecord& record, std::int16_t& fontNumber) {
  // Before shows only the low byte of the size, so without this cap 300 would appear as 44 instead
  // of 255.
  record.size = std::min<std::int16_t>(record.size, 255);
  record.fontName = GetFontNameFor(table, fontNumber, "Arial");
  // On a false return fontNumber is unchanged, but the record already holds the capped size and
  // the looked-up name.
  if (!RunFontStyle(record)) return false;
  // An installed font gets the table's number for it; a name kept from elsewhere its own.
  if (const std::int32_t installed = InstalledIndexOfName(record.fontName); installed > 0) {
    fontNumber = NumberForInstalled(table, installed);
  } else {
    // Numbers are positions counted from 1, with 0 meaning not found. A new name added to a table
    // of three gets 4; if a name occurs twice, the later position wins.
    std::size_t found = 0;
    for (std::size_t i = 0; i < table.size(); ++i)
      if (EqualIgnoringAsciiCase(table[i], record.fontName)) found = i + 1;
    if (found == 0) {
      table.push_back(record.fontName);
      found = table.size();
    }
    fontNumber = std::int16_t(found);
  }
  record.size = std::min<std::int16_t>(record.size, 255);
  return true;
}
