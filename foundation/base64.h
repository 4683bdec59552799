// Base64 (RFC 4648 alphabet, '=' padding, no line breaks) and hexadecimal coding of
// bytes, used by settings, the server wire texts and the journal's transaction lists.
// Decoders stop at bad input and never write past the capacity they are given.
#pragma once

#include <cstddef>
#include <string>

// Writes the base64 text of count bytes into output (which holds 4 * ceil(count / 3)
// bytes; no terminator is written) and returns its length.
std::size_t Base64EncodeBytes(const void* bytes, std::size_t count, char* output);
std::string Base64EncodeString(const void* bytes, std::size_t count);
std::string Base64EncodeString(const std::string& bytes);

// Decodes a zero-terminated text: leading blanks and tabs are skipped and decoding stops
// at the first byte outside the alphabet ('=', the terminator or anything else). Writes
// at most capacity bytes and returns the number written.
std::size_t Base64DecodeBytes(const char* text, void* output, std::size_t capacity);
// The same over the first length bytes of text (no terminator needed).
std::string Base64DecodeString(const char* text, std::size_t length);

// Two lower-case hexadecimal characters per byte, high nibble first.
std::string HexEncodeBytes(const void* bytes, std::size_t count);
// Reads 2 * count characters of text into count bytes. '0'-'9', 'A'-'F' and 'a'-'f' are
// digits (the character's top bit ignored); any other character counts as 0.
void HexDecodeBytes(const char* text, std::size_t count, void* output);
// The bytes of a zero-terminated hexadecimal text (an odd last character is ignored).
std::string HexToString(const char* text);
