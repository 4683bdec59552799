/*
 * Offers completions for a field as the user types, by searching a source text for lines where a
 * blank is followed by the typed text. StartAutoComplete or ShowListAutoComplete makes the single
 * completer, gAutoComplete; Filter then matches, fills the pane, and sizes, shows or hides the
 * popup. AutoCompleteKey moves the highlight, and AcceptAutoComplete writes the highlighted entry
 * into the field and disposes the completer. Two formats run through all of it: lines parted by
 * '\n' with a code, a tab and a description, or, for a negative kind, simple entries parted by
 * '\v'.
 */
#include "ui/framework/auto_complete.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/window/window_system.h"
#include "ui/framework/application.h"
#include "ui/framework/date_picker.h"
#include "ui/framework/desktop.h"
#include "ui/framework/form.h"
#include "ui/framework/form_item.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/x_window.h"

CAutoComplete* gAutoComplete = nullptr;

namespace {

const ProcessStateReset kReset([] { gAutoComplete = nullptr; });

constexpr std::int16_t kListKind = 9999;
// One more than the count at which the popup hides, so stopping the search here never changes
// whether the list shows.
constexpr std::size_t kMostOffered = 21;
constexpr std::int16_t kHideAtRows = 20;
constexpr COLORREF kHighlight = 0xDF803D;  // RGB(61,128,223)

// Rounds up, so a fraction of a pixel is not lost: 7 at a scale of 1.5 is 10.5 and gives 11.
std::int32_t Scaled(double pixels) { return static_cast<std::int32_t>(std::ceil(pixels * UIScaleFactor())); }

// Where a blank followed by typed occurs in source from `from`, ignoring case; npos when not.
std::size_t FindCaseless(std::string_view source, std::string_view pattern, std::size_t from) {
  if (pattern.empty() || source.size() < pattern.size()) return std::string_view::npos;
  for (std::size_t i = from; i + pattern.size() <= source.size(); ++i) {
    std::size_t k = 0;
    // The casts keep bytes above 127 from reaching toupper as negative values, which it does not
    // accept.
    while (k < pattern.size() &&
           std::toupper(static_cast<unsigned char>(source[i + k])) == std::toupper(static_cast<unsigned char>(pattern[k])))
      ++k;
    if (k == pattern.size()) return i;
  }
  return std::string_view::npos;
}

// Answers true as soon as one of the comma-separated words is not found in text directly behind
// the byte before. With a tab, "cash,bank" needs both "\tcash" and "\tbank". Only the start of a
// word is tied down, so "\tcashbox" satisfies "cash". Empty words are skipped, and an empty list
// gives false.
bool WordsMissing(std::string_view text, std::string_view words, char before) {
  std::size_t start = 0;
  while (start <= words.size()) {
    std::size_t comma = words.find(',', start);
    if (comma == std::string_view::npos) comma = words.size();
    const std::string_view word = words.substr(start, comma - start);
    if (!word.empty()) {
      std::string pattern(1, before);
      pattern += word;
      if (FindCaseless(text, pattern, 0) == std::string_view::npos) return true;
    }
    start = comma + 1;
  }
  return false;
}

// The code of a code-format line: from its second byte to the tab.
std::string_view CodeOf(std::string_view line) {
  const std::size_t tab = line.find('\t');
  const std::string_view head = line.substr(0, tab);
  return head.empty() ? head : head.substr(1);
}

// -1, 0 or 1 as the framework orders codes (case-insensitive).
int CompareCodes(std::string_view a, std::string_view b) {
  Str255 pa, pb;
  CToPStr(std::string(a).c_str(), pa, 255);
  CToPStr(std::string(b).c_str(), pb, 255);
  return PStrMatch(pa, pb);
}

// Where a pane lies on the screen.
Rect ScreenFrame(CPane& pane) {
  Rect frame;
  pane.GetFrame(frame);
  const Point topLeft = pane.LocalToScreen({frame.left, frame.top});
  return frame.Offset(topLeft.x - frame.left, topLeft.y - frame.top);
}

// The enabled, shown buttons of the field's window, on the screen.
std::vector<Rect> FormButtons(CPane& field) {
  constexpr std::int16_t kFirstButtonKind = 1, kLastButtonKind = 3;  // OK, Cancel, push button
  std::vector<Rect> buttons;
  // The field's form: its supervisor, or above the panes that enclose it.
  CForm* form = nullptr;
  // Stops at the nearest form above the field. Without one there are no buttons to keep clear of.
  for (CBureaucrat* up = field.supervisor; up && !form; up = up->supervisor) form = dynamic_cast<CForm*>(up);
  if (!form) return buttons;
  for (std::int16_t n = 1; n <= form->ItemCount(); ++n) {
    const std::int16_t kind = form->ItemKind(n);
    CPane* pane = kind >= kFirstButtonKind && kind <= kLastButtonKind ? form->GetPane(n) : nullptr;
    // Shown as an item: the calendar may open while its window is still being shown.
    if (pane && pane->active && pane->shown) buttons.push_back(ScreenFrame(*pane));
  }
  return buttons;
}

}  // namespace

