#include "foundation/string_helpers.h"

#include <cstring>

void ReplaceAll(std::string& text, const std::string& find, const std::string& replacement) {
  if (find.empty()) return;
  std::string::size_type at = 0;
  while ((at = text.find(find, at)) != std::string::npos) {
    text.replace(at, find.size(), replacement);
    at += replacement.size();
  }
}

std::string ReplaceAllCopy(std::string text, const std::string& find, const std::string& replacement) {
  ReplaceAll(text, find, replacement);
  return text;
}

std::string ReplaceFirstCopy(std::string text, const std::string& find, const std::string& replacement) {
  if (const std::size_t at = find.empty() ? std::string::npos : text.find(find); at != std::string::npos)
    text.replace(at, find.size(), replacement);
  return text;
}

char* DuplicateCString(const char* text) {
  if (!text) return nullptr;
  std::size_t size = std::strlen(text) + 1;
  char* copy = new char[size];
  std::memcpy(copy, text, size);
  return copy;
}
