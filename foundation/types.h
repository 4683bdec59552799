// The classic scalar types shared by every layer: result codes, four-character codes,
// length-prefixed strings and memory handles.
#pragma once

#include <cstdint>

// 16-bit result code: 0 for success, the classic negative file-system codes, and positive
// codes of the system's own.
using OSErr = std::int16_t;

constexpr OSErr noErr = 0;
constexpr OSErr dskFulErr = -34;   // disk full
constexpr OSErr ioErr = -36;       // I/O error
constexpr OSErr eofErr = -39;      // end of file
constexpr OSErr fnfErr = -43;      // file not found
constexpr OSErr fLckdErr = -45;    // file locked
constexpr OSErr dupFNErr = -48;    // duplicate name
constexpr OSErr opWrErr = -49;     // file busy (open for writing elsewhere)
constexpr OSErr permErr = -54;     // permission denied
constexpr OSErr wrPermErr = -61;   // no write permission
constexpr OSErr memFullErr = -108; // out of memory

// Four 8-bit characters, the first in the most significant byte ('TEXT' is 0x54455854).
using FourCharCode = std::uint32_t;

constexpr FourCharCode MakeFourCharCode(const char (&text)[5]) {
  return (FourCharCode(std::uint8_t(text[0])) << 24) | (FourCharCode(std::uint8_t(text[1])) << 16) |
         (FourCharCode(std::uint8_t(text[2])) << 8) | FourCharCode(std::uint8_t(text[3]));
}

// Length-prefixed string: a length byte n and n bytes of UTF-8 text, no terminating zero.
using Str255 = unsigned char[256];
using StringPtr = unsigned char*;
using ConstStr255Param = const unsigned char*;

// Plain memory blocks and relocatable blocks reached through a master pointer.
using Ptr = char*;
using Handle = char**;