// The first candidate that lies wholly on the screen and covers no button wins. For a field from
// 900 to 920 on a screen 1024 high, a popup of height 200 would reach 1124 below it, so it goes
// above, from 696 to 896. When none fits, the answer is below, even if that runs off the screen.
Rect PopupPlace(const Rect& field, std::int32_t width, std::int32_t height, const Rect& screen,
                const std::vector<Rect>& buttons) {
  constexpr std::int32_t kGap = 4;
  const Rect below{field.left, field.bottom + kGap, field.left + width, field.bottom + kGap + height};
  // A popup whose height grows as it fills (a completion list) stays below its field.
  if (height <= 0) return below;
  const Rect candidates[] = {
      below,
      {field.left, field.top - kGap - height, field.left + width, field.top - kGap},                  // above
      {field.right + kGap, field.top, field.right + kGap + width, field.top + height},                // right, down
      {field.right + kGap, field.bottom - height, field.right + kGap + width, field.bottom},          // right, up
      {field.left - kGap - width, field.top, field.left - kGap, field.top + height},                  // left, down
      {field.left - kGap - width, field.bottom - height, field.left - kGap, field.bottom}};           // left, up
  for (const Rect& place : candidates) {
    const bool onScreen = place.left >= screen.left && place.top >= screen.top && place.right <= screen.right &&
                          place.bottom <= screen.bottom;
    const bool hides = std::any_of(buttons.begin(), buttons.end(),
                                   [&](const Rect& button) { return !place.Intersect(button).IsEmpty(); });
    if (onScreen && !hides) return place;
  }
  return below;
}


// True when a word is missing, so MatchCompletions drops the lines for which this answers true. In
// the code format the words stand behind a '\v'.
bool MatchesAllWords(std::string_view line, std::string_view words) { return WordsMissing(line, words, '\v'); }
// The simple format parts its entries with '\v', so there the words stand behind a tab.
bool MatchesAllWordsAfterTab(std::string_view entry, std::string_view words) { return WordsMissing(entry, words, '\t'); }

