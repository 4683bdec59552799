// Text broken into lines that fit a width, at word boundaries: how the message box kit lays
// out an alert's text and how fields that show a long read-only text fit it to their width.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The lines of text: its own line ends ("\n", "\r" or "\r\n") kept, each of its lines
// broken before the word that would pass width (as measure tells the width of a piece), the
// blanks at a break dropped; a word wider than width by itself is broken between characters.
std::vector<std::string> WrapText(std::string_view text, int width, const std::function<int(std::string_view)>& measure);
