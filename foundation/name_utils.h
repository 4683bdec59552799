// File names, paths and quoted arguments: making a record text safe as a file name, the
// name part of a path, quoting for messages and mail scripts, title case, temporary
// output files by kind, and the host and session name sent to a server.
#pragma once

#include <cstddef>
#include <string>

#include "foundation/types.h"

// Every byte of "<>:\"/\\|[]'*$", every control byte and every byte of 128 or more
// becomes '-', then trailing blanks go. Returns the new length. A result that cannot
// name a file ("", "." or "..") is refused: the text is emptied and 0 returned.
int SanitiseFileName(StringPtr name);

// The bytes after the last '/' of path (the whole path when it has none).
void FileNameOfPath(ConstStr255Param path, StringPtr result);

// The file name of path without its extension when the name's first '.' is among its
// last 5 bytes and the text after it is a known file extension; cut to 255 bytes.
void DisplayNameOfPath(const char* path, StringPtr result);
// The file-type table's test of an extension (installed by the storage layer); without
// one no extension is known.
using KnownExtensionTest = bool (*)(const char* extension);
void SetKnownExtensionTest(KnownExtensionTest test);

// psprintf of format (holding one "%#s") with text enclosed in double quotes.
int FormatQuoted(const char* format, StringPtr result, ConstStr255Param text);

// The text as one double-quoted argument for the mail scripts: '"', '\\', '$' and '`'
// are preceded by a backslash, an apostrophe becomes U+2019 and a leading '-' becomes
// '='. Programs are run with an argument vector; this quoting is only for scripts that
// read such texts.
std::string QuoteScriptArgument(const std::string& text);

// Upper-cases each character that follows a blank (and the first), lower-cases the rest.
void TitleCaseWide(char16_t* text, std::size_t count);

// The file type a temporary output file gets for a format word: "html", "html-nocss"
// 'HTML', "pdf" 'PDF ', "png" 'PNG ', "xml", "xml-noremote" 'XML ', else 'TEXT'.
FourCharCode TempFileTypeFor(const std::string& kind);
// Creates an empty temporary file of that type and returns its full path; "" when none
// could be made.
std::string TempFileFor(const std::string& kind);
// The temporary-file maker (installed by the storage layer): a new empty file of the type,
// its path or "" on failure.
using TempFileMaker = std::string (*)(FourCharCode type);
void SetTempFileMaker(TempFileMaker maker);

// The host name ("localhost" when it cannot be had), followed by "/" and the login name
// of the process's user when there is one, cut to size - 1 bytes and terminated.
void HostAndSessionName(char* buffer, std::size_t size);
