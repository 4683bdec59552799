// Whole-file helpers over a CFileSpec: read a file into a handle or a string, write a
// string as a file, and a file's modification date. Each opens, uses and closes a file
// of the file layer (storage/file.h), so locks held elsewhere are respected.
#pragma once

#include <string>

#include "foundation/dates.h"
#include "foundation/types.h"
#include "storage/file_spec.h"

// The whole file, opened read-only; null when it cannot be opened or read (a read error
// logs "[ERROR] error reading file %s (%d)").
Handle ReadFileToHandle(const CFileSpec& spec);
// The same as a string; empty when the file cannot be read.
std::string ReadFileToString(const CFileSpec& spec);
std::string ReadFileToStringAtPath(const std::string& path);
// The text as the whole file, written in its place once complete (destination_file.h: a
// link, folder, device, FIFO or socket there is refused and left as it is). The first
// failure, or 0.
OSErr WriteStringToFile(const std::string& text, const CFileSpec& spec);
// The last-write time in local time, as seconds since 1904 (rounded); 0 when the file
// cannot be opened for reading (a writer elsewhere holds it).
Date1904 GetFileModificationDate(const CFileSpec& spec);
// The last-write time of the open descriptor fd, as GetFileModificationDate gives it; 0
// when it cannot be had.
Date1904 FileModificationDateOfHandle(int fd);
// Sets the last-write time of the open descriptor fd to date (local seconds since 1904).
// 0 or the translated error.
OSErr SetFileModificationDateOfHandle(int fd, Date1904 date);
