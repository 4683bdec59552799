// Small helpers on standard and zero-terminated strings: replacing and copying a
// C string. The caseless comparisons live in foundation/str_case.h.
#pragma once

#include <string>

// Replaces every occurrence of find in text with replacement, left to right. The search
// resumes just after each inserted replacement, so replacements are never searched again.
// An empty find leaves text unchanged.
void ReplaceAll(std::string& text, const std::string& find, const std::string& replacement);

// ReplaceAll on a copy; returns the changed copy.
std::string ReplaceAllCopy(std::string text, const std::string& find, const std::string& replacement);

// The text with its first occurrence of find (a message's "^0" mark) replaced; the text
// as it is when find does not occur or is empty.
std::string ReplaceFirstCopy(std::string text, const std::string& find, const std::string& replacement);

// A copy of the zero-terminated text in a new char array that the caller releases with
// delete[]; null for a null text.
char* DuplicateCString(const char* text);
