// "EDIT": a single or multi-line text field. The text is the window text (UTF-8); the
// selection runs between byte offsets at character boundaries, the caret at its moving
// end. Every change can be undone once (undoing again redoes), sends EN_CHANGE, and is
// refused on a read-only field; text beyond the limit is cut off with EN_MAXTEXT. Ctrl+A,
// Ctrl+C, Ctrl+X, Ctrl+V and Ctrl+Z arrive as the characters 1, 3, 24, 22 and 26. A
// password field shows "*" and never copies. Lines of a multi-line field end at "\n". A
// code view's text is drawn in the colours of its style runs.
#include <algorithm>
#include <iterator>

#include "platform/window/controls_internal.h"

namespace {

constexpr int kMargin = kEditTextMargin;

// True for the bytes 0x80 to 0xBF, which in UTF-8 follow a lead byte. Stepping and cutting skip
// them to stay at character boundaries.
bool Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Steps over a whole character: in "é" (bytes C3 A9) offset 0 gives 2. At the end of the text it
// stays there, so callers need no check of their own.
std::size_t Next(const std::string& t, std::size_t i) {
  if (i >= t.size()) return t.size();
  ++i;
  while (i < t.size() && Continuation(t[i])) ++i;
  return i;
}

// The reverse of Next: steps back to a character's lead byte, and stays at 0 when already there.
std::size_t Prev(const std::string& t, std::size_t i) {
  if (i == 0) return 0;
  --i;
  while (i > 0 && Continuation(t[i])) --i;
  return i;
}

// Encodes one code point in one to four bytes, the lead byte telling how many follow. 0xE9 becomes
// 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
std::string Utf8(std::uint32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// The longest prefix of text of at most limit bytes that ends at a character boundary.
std::string CutAt(const std::string& text, std::size_t limit) {
  if (text.size() <= limit) return text;
  // text[end] is the first byte left out; while it is a continuation byte the cut would split a
  // character. "abcé" is 5 bytes: with limit 4, text[4] is A9, so end goes back to 3 and "abc" is
  // left.
  std::size_t end = limit;
  while (end > 0 && Continuation(text[end])) --end;
  return text.substr(0, end);
}

// Lives for one message: RegisterEditClass builds it, calls Handle and drops it, so whatever must
// last between messages belongs in the EditState behind mE. Changes to the text go through Replace
// or Undo, and moves of the selection through Select.
class CEdit {
 public:
  CEdit(CControls::State& state, Hwnd h) : mState(state), mWs(state.ws), mH(h), mE(state.edits[h]) {
    const std::string now = mWs.GetWindowText(h);
    // Replace and Undo set mE.text and the window text to the same value, so their changes pass
    // this test. The runs must go with the old text because their byte offsets refer to it.
    if (now != mE.text) {  // set from outside: start afresh
      mE.text = now;
      mE.selStart = mE.selEnd = mE.anchor = 0;
      mE.canUndo = false;
      mE.runs.clear();
    }
  }

  LResult Handle(std::uint32_t m, WParam wp, LParam lp);

 private:
  bool Multi() const { return (mWs.GetStyle(mH) & ES_MULTILINE) != 0; }
  bool ReadOnly() const { return (mWs.GetStyle(mH) & ES_READONLY) != 0; }
  // The password style has no effect on a multi-line field.
  bool Password() const { return (mWs.GetStyle(mH) & ES_PASSWORD) != 0 && !Multi(); }
  std::string Selected() const { return mE.text.substr(mE.selStart, mE.selEnd - mE.selStart); }
  // The end of the selection away from the anchor: with anchor 5 and selection 2 to 5 it is 2.
  // When nothing is selected both ends are the same.
  std::size_t Caret() const { return mE.anchor == mE.selStart ? mE.selEnd : mE.selStart; }

  // Keeps selStart <= selEnd <= the text's size, with the anchor at one of the two ends: Select(7,
  // 3) gives anchor 7 and the range 3 to 7. Clearing keepFirstLine lets the next paint bring the
  // caret's line into view.
  void Select(std::size_t anchor, std::size_t caret) {
    anchor = std::min(anchor, mE.text.size());
    caret = std::min(caret, mE.text.size());
    mE.anchor = anchor;
    mE.keepFirstLine = false;
    mE.selStart = std::min(anchor, caret);
    mE.selEnd = std::max(anchor, caret);
    mWs.InvalidateRect(mH, nullptr, false);
  }
  void MoveCaret(std::size_t to, bool extend) { Select(extend ? mE.anchor : to, to); }

  // Puts the given text in place of the selection, or inserts it at the caret when nothing is
  // selected; an empty string deletes. False means the field is read-only and nothing changed.
  bool Replace(std::string with) {
    if (ReadOnly()) return false;
    // A single-line field takes the text up to its first line break: "ab\ncd" inserts "ab". With
    // no break, find_first_of gives npos and substr keeps it all.
    if (!Multi()) with = with.substr(0, with.find_first_of("\r\n"));
    // The selected bytes are about to go, so they count as free: limit 10, text 8 bytes, 3 of them
    // selected, leaves 10 - 5 = 5. The min keeps the unsigned subtraction from wrapping when the
    // text is already longer than the limit; room is then 0.
    const std::size_t room = mE.limit - std::min(mE.limit, mE.text.size() - (mE.selEnd - mE.selStart));
    const bool cut = with.size() > room;
    with = CutAt(with, room);
    // The undo record must be taken before the text changes. There is one record, so each
    // replacement overwrites the last.
    mE.undoText = mE.text;
    mE.undoCaret = Caret();
    mE.canUndo = true;
    mE.text = mE.text.substr(0, mE.selStart) + with + mE.text.substr(mE.selEnd);
    // Taken before Select moves selStart. The window text and the selection are both updated
    // before the parent is told, so a parent that reads the field on EN_CHANGE finds the new
    // state.
    const std::size_t caret = mE.selStart + with.size();
    mWs.SetWindowText(mH, mE.text);
    Select(caret, caret);
    NotifyParent(mWs, mH, EN_CHANGE);
    if (cut) NotifyParent(mWs, mH, EN_MAXTEXT);
    return true;
  }

  // Swaps text and caret with the undo record instead of dropping it, and canUndo stays set; that
  // is what makes a second undo a redo.
  void Undo() {
    if (!mE.canUndo || ReadOnly()) return;
    std::swap(mE.text, mE.undoText);
    const std::size_t caret = std::min(mE.undoCaret, mE.text.size());
    // Caret() reads the selection, not the text, so after the swap it still gives the caret of the
    // text being left.
    mE.undoCaret = Caret();
    mWs.SetWindowText(mH, mE.text);
    Select(caret, caret);
    NotifyParent(mWs, mH, EN_CHANGE);
  }

  // With nothing selected the clipboard keeps what it had.
  void Copy() {
    if (mE.selStart != mE.selEnd && !Password()) mState.clipboard.SetText(Selected());
  }

  // Lines as (start, end) byte offsets.
  std::vector<std::pair<std::size_t, std::size_t>> Lines() const {
    // There is at least one line, which callers rely on when they index the result: empty text
    // gives (0, 0), and "a\n" gives (0, 1) and (2, 2). The end leaves out the "\n". A single-line
    // field is one line whatever its text holds.
    std::vector<std::pair<std::size_t, std::size_t>> lines;
    std::size_t start = 0;
    for (;;) {
      const std::size_t end = Multi() ? mE.text.find('\n', start) : std::string::npos;
      lines.emplace_back(start, end == std::string::npos ? mE.text.size() : end);
      if (end == std::string::npos) return lines;
      start = end + 1;
    }
  }
  int LineOf(std::size_t offset) const {
    const auto lines = Lines();
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (offset <= lines[i].second) return static_cast<int>(i);
    return static_cast<int>(lines.size()) - 1;
  }
  // What the field shows of text[from, to).
  std::string Shown(std::size_t from, std::size_t to) const {
    if (!Password()) return mE.text.substr(from, to - from);
    std::string stars;
    // One star for each character, not each byte, so positions measured on the stars match the
    // characters they stand for.
    for (std::size_t i = from; i < to; i = Next(mE.text, i)) stars += '*';
    return stars;
  }
  int LineHeight() { return mWs.GetDC(mH)->GetTextExtent("Ag").y; }
  // Measures the text as shown, stars for a password, from the start of its line. Paint adds the
  // shift for centred or right-aligned text itself.
  int XOf(std::size_t lineStart, std::size_t offset) {
    return kMargin + mWs.GetDC(mH)->GetTextExtent(Shown(lineStart, offset)).x;
  }
  std::size_t OffsetAt(Point p) {
    const auto lines = Lines();
    // The clamp gives an existing line even for a point above or below the text, as in a drag out
    // of the field. The max keeps a line height of 0 from dividing by zero.
    const int line = std::clamp(mE.firstLine + (p.y - kMargin) / std::max(1, LineHeight()), 0,
                                static_cast<int>(lines.size()) - 1);
    const auto [start, end] = lines[static_cast<std::size_t>(line)];
    std::size_t best = start;
    for (std::size_t i = start; i < end;) {
      const std::size_t next = Next(mE.text, i);
      // A point goes to the nearer edge of a character: with edges at 12 and 20 the middle is 16,
      // so x = 15 gives the offset before it and x = 16 the one after.
      if ((XOf(start, i) + XOf(start, next)) / 2 > p.x) break;
      best = i = next;
    }
    return best;
  }
  // Finds the offset under the caret's x on the neighbouring line. That x is measured anew at each
  // step, so passing through a short line loses the former column. Above the first line or below
  // the last the caret stays.
  std::size_t Vertical(int direction) {
    const auto lines = Lines();
    const int line = LineOf(Caret()) + direction;
    if (line < 0 || line >= static_cast<int>(lines.size())) return Caret();
    const int x = XOf(lines[static_cast<std::size_t>(LineOf(Caret()))].first, Caret());
    const int lineHeight = LineHeight();
    return OffsetAt({x, kMargin + (line - mE.firstLine) * lineHeight + lineHeight / 2});
  }

  void KeyDown(int key) {
    // A negative key state means the key is down. Shift keeps the anchor, so the moves below
    // extend the selection.
    const bool shift = mWs.GetKeyState(VK_SHIFT) < 0;
    const auto lines = Lines();
    const auto line = lines[static_cast<std::size_t>(LineOf(Caret()))];
    switch (key) {
      case VK_LEFT:
        // Without Shift, an arrow key first collapses a selection to the end it points at and
        // moves no further.
        if (!shift && mE.selStart != mE.selEnd) Select(mE.selStart, mE.selStart);
        else MoveCaret(Prev(mE.text, Caret()), shift);
        break;
      case VK_RIGHT:
        if (!shift && mE.selStart != mE.selEnd) Select(mE.selEnd, mE.selEnd);
        else MoveCaret(Next(mE.text, Caret()), shift);
        break;
      case VK_HOME: MoveCaret(line.first, shift); break;
      case VK_END: MoveCaret(line.second, shift); break;
      case VK_UP: if (Multi()) MoveCaret(Vertical(-1), shift); break;
      case VK_DOWN: if (Multi()) MoveCaret(Vertical(1), shift); break;
      case VK_DELETE:
        // With nothing selected, the next character is selected and then removed as a selection
        // would be. At the end of the text Next returns the same offset, the selection stays empty
        // and no EN_CHANGE is sent.
        if (mE.selStart == mE.selEnd) Select(mE.selStart, Next(mE.text, mE.selStart));
        if (mE.selStart != mE.selEnd) Replace("");
        break;
      default: break;
    }
  }

  void Char(std::uint32_t c) {
    switch (c) {
      case 1: Select(0, mE.text.size()); return;
      case 3: Copy(); return;
      // A password field refuses the cut altogether: Copy would put nothing on the clipboard, and
      // the text removed would not be there to paste.
      case 24:
        if (!ReadOnly() && !Password()) {
          Copy();
          Replace("");
        }
        return;
      case 22:
        if (auto text = mState.clipboard.GetText()) Replace(*text);
        return;
      case 26: Undo(); return;
      case 8:
        // Backspace mirrors the Delete key with the character before the caret; at offset 0 there
        // is nothing to select and nothing happens.
        if (mE.selStart == mE.selEnd) Select(Prev(mE.text, mE.selStart), mE.selStart);
        if (mE.selStart != mE.selEnd) Replace("");
        return;
      // Return makes a line break just where the field is multi-line and has ES_WANTRETURN;
      // elsewhere it is ignored.
      case 13:
        if (Multi() && (mWs.GetStyle(mH) & ES_WANTRETURN)) Replace("\n");
        return;
      default:
        // Control characters without a case above, Tab among them, are dropped here.
        if (c >= 32 && c != 127) Replace(Utf8(c));
    }
  }

  void Paint(CWindowDC& dc, const Rect& r) {
    const bool enabled = mWs.IsWindowEnabled(mH);
    dc.FillRect(r, mWs.GetSysColor(ReadOnly() || !enabled ? COLOR_BTNFACE : COLOR_WINDOW));
    const auto lines = Lines();
    const int lineHeight = LineHeight();
    // Keep the caret's line in view (unless the owner chose the first line since it moved).
    const int visible = std::max(1, (r.Height() - 2 * kMargin) / lineHeight);
    const int caretLine = LineOf(Caret());
    if (!mE.keepFirstLine && caretLine < mE.firstLine) mE.firstLine = caretLine;
    if (!mE.keepFirstLine && caretLine >= mE.firstLine + visible) mE.firstLine = caretLine - visible + 1;
    // The alignment sits in the low two bits of the style.
    const std::uint32_t align = mWs.GetStyle(mH) & 3;
    for (int i = mE.firstLine; i < static_cast<int>(lines.size()); ++i) {
      const int y = kMargin + (i - mE.firstLine) * lineHeight;
      if (y >= r.bottom) break;
      const auto [start, end] = lines[static_cast<std::size_t>(i)];
      const std::string shown = Shown(start, end);
      const int width = dc.GetTextExtent(shown).x;
      // In a field 100 wide with margins of 2, a text 40 wide is shifted by 56 when right-aligned
      // and by 28 when centred.
      const int shift = align == ES_RIGHT ? r.Width() - 2 * kMargin - width : align == ES_CENTER ? (r.Width() - 2 * kMargin - width) / 2 : 0;
      // Filled before the text is drawn, or it would paint over the line.
      if (i == mE.backLine) dc.FillRect({r.left, y, r.right, y + lineHeight}, mE.backColour);
      DrawLine(dc, start, end, shift, y, lineHeight, mWs.GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
      // The part of the selection on this line: 3 to 10 over the lines (0, 5) and (6, 12) gives 3
      // to 5 and 6 to 10. It is inverted after the text is drawn, and only while the field has the
      // focus.
      const std::size_t from = std::max(start, mE.selStart), to = std::min(end, mE.selEnd);
      if (from < to && mWs.GetFocus() == mH)
        dc.InvertRect({shift + XOf(start, from), y, shift + XOf(start, to), y + lineHeight});
      // The caret is a bar one pixel wide, drawn when nothing is selected.
      if (mWs.GetFocus() == mH && mE.selStart == mE.selEnd && i == caretLine) {
        const int x = shift + XOf(start, Caret());
        dc.FillRect({x, y, x + 1, y + lineHeight}, mWs.GetSysColor(COLOR_WINDOWTEXT));
      }
    }
  }

  // One line in pieces of one colour each: the style runs, cut at character boundaries.
  void DrawLine(CWindowDC& dc, std::size_t start, std::size_t end, int shift, int y, int lineHeight, ColourRef plain) {
    // A password field must take this branch: the pieces below are drawn from mE.text itself, not
    // from Shown.
    if (mE.runs.empty() || Password()) {
      dc.SetTextColor(plain);
      dc.TextOut({kMargin + shift, y}, Shown(start, end));
      return;
    }
    for (std::size_t at = start; at < end;) {
      ColourRef colour = plain, back = kNoRunBackground;
      std::size_t next = end;
      // The last run starting at or before the piece, and the one after it.
      auto after = std::upper_bound(mE.runs.begin(), mE.runs.end(), at,
                                    [](std::size_t offset, const EditStyleRun& run) { return offset < run.start; });
      // Just the latest run to start is looked at, so overlapping runs do not nest: with runs 0 to
      // 10 and 3 to 5, the text from 5 on is plain.
      if (after != mE.runs.begin() && std::prev(after)->end > at) {
        colour = std::prev(after)->colour;
        back = std::prev(after)->back;
        next = std::min(next, std::prev(after)->end);
      }
      if (after != mE.runs.end()) next = std::min(next, after->start);
      while (next < end && Continuation(mE.text[next])) ++next;
      // Each piece must take in at least one character, or the loop would not end.
      if (next <= at) next = Next(mE.text, at);
      if (back != kNoRunBackground) dc.FillRect({shift + XOf(start, at), y, shift + XOf(start, next), y + lineHeight}, back);
      dc.SetTextColor(colour);
      dc.TextOut({shift + XOf(start, at), y}, mE.text.substr(at, next - at));
      at = next;
    }
  }

  // Copies the runs, so the owner's vector need not outlive the message. Empty runs are dropped,
  // and the rest are sorted by start because DrawLine finds them by binary search.
  void SetRuns(const std::vector<EditStyleRun>* runs) {
    mE.runs.clear();
    if (runs)
      for (const EditStyleRun& run : *runs)
        if (run.start < run.end) mE.runs.push_back(run);
    std::sort(mE.runs.begin(), mE.runs.end(),
              [](const EditStyleRun& a, const EditStyleRun& b) { return a.start < b.start; });
    mWs.InvalidateRect(mH, nullptr, false);
  }

  CControls::State& mState;
  CWindowSystem& mWs;
  Hwnd mH;
  EditState& mE;
};

LResult CEdit::Handle(std::uint32_t m, WParam wp, LParam lp) {
  switch (m) {
    case WM_PAINT: PaintControl(mWs, mH, [&](CWindowDC& dc, const Rect& r) { Paint(dc, r); }); return 0;
    case WM_SETFOCUS: NotifyParent(mWs, mH, EN_SETFOCUS); return 0;
    case WM_KILLFOCUS: NotifyParent(mWs, mH, EN_KILLFOCUS); return 0;
    case WM_KEYDOWN: KeyDown(static_cast<int>(wp)); return 0;
    case WM_CHAR: Char(static_cast<std::uint32_t>(wp)); return 0;
    case WM_LBUTTONDOWN: {
      mWs.SetFocus(mH);
      // With the capture, moves keep coming here when the pointer leaves the field, so a drag can
      // go on selecting outside it.
      mWs.SetCapture(mH);
      const std::size_t at = OffsetAt({XFromLParam(lp), YFromLParam(lp)});
      // A plain press sets a new anchor, which the moves that follow extend from; with Shift the
      // old anchor stays.
      MoveCaret(at, mWs.GetKeyState(VK_SHIFT) < 0);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (mWs.GetCapture() == mH) MoveCaret(OffsetAt({XFromLParam(lp), YFromLParam(lp)}), true);
      return 0;
    case WM_LBUTTONUP:
      if (mWs.GetCapture() == mH) mWs.ReleaseCapture();
      return 0;
    case EM_GETSEL:
      // As the system's: whole offsets through the two pointers when given.
      if (wp && lp) {
        *reinterpret_cast<std::uint32_t*>(wp) = static_cast<std::uint32_t>(mE.selStart);
        *reinterpret_cast<std::uint32_t*>(lp) = static_cast<std::uint32_t>(mE.selEnd);
      }
      return MakeLParam(static_cast<int>(mE.selStart), static_cast<int>(mE.selEnd));
    case EM_SETSEL: {
      // A negative end stands for the end of the text, so (0, -1) selects everything. wParam
      // becomes the anchor and lParam the caret.
      const auto end = static_cast<LParam>(lp) < 0 ? mE.text.size() : static_cast<std::size_t>(lp);
      Select(static_cast<std::size_t>(wp), end);
      return 0;
    }
    case EM_REPLACESEL: {
      const bool undoable = wp != 0;
      // Replace overwrites the undo text and flag, so both are saved here and put back when wParam
      // is 0. A null lParam deletes the selection.
      const bool could = mE.canUndo;
      const std::string keep = mE.undoText;
      Replace(lp ? reinterpret_cast<const char*>(lp) : "");
      if (!undoable) {
        mE.canUndo = could;
        mE.undoText = keep;
      }
      return 0;
    }
    case EM_CANUNDO: return mE.canUndo ? 1 : 0;
    case EM_UNDO:
    case WM_UNDO: Undo(); return 1;
    // The limit counts bytes, not characters, and holds for later insertions; text already in the
    // field is not shortened.
    case EM_LIMITTEXT: mE.limit = wp == 0 ? 0x7FFFFFFE : static_cast<std::size_t>(wp); return 0;
    case EM_SETREADONLY:
      // The style bit is the one record of the state, which ReadOnly() reads afresh each time. The
      // repaint is needed because the background colour depends on it.
      mWs.SetStyle(mH, wp ? (mWs.GetStyle(mH) | ES_READONLY) : (mWs.GetStyle(mH) & ~ES_READONLY));
      mWs.InvalidateRect(mH, nullptr, false);
      return 1;
    case EM_GETLINECOUNT: return static_cast<LResult>(Lines().size());
    case EM_GETFIRSTVISIBLELINE: return mE.firstLine;
    case EM_SETFIRSTVISIBLELINE:
      // Past the end the last line is shown first. keepFirstLine stops Paint from scrolling back
      // to the caret until Select clears it.
      mE.firstLine = std::clamp(static_cast<int>(wp), 0, static_cast<int>(Lines().size()) - 1);
      mE.keepFirstLine = true;
      mWs.InvalidateRect(mH, nullptr, false);
      return 0;
    case EM_GETLINEHEIGHT: return LineHeight();
    case EM_POSFROMCHAR: {
      const std::size_t offset = std::min(static_cast<std::size_t>(wp), mE.text.size());
      const int line = LineOf(offset);
      const auto lines = Lines();
      return MakeLParam(XOf(lines[static_cast<std::size_t>(line)].first, offset),
                        kMargin + (line - mE.firstLine) * LineHeight());
    }
    case EM_LINEFROMCHAR: return LineOf(std::min(static_cast<std::size_t>(wp), mE.text.size()));
    case EM_LINEINDEX: {
      const auto lines = Lines();
      return wp < lines.size() ? static_cast<LResult>(lines[wp].first) : -1;
    }
    case EM_SETLINEBACK:
      // The signed cast keeps -1 as -1, which no line index equals, so no line is marked.
      mE.backLine = static_cast<int>(static_cast<std::intptr_t>(wp));
      mE.backColour = static_cast<ColourRef>(lp);
      mWs.InvalidateRect(mH, nullptr, false);
      return 0;
    case EM_SETSTYLERUNS: SetRuns(reinterpret_cast<const std::vector<EditStyleRun>*>(lp)); return 0;
    case WM_COPY: Copy(); return 0;
    // Goes through Char, so cut and paste by message follow the same rules as the keys.
    case WM_CUT: Char(24); return 0;
    case WM_PASTE: Char(22); return 0;
    case WM_CLEAR:
      if (mE.selStart != mE.selEnd) Replace("");
      return 0;
    default: return mWs.DefWindowProc(mH, m, wp, lp);
  }
}

}  // namespace

void RegisterEditClass(const SharedControlState& state) {
  RegisterControlClass(state, "EDIT", [](CControls::State& s, Hwnd h, std::uint32_t m, WParam wp, LParam lp) {
    return CEdit(s, h).Handle(m, wp, lp);
  });
}
