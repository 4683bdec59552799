// Report rulers: the tab stops that lay out every report line. A line's fields are
// separated by TAB, one field per tab; each tab carries the cell's start, width, font,
// number format, alignment, rules and colours. Built-in report kinds take a ready-made
// ruler from the default-ruler table (data/default_rulers.tsv) through NewDefaultRuler.
// Main thread only; the default-ruler cache is process-wide.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MCanvas;

// Cell flags (a ruler's flags apply the same bits to the whole line).
constexpr std::int16_t kTabBoxed = 0x1;
constexpr std::int16_t kTabUnderline = 0x4;
constexpr std::int16_t kTabOverline = 0x8;
constexpr std::int16_t kTabDoubleUnderline = 0x10;
constexpr std::int16_t kTabDoubleOverline = 0x20;
constexpr std::int16_t kTabShaded = 0x40;
constexpr std::int16_t kTabWrap = 0x200;
constexpr std::int16_t kTabPlainWhenEmpty = 0x400;
// Ruler-only flags.
constexpr std::int16_t kRulerHTMLPlainText = 0x80;  // HTML: tabs without a number format get no rule classes
constexpr std::int16_t kRulerPageHeading = 0x100;   // decimal cells are right-aligned

// A colour: red, green, blue and a fourth byte the report does not interpret.
struct RepColour {
  std::uint8_t red = 0, green = 0, blue = 0, extra = 0;
  bool operator==(const RepColour&) const = default;
};
constexpr RepColour kRepBlack{0, 0, 0, 0};
constexpr RepColour kRepTabGrey{232, 232, 232, 0};

struct CRepTab {
  std::int16_t start = 0;  // from the left margin; set by AddTab
  std::int16_t width = 0;  // negative: the stretch column before layout
  std::int16_t fontId = 0;  // 0: the report font
  std::int16_t fontSize = 10;
  std::int16_t style = 0;  // 0x1 bold, 0x2 italic, 0x4 underline
  std::int32_t numberFormat = -1;
  char alignment = 'L';  // 'L', 'C', 'R', 'D'
  std::int16_t flags = 0;
  RepColour textColour = kRepBlack;
  RepColour ruleColour = kRepBlack;
  RepColour backColour = kRepTabGrey;
  std::int16_t leftInset = 0;
  std::int16_t rightInset = 0;
  std::int16_t designWidth = 0;
  bool operator==(const CRepTab&) const = default;
};

class CRepRuler {
 public:
  std::vector<CRepTab> tabs;
  std::int16_t rulerFlags = 0;
  // A built-in ruler gets a new identity each time it is handed out; other rulers keep 0.
  std::int32_t identity = 0;
  std::int16_t textTopOffset = 0;
  std::int16_t textBottomOffset = 0;

  // Sets the tab's start to the end of the previous tab and appends it.
  void AddTab(CRepTab tab);
  // start + width of the last tab; 0 without tabs.
  std::int32_t TotalWidth() const;
  // Sets one tab's width and moves every later tab by the difference.
  void SetTabWidth(std::size_t index, std::int16_t width);
  void SetFont(std::int16_t fontId);
  void SetFontSize(std::int16_t size);  // also forgets the measured height
  void SetFieldStyle(std::int16_t style);
  void SetColours(RepColour text, RepColour rule, RepColour back);
  // The line height: the tallest tab font measured on canvas (CanvasCreateFont of each
  // tab), plus what the rules need; also sets the text offsets. 16 without tabs. Cached
  // until SetFontSize.
  std::int16_t LineHeight(MCanvas& canvas);
  bool HasWrappingTab() const;

 private:
  std::int16_t mLineHeightCache = 0;
};

// The ruler of a built-in report kind with its heading line (titles separated by TAB,
// LF after the last) in *heading when given; null for a kind the table does not have.
// Each call hands out a fresh copy with a new identity; six kinds stay cached.
std::unique_ptr<CRepRuler> NewDefaultRuler(std::int16_t kind, std::string* heading);
