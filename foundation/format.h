// The system's own printf engine. Its formats mix C strings ("%s"), length-prefixed
// strings ("%#s") and money amounts in the document's number format ("%$", "%&", "%#$");
// any conversion outside its set is a programming error that ends the process.
// Texts of unforeseeable length are measured first (null buffer, size 0), then written.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <string>

#include "foundation/types.h"

// Bounded engine. With a buffer: writes at most size bytes (size 0 = no limit), item by
// item (an item that does not fit is left out, texts are cut), terminates the text when
// room remains, and returns the bytes written. Without a buffer: returns the bytes the
// whole text needs.
int my_vsnprintf(char* buffer, std::size_t size, const char* format, va_list args);
// Unbounded engine: writes every item in full and a terminating zero; returns the count.
int my_vsprintf(char* buffer, const char* format, va_list args);
// The whole text of a format, measured first and then written (the engine's idiom for
// texts of unforeseeable length).
std::string my_vformat(const char* format, va_list args);

// The variadic entries are checked by the compiler as printf formats: calls written in the
// code use printf's conversions only (a length-prefixed string goes in as a C string), and
// the engine's own conversions reach it through the va_list entries (script formats).
int my_snprintf(char* buffer, std::size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int my_sprintf(char* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Formats into the 255 bytes after result's length byte and sets the length; returns it.
int psprintf(StringPtr result, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Formats at most 999 bytes and writes them to the stream; returns the count.
int fprintf_message(FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The C runtime's bounded formatting with the legacy result: the bytes written, or -1 when
// the text does not fit (the buffer then holds the first size bytes, unterminated) or on
// error; with a null buffer and size 0, the length the text needs.
int FormatString(char* buffer, std::size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int VFormatString(char* buffer, std::size_t size, const char* format, va_list args);
