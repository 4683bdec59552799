// Colouring of code texts that are not scripts: HTML (the lexer "hypertext", with the
// JavaScript of its script elements), XML, JSON and CSS, by small tokenizers that give each
// run of the text the style number the code editor component's lexer of that name gives it
// (tag 1, attribute 3, number 5, strings 6 and 7, comment 9, entity 10 and the JavaScript
// styles from 40 for HTML and XML; number 1, string 2, property name 4, comments 6 and 7,
// operator 8, keyword 11 for JSON; tag 1, class 2, identifier 6, value 8, comment 9, id 10,
// !important 11, strings 13 and 14 for CSS), and the map from those styles to the entries
// of the code view's palette (the script styles 0 to 13) that the code views draw them in.
// "null" colours nothing. The tokenizers read any bytes and never fail: an unterminated
// comment, string or tag runs to the end of the text.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

struct LexedRun {
  std::size_t start = 0, end = 0;  // byte offsets, end excluded
  std::int16_t style = 0;          // the lexer's style number
};

// The runs of text under the lexer ("hypertext", "xml", "json", "css"; letter case ignored),
// in order and not overlapping; text in style 0 is left out. Nothing for another lexer.
std::vector<LexedRun> LexMarkup(std::string_view text, std::string_view lexer);

// The palette entry a lexer's style is drawn in; -1 for a style the map leaves in the
// view's plain colour.
int LexerStylePaletteEntry(std::string_view lexer, int style);
