/*
 * Turns the text of a code view into coloured runs with match backgrounds, moves its selection for
 * searches and jumps, and carries breakpoints between the margin and the compiled script.
 * ColouriseText and MarkAll fill separate range lists, which ApplyRuns merges into one list for
 * the view. The ranges are offsets into ViewText, so an edit makes them stale until ColouriseText
 * runs again. ConfigureEditor comes first: without a view, ViewText is empty and nothing is
 * selected. Margin lines count from 0, script lines from 1.
 */
#include "scriptwin/syntax_colouriser.h"

#include <algorithm>
#include <cctype>

#include "controls/code_gutter.h"
#include "controls/edit_text.h"
#include "platform/window/edit_style_runs.h"
#include "platform/window/window_system.h"
#include "ui/framework/framework_layer.h"
#include "script/compiler/compiler.h"
#include "script/compiler/native_script.h"
#include "script/compiler/script_debugging.h"

namespace {

constexpr ColourRef kMatchBackground = 0x80E0FF;  // a light amber box under each match
constexpr std::int16_t kToolbarSearchItem = 4000, kToolbarClearItem = 4001, kToolbarFindNextItem = 4004;
// Below the 63 bytes GoToHandler cuts a name to, so a word that passes this limit is compared
// whole.
constexpr std::size_t kHandlerWordBytes = 62;

// The cast matters: tolower is undefined for a negative char, which a byte of 0x80 or more can be.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// The offsets of every match of pattern in text, ignoring ASCII letter case.
std::vector<StyleRange> FindAll(const std::string& text, const std::string& pattern) {
  std::vector<StyleRange> found;
  // An empty pattern matches without moving the iterator on, so the loop below would not end on a
  // text that has any bytes.
  if (pattern.empty()) return found;
  auto it = text.begin();
  for (;;) {
    it = std::search(it, text.end(), pattern.begin(), pattern.end(),
                     [](char a, char b) { return Lower(a) == Lower(b); });
    if (it == text.end()) return found;
    const auto start = static_cast<std::size_t>(it - text.begin());
    found.push_back({start, start + pattern.size(), 0});
    // Going on after the whole match keeps the ranges ascending and apart, as ApplyRuns needs:
    // "aa" in "aaaaa" gives 0-2 and 2-4, not 1-3.
    it += static_cast<std::ptrdiff_t>(pattern.size());
  }
}

bool SameCaseless(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

}  // namespace

void MSyntaxColouriser::ConfigureEditor(CXEditText& view, CBureaucrat* owner, double scale) {
  mView = &view;
  mGutter = new CCodeGutter;
  mGutter->InitGutter(view, owner, scale);
  mSavedStart = mSavedEnd = mSavedFirstLine = -1;
}

std::string MSyntaxColouriser::ViewText() const { return mView ? ConvertLineEnds(mView->GetText()) : std::string(); }

void MSyntaxColouriser::ColouriseText() {
  if (!mView) return;
  mColouring = ColouriseScript(ViewText());
  // The matches are searched again because an edit may have moved their offsets.
  if (!mSearchText.empty()) mMatches = FindAll(ViewText(), mSearchText);
  ApplyRuns();
}

void MSyntaxColouriser::ApplyRuns() {
  if (!mView || !mView->NativeWindow()) return;
  // Boundaries of both: each piece takes its style's colour and, inside a match, the
  // match's background.
  std::vector<std::size_t> cuts;
  // A style over 0-10 and a match over 4-6 give the cuts 0, 4, 6, 10, and so three runs, the
  // middle one with both colour and background.
  for (const StyleRange& r : mColouring.ranges) cuts.insert(cuts.end(), {r.start, r.end});
  for (const StyleRange& r : mMatches) cuts.insert(cuts.end(), {r.start, r.end});
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  std::vector<EditStyleRun> runs;
  // Both indexes move only forward, which relies on each list being in ascending order without
  // overlaps.
  std::size_t style = 0, match = 0;
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    const std::size_t from = cuts[i], to = cuts[i + 1];
    while (style < mColouring.ranges.size() && mColouring.ranges[style].end <= from) ++style;
    while (match < mMatches.size() && mMatches[match].end <= from) ++match;
    // With every boundary among the cuts, no range begins or ends inside a piece, so looking at
    // its first offset is enough.
    const bool styled = style < mColouring.ranges.size() && mColouring.ranges[style].start <= from;
    const bool matched = match < mMatches.size() && mMatches[match].start <= from;
    if (!styled && !matched) continue;
    runs.push_back({from, to, styled ? ScriptStyleColour(mColouring.ranges[style].style) : 0,
                    matched ? kMatchBackground : kNoRunBackground});
  }
  // The message carries the address of a local vector, which is gone once this method returns.
  gWindowSystem->SendMessage(mView->NativeWindow(), EM_SETSTYLERUNS, 0, reinterpret_cast<LParam>(&runs));
}

