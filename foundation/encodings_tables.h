// The code-page tables of the text encodings: the Unicode characters of the bytes 0x80 to
// 0xFF in Mac Roman and in Windows-1252 (the ANSI code page of this system). Used only by
// encodings.cpp.
#pragma once

// Index: byte - 0x80.
extern const char16_t kMacRomanHighCharacters[128];
// Index: byte - 0x80. The five bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) stand for the C1 control characters of the same number, as on Windows.
extern const char16_t kWindows1252HighCharacters[128];
