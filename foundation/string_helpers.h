// Small helpers on standard and zero-terminated strings: replace-all and copying a
// C string. The caseless comparisons live in foundation/str_case.h.
#pragma once

#include <string>

// Replaces every occurrence of find in text with replacement, left to right. The search
// resumes just after each inserted replacement, so replacements are never searched again.
// An empty find leaves text unchanged.
void ReplaceAll(std::string& text, const std::string& find, const std::string& replacement);

// ReplaceAll on a copy; returns the changed copy.
std::string ReplaceAllCopy(std::string text, const std::string& find, const std::string& replacement);

// A copy of the zero-terminated text in a new char array that the caller releases with
// delete[]; null for a null text.
char* DuplicateCString(const char* text);
