// The per-user private temporary folder ("$TMPDIR/Brantovale-<uid>/", mode 0700) and the
// safe creation of temporary files in it: exclusive, never through a link, named with a
// random suffix, mode 0600. Working copies, text files and scratch files are made here.
#pragma once

#include <cstddef>
#include <string>

#include "foundation/types.h"

// The folder's path, ending in '/'. Made when missing; an existing one must be a real
// folder owned by this user (its mode is narrowed to 0700). Empty, with an error logged,
// when no private folder can be had. Reads TMPDIR on every call (tests move it).
std::string PrivateTempFolder();

// length letters and digits from the system's random source.
std::string RandomNameSuffix(int length = 12);

// Creates a new file prefix + random + suffix in the private temporary folder with
// O_CREAT|O_EXCL|O_NOFOLLOW, mode 0600, trying new names on a clash. Returns the open
// descriptor (the caller closes it) and sets path; -1 with *error set (when given) on
// failure.
int CreatePrivateTempFile(const char* prefix, const char* suffix, std::string& path, OSErr* error = nullptr);

// Writes the bytes to fd, the file at path, and closes it; false, with the file removed,
// when they could not be written whole.
bool WriteAllAndClose(int fd, const std::string& path, const unsigned char* data, std::size_t size);