// Goes from hit to hit and takes the whole line around each, so typed text may begin any word that
// follows a blank: "ca" finds " 1000\tPetty Cash" through the blank before "Cash". The entries
// keep their order in the source.
CompletionMatch MatchCompletions(std::string_view source, std::string_view typed, std::string_view filterWords,
                                 bool simple) {
  CompletionMatch match;
  if (typed.empty()) return match;
  const std::string pattern = " " + std::string(typed);
  const char separator = simple ? '\v' : '\n';
  std::string_view best;
  std::int16_t bestRow = -1;
  std::size_t offered = 0;
  for (std::size_t at = FindCaseless(source, pattern, 0); at != std::string_view::npos && offered < kMostOffered;) {
    const std::size_t lineStart = [&] {
      const std::size_t p = source.rfind(separator, at);
      return p == std::string_view::npos ? 0 : p + 1;
    }();
    std::size_t lineEnd = source.find(separator, at);
    if (lineEnd == std::string_view::npos) lineEnd = source.size();
    const std::string_view line = source.substr(lineStart, lineEnd - lineStart);
    bool offer = true;
    if (simple) {
      if (!filterWords.empty() && MatchesAllWordsAfterTab(line, filterWords)) offer = false;
    } else {
      const std::string_view code = CodeOf(line);
      if (!code.empty() && code.front() == '~') offer = false;
      if (offer && !filterWords.empty() && MatchesAllWords(line, filterWords)) offer = false;
      // A hit at the line's start is the blank ahead of the code, so the code itself begins with
      // the typed text. The lowest such code gets the highlight; offered is still this line's row,
      // as it is raised further down. When no code begins that way, the highlight stays at -1.
      if (offer && at == lineStart && (best.empty() || CompareCodes(code, best) < 0)) {
        best = code;
        bestRow = static_cast<std::int16_t>(offered);
      }
      if (offer) {
        const std::size_t tab = line.find('\t');
        if (tab != std::string_view::npos) {
          const std::size_t end = line.find('\v', tab);
          // For " 1000\tCash\vX" the tab is at 5 and the '\v' at 10, which leaves 4 bytes for
          // "Cash".
          const std::size_t width = (end == std::string_view::npos ? line.size() : end) - tab - 1;
          match.widestDescription = std::max<std::int32_t>(match.widestDescription, static_cast<std::int32_t>(width));
        }
      }
    }
    if (offer) {
      match.entries.append(line);
      match.entries.push_back(separator);
      ++offered;
    }
    if (lineEnd >= source.size()) break;
    // Going on behind the line offers it only once, however many of its words match.
    at = FindCaseless(source, pattern, lineEnd + 1);
  }
  if (!simple && !match.entries.empty()) match.entries.pop_back();
  match.rows = static_cast<std::int16_t>(offered);
  match.highlighted = bestRow;
  // A single entry whose code is the typed text, case aside, leaves nothing to complete, so the
  // popup hides.
  const bool exact = offered == 1 && !simple && CompareCodes(CodeOf(match.entries), typed) == 0 &&
                     CodeOf(match.entries).size() == typed.size();
  match.hide = offered == 0 || match.rows >= kHideAtRows || exact;
  return match;
}

// ---- CAutoCompletePane ----

std::int16_t CAutoCompletePane::RowHeight() { return static_cast<std::int16_t>(Scaled(16)); }

