// Trimming and splitting of text strings, and appending to a fixed 1,000-byte buffer.
// Whitespace is the bytes of WhitespaceChars (log.h).
#pragma once

#include <string>
#include <vector>

std::string TrimLeftWhitespace(const std::string& text);
std::string TrimRightWhitespace(const std::string& text);
std::string TrimWhitespace(const std::string& text);
// TrimWhitespace, then every vertical tab, tab and line feed becomes '_'.
std::string TrimToToken(const std::string& text);
// Without trailing line feeds, carriage returns, tabs and blanks (form feeds and vertical
// tabs stay).
std::string TrimTrailingWhitespace(const std::string& text);

// The text cut at every byte of delimiters, empty fields kept; an empty text gives no
// fields.
std::vector<std::string> SplitString(const std::string& text, const std::string& delimiters);

constexpr std::size_t kAppendLimitedSize = 1000;
// Appends text to the zero-terminated text in buffer, never past byte 999, and leaves a
// zero in the last byte. A buffer without a terminator counts as full.
void AppendLimited(char (&buffer)[kAppendLimitedSize], const char* text);
