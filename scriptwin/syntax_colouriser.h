// MSyntaxColouriser: the code-view mix-in of the windows that show script text in a code
// view (a multi-line CXEditText with the margin of controls/code_gutter.h): the Scripts
// window and the debugger. It colours the view's text (script_colouring.h: the compiler's
// colouring, or a markup lexer's for HTML, XML and JSON), keeps the handlers found while
// colouring, marks the matches of a search text (ignoring ASCII letter case) on a light
// background until the search is cleared, finds the next match, jumps to handlers and lines
// and back to where the caret was before the last jump, and keeps the breakpoint markers of
// the margin in step with the breakpoint flags of the compiled script they belong to
// (script_debugging.h): markers are the view's, flags the compiled script's, and the first
// statement at or after a marked line carries the flag. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scriptwin/script_colouring.h"

class CBureaucrat;
class CCodeGutter;
class CCompiler;
class CXEditText;

class MSyntaxColouriser {
 public:
  virtual ~MSyntaxColouriser() = default;

  // The view's margin, at its left; scale is the interface scale.
  void ConfigureEditor(CXEditText& view, CBureaucrat* owner, double scale);
  CXEditText* CodeView() const { return mView; }
  CCodeGutter* Gutter() const { return mGutter; }
  // The view's text with line feeds.
  std::string ViewText() const;

  // ---- Colouring ----
  // Colours the text again (the script editor first marks its script changed).
  virtual void Recolour() { ColouriseText(); }
  void ColouriseText();
  const ScriptColouring& Colouring() const { return mColouring; }
  bool ForeignLexer() const { return !mColouring.lexer.empty(); }

  // ---- Search ----
  // Marks every match of text and selects the first at or after the selection's start
  // (else the first); an empty text clears the marks. Answers the number of matches.
  std::size_t MarkAll(const std::string& text);
  void ClearSearch();
  const std::string& SearchText() const { return mSearchText; }
  const std::vector<StyleRange>& Matches() const { return mMatches; }
  // Selects the next match of text after the selection (from the top again past the last);
  // false when the text has none.
  bool FindNext(const std::string& text);
  // The toolbar's search field: 4000 typed (mark all, or clear when empty), 4001 its clear
  // button, 4004 Return (the next match). field: the search field.
  void SearchFieldHit(CXEditText* field, std::int16_t item);
  // Find (Ctrl+F): the search field takes the focus with its text selected, and the matches
  // of its text are marked.
  void FindCommand(CXEditText* field);
  // Find Selected (Ctrl+G): the next match of the view's selection (which the search field
  // then shows), else of the field's text.
  void FindSelectedCommand(CXEditText* field);
  // Escape: in the search field the search is cleared and the view edited again; with text
  // selected in the view, to the handler named by the word at the selection; otherwise
  // back to where the caret was before the last jump.
  void EscapeKey(CXEditText* field);

  // ---- Jumps ----
  // position >= 0: remembers the selection and the first line shown, puts the caret there;
  // negative: back to what was remembered (once).
  void JumpToPosition(std::int32_t position);
  // To the first line of the last handler of that name (ASCII case ignored); false when the
  // colouring found none.
  bool GoToHandler(const std::string& name);
  // The start of line (1-based) of the view's text; mode 1 (a run's current line): the caret
  // there and the margin's arrow on it; else the whole line selected. Answers the offset.
  std::int32_t ShowScriptLine(std::int32_t line, int mode);

  // ---- Breakpoints ----
  // The compiled script whose breakpoints the margin shows (null: none).
  virtual CCompiler* BreakpointCompiler() = 0;
  // The link a compiled script keeps to the window whose breakpoints count.
  virtual const void* BreakpointLink() const { return this; }
  // A click in the margin: the marker flipped on the 0-based line, then the flags.
  void ToggleBreakpoint(std::int32_t line);
  // The flags from the markers (the compiled script linked to this window); the compiler.
  CCompiler* ReadBreakpointMarkers();
  // The markers from the flags.
  void ShowBreakpointMarkers();

 protected:
  // Style runs and match backgrounds into the view.
  void ApplyRuns();

  CXEditText* mView = nullptr;
  CCodeGutter* mGutter = nullptr;
  ScriptColouring mColouring;
  std::string mSearchText;
  std::vector<StyleRange> mMatches;
  std::int32_t mSavedStart = -1, mSavedEnd = -1, mSavedFirstLine = -1;
};