std::size_t MSyntaxColouriser::MarkAll(const std::string& text) {
  mSearchText = text;
  mMatches = FindAll(ViewText(), text);
  ApplyRuns();
  if (mView && !mMatches.empty()) {
    std::int32_t start = 0, end = 0;
    mView->GetSelection(start, end);
    // Counting from the selection's start, not its end, keeps a growing search text in place: with
    // 3-4 selected for "a", a match of "ab" at 3 is chosen again.
    auto first = std::find_if(mMatches.begin(), mMatches.end(),
                              [&](const StyleRange& m) { return m.start >= static_cast<std::size_t>(start); });
    if (first == mMatches.end()) first = mMatches.begin();
    mView->SetSelection(static_cast<std::int32_t>(first->start), static_cast<std::int32_t>(first->end));
  }
  return mMatches.size();
}

void MSyntaxColouriser::ClearSearch() {
  mSearchText.clear();
  mMatches.clear();
  ApplyRuns();
}

bool MSyntaxColouriser::FindNext(const std::string& text) {
  if (!mView || text.empty()) return false;
  // Searches the text anew and leaves mMatches alone, so the marked backgrounds stay those of the
  // last MarkAll.
  const std::vector<StyleRange> found = FindAll(ViewText(), text);
  if (found.empty()) return false;
  std::int32_t start = 0, end = 0;
  mView->GetSelection(start, end);
  auto next = std::find_if(found.begin(), found.end(), [&](const StyleRange& m) {
    // The second test moves a bare caret on: at 5 with matches at 5 and 20 it goes to 20. If the
    // match at 5 is the only one, the wrap below selects it.
    return m.start >= static_cast<std::size_t>(end) && m.start != static_cast<std::size_t>(start);
  });
  if (next == found.end()) next = found.begin();
  mView->SetSelection(static_cast<std::int32_t>(next->start), static_cast<std::int32_t>(next->end));
  return true;
}

void MSyntaxColouriser::SearchFieldHit(CXEditText* field, std::int16_t item) {
  if (!field) return;
  const std::string text = field->GetText().substr(0, 255);
  if (item == kToolbarSearchItem) {
    if (text.empty()) ClearSearch();
    else MarkAll(text);
  } else if (item == kToolbarClearItem) {
    field->SetText("");
    ClearSearch();
  } else if (item == kToolbarFindNextItem && !mSearchText.empty()) {
    FindNext(mSearchText);
  }
}

void MSyntaxColouriser::FindCommand(CXEditText* field) {
  if (!field) return;
  field->ActivateField();
  field->SelectAll();
  if (!field->GetText().empty()) MarkAll(field->GetText().substr(0, 255));
}

void MSyntaxColouriser::FindSelectedCommand(CXEditText* field) {
  std::int32_t start = 0, end = 0;
  if (mView) mView->GetSelection(start, end);
  std::string wanted = field ? field->GetText() : std::string();
  // With nothing selected the field's text stands, and if that is empty too FindNext returns false
  // without moving the selection.
  if (start < end) {
    wanted = ViewText().substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    if (field) field->SetText(wanted.substr(0, 255));
  }
  FindNext(wanted.substr(0, 255));
}

void MSyntaxColouriser::EscapeKey(CXEditText* field) {
  if (field && CXEditText::ActiveText() == field) {
    SearchFieldHit(field, kToolbarClearItem);
    if (mView) mView->ActivateField();
    return;
  }
  std::int32_t start = 0, end = 0;
  if (mView) mView->GetSelection(start, end);
  const std::string text = ViewText();
  // Clamped into the text, then widened both ways from the selection's start: with 5-7 selected in
  // "on OpenWindow" the word is 3-13, "OpenWindow".
  std::size_t wordStart = std::min(static_cast<std::size_t>(std::max(0, start)), text.size()), wordEnd = wordStart;
  const auto wordByte = [](char c) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes from 0x80 up count as word bytes, so a name with multi-byte UTF-8 characters is not
    // split.
    return std::isalnum(u) || c == '_' || u >= 0x80;
  };
  while (wordEnd < text.size() && wordByte(text[wordEnd])) ++wordEnd;
  while (wordStart > 0 && wordByte(text[wordStart - 1])) --wordStart;
  const std::string word = text.substr(wordStart, wordEnd - wordStart);
  // A bare caret, or a word that names no handler, falls through to the jump back.
  if (start != end && !word.empty() && word.size() <= kHandlerWordBytes && GoToHandler(word)) return;
  JumpToPosition(-1);
}

