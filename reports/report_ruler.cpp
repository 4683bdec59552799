/*
 * Keeps the tab stops of report lines end to end, measures how high a line must be, and hands out
 * the built-in rulers. A request for a built-in kind is served from a small cache or built from
 * the table's rows, and the caller gets its own copy, so changing it leaves the cached ruler
 * alone. The cache and both counters are shared by the whole process and are cleared together by
 * the process reset.
 */
#include "reports/report_ruler.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "foundation/spelling.h"
#include "output/canvas.h"
#include "platform/tsv_table.h"
#include "reports/data/default_rulers_table.h"
#include "reports/report_preferences.h"

using reports_data::kDefaultRulersTable;

// The absolute value is needed because a stretch column has a negative width: widths 60, -99 and
// 80 give starts 0, 60 and 159.
void CRepRuler::AddTab(CRepTab tab) {
  tab.start = tabs.empty() ? 0 : std::int16_t(tabs.back().start + std::abs(tabs.back().width));
  tabs.push_back(tab);
}

std::int32_t CRepRuler::TotalWidth() const { return tabs.empty() ? 0 : tabs.back().start + tabs.back().width; }

// Keeps later tabs adjoining: with widths 60, 80 and 50, setting the first to 90 moves the starts
// 60 and 140 to 90 and 170. An index past the end is ignored.
void CRepRuler::SetTabWidth(std::size_t index, std::int16_t width) {
  if (index >= tabs.size()) return;
  const std::int16_t delta = std::int16_t(width - tabs[index].width);
  tabs[index].width = width;
  for (std::size_t i = index + 1; i < tabs.size(); ++i) tabs[i].start = std::int16_t(tabs[i].start + delta);
}

void CRepRuler::SetFont(std::int16_t fontId) {
  for (CRepTab& tab : tabs) tab.fontId = fontId;
}

void CRepRuler::SetFontSize(std::int16_t size) {
  for (CRepTab& tab : tabs) tab.fontSize = size;
  mLineHeightCache = 0;
}

void CRepRuler::SetFieldStyle(std::int16_t style) {
  for (CRepTab& tab : tabs) tab.style = style;
}

void CRepRuler::SetColours(RepColour text, RepColour rule, RepColour back) {
  for (CRepTab& tab : tabs) {
    tab.textColour = text;
    tab.ruleColour = rule;
    tab.backColour = back;
  }
}

bool CRepRuler::HasWrappingTab() const {
  return std::any_of(tabs.begin(), tabs.end(), [](const CRepTab& t) { return t.flags & kTabWrap; });
}

// Tabs and flags should be final before the first call, because height and text offsets are then
// kept until SetFontSize. Measuring creates each tab's font on the canvas, so the canvas is left
// with the last tab's font.
std::int16_t CRepRuler::LineHeight(MCanvas& canvas) {
  if (mLineHeightCache != 0) return mLineHeightCache;
  std::int32_t height = 16;
  std::int32_t rules = rulerFlags & 0xFF;
  if (!tabs.empty()) {
    height = 0;
    for (const CRepTab& tab : tabs) {
      canvas.CanvasCreateFont(tab.fontId, tab.fontSize, tab.style);
      height = std::max<std::int32_t>(height, canvas.mLineHeight);
      rules |= tab.flags & 0xFF;
    }
  }
  textTopOffset = 0;
  textBottomOffset = 0;
  // A boxed ruler reserves 2 above and 2 below, and the rules of its tabs add nothing more.
  if (rulerFlags & kTabBoxed) {
    textTopOffset = 2;
    textBottomOffset = -2;
    height += 4;
  } else {
    // One line shares the room for all its tabs, so the widest rule on each side decides. Fonts 12
    // high with one tab underlined and another double overlined give 12 + 1 + 3 = 16, with offsets
    // 3 and -1.
    if (rules & (kTabBoxed | kTabDoubleUnderline)) {
      textBottomOffset = -3;
      height += 3;
    } else if (rules & kTabUnderline) {
      textBottomOffset = -1;
      height += 1;
    }
    if (rules & (kTabBoxed | kTabDoubleOverline)) {
      textTopOffset = 3;
      height += 3;
    } else if (rules & kTabOverline) {
      textTopOffset = 1;
      height += 1;
    }
  }
  mLineHeightCache = std::int16_t(height);
  return mLineHeightCache;
}

