// The colouring of a script's text for the script editor's code view: the script compiler
// reads the text with its token report on, and every token becomes a range of one of the
// editor's styles (0 plain, 1 comments, 2 keywords and operators, 3 identifiers, 4 texts,
// numbers, dates and constants, 7 the token in error, 8 properties, 9 built-in functions,
// 10 handler names, 13 here-document words); each handler met is listed with its line. A
// text that begins (within its first eleven bytes, blanks and bytes of 0x80 and above
// skipped) with '<', '{' or '-' is markup, JSON or plain text, which the compiler does not
// read: its lexer's runs (controls/markup_lexers.h) take the palette's styles instead. Colouring never runs anything of the script: the compiler only checks each line
// (values of constants and properties are not computed) and may not touch files or the
// document. Main thread (the compile uses the global script tables).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/window_types.h"

struct StyleRange {
  std::size_t start = 0, end = 0;  // byte offsets of the text, end excluded
  std::int16_t style = 0;
};

struct HandlerLine {
  std::string name;
  std::int32_t line = 0;  // 1-based
};

struct ScriptColouring {
  std::vector<StyleRange> ranges;     // in text order, not overlapping
  std::vector<HandlerLine> handlers;  // in source order
  std::string lexer;                  // "" for script text; "xml", "hypertext", "json" or "null"
  std::string error;                  // the first compile error, "" when there is none
};

// The foreground colour of a style (0 to 14); styles without their own colour are black.
ColourRef ScriptStyleColour(std::int16_t style);
// The palette's entry of a style (0 to 13), as styled copies write it: the style's colour,
// but for style 12, whose palette entry (255, 64, 64) its own colour replaces.
ColourRef ScriptPaletteColour(std::int16_t style);

// The lexer a text that is not script takes ("" for script text).
std::string ForeignLexerFor(std::string_view text);

// Colours text (LF line ends). A line that does not compile has its token in error in
// style 7 (the first error's only); the lines after it are coloured as usual.
ScriptColouring ColouriseScript(const std::string& text);

// The line a compile error names ("... at line N..."); 0 when it names none.
std::int32_t ErrorLineOf(const std::string& errorText);

// The byte range of line n (1-based) of text, its line end excluded; empty past the end.
StyleRange LineRange(const std::string& text, std::int32_t line);