void MSyntaxColouriser::JumpToPosition(std::int32_t position) {
  if (!mView || !mView->NativeWindow()) return;
  const Hwnd view = mView->NativeWindow();
  if (position >= 0) {
    // Each jump overwrites the saved place, so a jump back undoes just the latest one.
    mView->GetSelection(mSavedStart, mSavedEnd);
    mSavedFirstLine = static_cast<std::int32_t>(gWindowSystem->SendMessage(view, EM_GETFIRSTVISIBLELINE, 0, 0));
    mView->SetSelection(position, position);
    return;
  }
  if (mSavedStart < 0 || mSavedEnd < mSavedStart) return;
  mView->SetSelection(mSavedStart, mSavedEnd);
  // Comes after the selection, so that any scrolling the selection causes does not override the
  // restored first line.
  if (mSavedFirstLine >= 0) gWindowSystem->SendMessage(view, EM_SETFIRSTVISIBLELINE, static_cast<WParam>(mSavedFirstLine), 0);
  mSavedStart = mSavedEnd = mSavedFirstLine = -1;
}

bool MSyntaxColouriser::GoToHandler(const std::string& name) {
  const std::string wanted = name.substr(0, 63);
  // Searched from the back, so the last of several handlers with one name wins. If that one has no
  // valid line, the earlier ones are not tried.
  for (auto it = mColouring.handlers.rbegin(); it != mColouring.handlers.rend(); ++it) {
    if (!SameCaseless(it->name, wanted)) continue;
    if (it->line < 1) return false;
    JumpToPosition(static_cast<std::int32_t>(LineRange(ViewText(), it->line).start));
    return true;
  }
  return false;
}

std::int32_t MSyntaxColouriser::ShowScriptLine(std::int32_t line, int mode) {
  if (!mView) return 0;
  const StyleRange range = LineRange(ViewText(), line);
  if (mode == 1) {
    mView->SetSelection(static_cast<std::int32_t>(range.start), static_cast<std::int32_t>(range.start));
    if (mGutter) {
      mGutter->ClearMarkers(kCurrentLineMarker);
      mGutter->SetMarker(line - 1, kCurrentLineMarker, true);
    }
  } else {
    mView->SetSelection(static_cast<std::int32_t>(range.start), static_cast<std::int32_t>(range.end));
  }
  return static_cast<std::int32_t>(range.start);
}

void MSyntaxColouriser::ToggleBreakpoint(std::int32_t line) {
  if (!mGutter || line < 0) return;
  mGutter->SetMarker(line, kBreakpointMarker, !mGutter->HasMarker(line, kBreakpointMarker));
  ReadBreakpointMarkers();
}

CCompiler* MSyntaxColouriser::ReadBreakpointMarkers() {
  CCompiler* compiler = BreakpointCompiler();
  if (!compiler || !mGutter) return compiler;
  compiler->mBreakpointEditor = BreakpointLink();
  // All flags are rebuilt rather than one flipped, because two marked lines can lead to the same
  // statement, which must keep its flag when one marker goes.
  for (Instruction& step : compiler->mCode) step.breakpoint = 0;
  for (std::int32_t line : mGutter->MarkerLines(kBreakpointMarker)) SetBreakpointAtLine(*compiler, line + 1, true);
  compiler->UpdateDebugHooks();
  return compiler;
}

void MSyntaxColouriser::ShowBreakpointMarkers() {
  CCompiler* compiler = BreakpointCompiler();
  if (!compiler || !mGutter) return;
  const std::vector<std::int32_t> flagged = BreakpointLines(*compiler);
  for (const Instruction& step : compiler->mCode) {
    // The binary search needs the flagged lines in ascending order.
    const bool on = std::binary_search(flagged.begin(), flagged.end(), step.line);
    // Only lines with a compiled step are visited, so a marker on a line without one stays.
    // Several steps on one line set its marker once.
    if (on != mGutter->HasMarker(step.line - 1, kBreakpointMarker)) mGutter->SetMarker(step.line - 1, kBreakpointMarker, on);
  }
}