// Default rulers ----------------------------------------------------------------------------

namespace {

struct CachedRuler {
  std::int16_t kind = 0;
  std::unique_ptr<CRepRuler> ruler;
  std::uint16_t stamp = 0;
  std::string heading;
};

constexpr std::size_t kCachedRulers = 6;
CachedRuler sCache[kCachedRulers];
std::uint16_t sStampCounter = 0;
std::int32_t sIdentityCounter = 0;

const ProcessStateReset kResetDefaultRulers([] {
  for (CachedRuler& entry : sCache) entry = CachedRuler();
  sStampCounter = 0;
  sIdentityCounter = 0;
});

std::string Localised(const std::string& text) {
  Str255 p;
  StringToPStr(text, p);
  LocaliseSpelling(p);
  return PStrToString(p);
}

// Builds the kind's ruler from its rows of the table; null when it has none.
std::unique_ptr<CRepRuler> BuildDefaultRuler(std::int16_t kind, std::string& heading) {
  const TsvTable& t = kDefaultRulersTable;
  const std::size_t cKind = t.Column("kind"), cTitle = t.Column("title"), cWidth = t.Column("width"),
                    cAlign = t.Column("alignment"), cFormat = t.Column("format"), cWrap = t.Column("wrap"),
                    cStretch = t.Column("stretch");
  auto ruler = std::make_unique<CRepRuler>();
  heading.clear();
  for (std::size_t row = 0; row < t.rows; ++row) {
    if (std::atoi(t.Cell(row, cKind)) != kind) continue;
    if (!ruler->tabs.empty()) heading += '\t';
    heading += t.Cell(row, cTitle);
    CRepTab tab;
    tab.width = std::int16_t(std::atoi(t.Cell(row, cWidth)));
    if (std::string_view(t.Cell(row, cStretch)) == "1") tab.width = std::int16_t(-tab.width);
    tab.designWidth = tab.width;
    tab.numberFormat = std::atoi(t.Cell(row, cFormat));
    tab.alignment = t.Cell(row, cAlign)[0];
    tab.flags = std::string_view(t.Cell(row, cWrap)) == "1" ? kTabWrap : 0;
    tab.fontSize = gReportPreferences.fontSize;
    ruler->AddTab(tab);
  }
  if (ruler->tabs.empty()) return nullptr;
  // Leaves one byte for the line feed: 254 + 1 = 255, the most a Str255 holds beside its length
  // byte when Localised converts the heading.
  if (heading.size() > 254) heading.resize(UTF8CutLength(reinterpret_cast<const unsigned char*>(heading.data()), 254));
  heading += '\n';
  return ruler;
}

}  // namespace

std::unique_ptr<CRepRuler> NewDefaultRuler(std::int16_t kind, std::string* heading) {
  std::unique_ptr<CRepRuler> ruler;
  std::string line;
  CachedRuler* hit = nullptr;
  for (CachedRuler& entry : sCache) {
    // The ruler is tested too, because an empty entry has kind 0 and would otherwise match a
    // request for kind 0.
    if (entry.ruler && entry.kind == kind) hit = &entry;
  }
  if (hit) {
    hit->stamp = sStampCounter++;
    ruler = std::make_unique<CRepRuler>(*hit->ruler);
    line = hit->heading;
  } else {
    ruler = BuildDefaultRuler(kind, line);
    if (!ruler) {
      LogMessage("[ERROR] no default ruler of kind %d", int(kind));
      return nullptr;
    }
    CachedRuler* oldest = &sCache[0];
    for (CachedRuler& entry : sCache) {
      if (entry.stamp < oldest->stamp) oldest = &entry;
    }
    *oldest = CachedRuler{kind, std::make_unique<CRepRuler>(*ruler), sStampCounter, line};
  }
  // Localised on each call; the cache keeps the heading as the table spells it.
  if (heading) *heading = Localised(line);
  // Counts from 1, so a built-in ruler differs from the 0 that other rulers keep.
  ruler->identity = ++sIdentityCounter;
  return ruler;
}