// Skips one separator for each row above the highlighted one. The code format yields the code
// alone, the simple format its entry without the leading blank. With no highlight the answer is
// empty, which AcceptAutoComplete takes as nothing to accept.
std::string CAutoCompletePane::GetSelectedEntry() const {
  if (highlighted < 0) return {};
  const char separator = simple ? '\v' : '\n';
  std::size_t start = 0;
  for (std::int16_t row = 0; row < highlighted; ++row) {
    start = entries.find(separator, start);
    if (start == std::string::npos) return {};
    ++start;
  }
  std::string_view line = std::string_view(entries).substr(start);
  line = line.substr(0, line.find(separator));
  if (!simple) return std::string(CodeOf(line));
  if (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  return std::string(line);
}

void CAutoCompletePane::Draw(const Rect& update) {
  SetBackColour(0xFFFFFF);
  EraseRect(update);
  const std::int32_t rowHeight = RowHeight();
  const std::int32_t codeWidth = simple ? 0 : std::min<std::int32_t>(Scaled(350), columnWidth / 3);
  const char separator = simple ? '\v' : '\n';
  std::size_t start = 0;
  for (std::int16_t row = 0; row < rows && start <= entries.size(); ++row) {
    std::size_t end = entries.find(separator, start);
    if (end == std::string::npos) end = entries.size();
    const std::string_view line = std::string_view(entries).substr(start, end - start);
    const Rect box{0, row * rowHeight, width, (row + 1) * rowHeight - 1};
    if (row == highlighted) {
      SetForeColour(kHighlight, 1.0f);
      FillRect(box);
      SetForeColour(0xFFFFFF, 1.0f);
    } else {
      SetForeColour(0, 1.0f);
    }
    if (simple) {
      const std::string_view text = line.substr(0, line.find('\v'));
      DrawText(text.data(), static_cast<std::int16_t>(text.size()), box, 'L');
    } else {
      const std::size_t tab = line.find('\t');
      if (tab == std::string_view::npos) break;
      const std::string_view code = line.substr(0, tab);
      DrawText(code.data(), static_cast<std::int16_t>(code.size()), {box.left + 2, box.top, box.left + codeWidth, box.bottom}, 'L');
      std::string_view description = line.substr(tab + 1);
      description = description.substr(0, description.find('\v'));
      DrawText(description.data(), static_cast<std::int16_t>(description.size()),
               {box.left + codeWidth, box.top, box.right, box.bottom}, 'L');
    }
    start = end + 1;
  }
  SetForeColour(0x808080, 1.0f);
  if (!simple && rows > 0) {
    const std::string footer = gAutoComplete && gAutoComplete->accountFlag ? "Tab or hyphen to accept highlighted account"
                                                                           : "Tab key to accept highlighted item";
    // The footer starts right under the last row, in the 16 scaled pixels, or 31 with the hint,
    // that Filter adds to the window's height. The two must change together.
    const std::int32_t top = rows * rowHeight + (hint ? 0 : 0);
    DrawText(footer.data(), static_cast<std::int16_t>(footer.size()), {Scaled(4), top, width, top + Scaled(14)}, 'L');
    if (hint) {
      const std::string more = "Type @ for full choices list...";
      DrawText(more.data(), static_cast<std::int16_t>(more.size()), {Scaled(4), top + Scaled(15), width, top + Scaled(30)}, 'L');
    }
  }
  UseDefaultColour();
}

bool CAutoCompletePane::DoClick(Point point, const CMachineEvent& event) {
  const std::int32_t row = point.y / RowHeight();
  // A click below the last row, on the footer, leaves the highlight where it was.
  if (row >= 0 && row < rows) highlighted = static_cast<std::int16_t>(row);
  Refresh();
  if (gClickCount == 2) {
    CAutoComplete* completer = gAutoComplete;
    if (completer && completer->field && completer->field == gGopher) {
      // The entry goes in and the field gets a Tab, which accepts it and moves on.
      CPane* field = completer->field;
      if (AcceptAutoComplete()) field->DoKeyDown(9, event);
    } else {
      LogMessage("[ERROR] autocomplete wrong cell active! cannot happen");
      if (!HeadlessFlag) SysBeep();
    }
  }
  return true;
}

// ---- CAutoComplete ----

CXWindow* CAutoComplete::Popup() const { return static_cast<CXWindow*>(window); }

bool CAutoComplete::PopupShown() const { return window && window->hwnd && gWindowSystem->IsWindowVisible(window->hwnd); }

void CAutoComplete::Dispose() {
  if (gAutoComplete == this) gAutoComplete = nullptr;
  CDirector::Dispose();
}

void CAutoComplete::MakePopup(std::int32_t popupWidth, std::int32_t popupHeight) {
  const Rect frame = field ? ScreenFrame(*field) : Rect{};
  MonitorInfo monitor;
  const Rect screen = gWindowSystem->GetMonitorInfo(0, monitor) ? monitor.work : Rect{0, 0, 1280, 1024};
  Rect box = PopupPlace(frame, popupWidth, popupHeight, screen, field ? FormButtons(*field) : std::vector<Rect>{});
  // Needed for the fallback place, which may lie partly off the screen: it is pushed left to the
  // screen's edge and cut off at the bottom.
  if (box.right > screen.right) box = box.Offset(screen.right - box.right, 0);
  box.bottom = std::min(box.bottom, screen.bottom);
  Init(gApplication);
  auto* popup = new CXWindow;
  window = popup;
  FormHeader header;
  header.kind = 2;
  // A list popup arrives with height 0, and the lower bound gives its window one pixel until
  // Filter sizes it.
  header.bounds = {static_cast<std::int16_t>(box.left), static_cast<std::int16_t>(box.top),
                   static_cast<std::int16_t>(box.right), static_cast<std::int16_t>(std::max(box.bottom, box.top + 1))};
  CreateXWindow(popup, true, this, header);
}

void CAutoComplete::Filter(const std::string& typed) {
  if (!hasSource || !listPane) return;
  // Nothing typed hides the popup but keeps the source, so the next character can show it again.
  if (typed.empty()) {
    if (window) gWindowSystem->ShowWindow(window->hwnd, SW_HIDE);
    return;
  }
  const bool simple = kind < 0;
  CompletionMatch match = MatchCompletions(source, typed, filterWords, simple);
  listPane->entries = std::move(match.entries);
  listPane->rows = match.rows;
  listPane->highlighted = match.highlighted;
  // At a scale of 1 a widest description of 40 bytes gives 40 * 7 + 116 + 10 = 406 pixels; one of
  // 10 bytes gives 196, which is raised to 350.
  const std::int32_t widest = match.widestDescription * Scaled(7) + Scaled(350) / 3 + 10;
  listPane->columnWidth = static_cast<std::int16_t>(std::clamp(widest, Scaled(350), Scaled(750)));
  if (match.hide) {
    gWindowSystem->ShowWindow(window->hwnd, SW_HIDE);
    return;
  }
  const std::int32_t footer = simple ? 0 : (listPane->hint ? Scaled(31) : Scaled(16));
  const Rect outer = gWindowSystem->GetWindowRect(window->hwnd);
  // Only the size changes, and the corner stays where MakePopup put it. Five rows with the hint at
  // a scale of 1 are 5 * 16 + 31 = 111 pixels high.
  gWindowSystem->MoveWindow(window->hwnd, outer.left, outer.top, listPane->columnWidth,
                            match.rows * CAutoCompletePane::RowHeight() + footer, true);
  listPane->Refresh();
  // Shown without activation, so the keyboard stays with the field being typed in.
  gWindowSystem->ShowWindow(window->hwnd, SW_SHOWNOACTIVATE);
  window->shown = true;
}

namespace {

// Fills the completer its caller has just put in gAutoComplete, which must not be null. The field
// is set before MakePopup, which places the popup by it, and the pane comes after because it needs
// the window. Filter has to run before the list holds any rows.
void ShowCompleter(CPane* field, std::int16_t kind, const std::string& words, const std::string& entries, bool hint) {
  CAutoComplete* completer = gAutoComplete;
  completer->field = field;
  completer->kind = kind;
  completer->filterWords = words;
  completer->MakePopup(250, 0);
  auto* pane = new CAutoCompletePane;
  const Rect client = gWindowSystem->GetClientRect(completer->window->hwnd);
  pane->InitPane(completer->window, completer, static_cast<std::int16_t>(std::max(client.Width(), 250)),
                 static_cast<std::int16_t>(std::max(client.Height(), 1)), 0, 0, ELASTIC, ELASTIC);
  pane->wantsClicks = true;
  pane->simple = kind < 0;
  pane->hint = hint;
  pane->columnWidth = static_cast<std::int16_t>(Scaled(350));
  pane->Show();
  completer->listPane = pane;
  completer->source = entries;
  completer->hasSource = true;
}

}  // namespace

void StartAutoComplete(CPane* field, std::int16_t kind, const std::string& filterWords, const std::string& entries) {
  // An open list of the same kind is kept with its field, words and entries, and the new arguments
  // are ignored. To change them, DisposeAutoComplete must come first.
  if (gAutoComplete && gAutoComplete->kind == kind && gAutoComplete->listPane) return;
  DisposeAutoComplete();
  gAutoComplete = new CAutoComplete;
  ShowCompleter(field, kind, filterWords, entries, true);
}

void ShowListAutoComplete(CPane* field, const std::string& list) {
  DisposeAutoComplete();
  gAutoComplete = new CAutoComplete;
  ShowCompleter(field, kListKind, {}, list, false);
}

bool AutoCompleteKey(std::int16_t key) {
  CAutoComplete* completer = gAutoComplete;
  if (!completer) return false;
  if (!completer->listPane) return !completer->datePicker;
  if (!completer->PopupShown()) return false;
  CAutoCompletePane& pane = *completer->listPane;
  // The highlight stops at -1, meaning no row, at the upper end and at the last row at the lower
  // end.
  if (key == 30) pane.highlighted = static_cast<std::int16_t>(std::max(pane.highlighted - 1, -1));
  else if (key == 31) pane.highlighted = static_cast<std::int16_t>(std::min<int>(pane.highlighted + 1, pane.rows - 1));
  else return false;
  pane.Refresh();
  return true;
}

bool AcceptAutoComplete() {
  CAutoComplete* completer = gAutoComplete;
  if (!completer || !completer->listPane || !completer->PopupShown()) return false;
  const std::string entry = completer->listPane->GetSelectedEntry();
  // Without a highlighted entry nothing is accepted and the popup stays open.
  if (entry.empty()) return false;
  if (auto* item = dynamic_cast<MFormItem*>(completer->field)) item->SetItemText(entry);
  DisposeAutoComplete();
  return true;
}

void DisposeAutoComplete() {
  CAutoComplete* completer = gAutoComplete;
  if (!completer) return;
  // Cleared first, so a nested call during the disposal finds no completer and returns at once.
  gAutoComplete = nullptr;
  completer->Dispose();
}
