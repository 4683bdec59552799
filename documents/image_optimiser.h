// Shrinking scanned attachments in place with two programs outside the system: jpegoptim
// for JPEG files and Ghostscript for PDF files. Each runs through the external-process
// runner (platform/external_process.h) from an argument vector (never through a shell, so
// no file name can become a command), its output captured. Files under 20,480 bytes are
// left alone, and so is everything when the program is missing. The "optimg" command
// walks a folder with OptimiseImagesCallback.
//
// A PDF is rewritten into "<path>-opt.pdf" (Ghostscript with -dSAFER, so a document cannot
// reach files); the new file takes the old one's place, by one rename, only when
// Ghostscript printed nothing and the old file is more than 1.33 times as long. A
// Ghostscript that runs for more than 300 ticks (about five seconds) is killed. Main
// thread; the caller waits.
#pragma once

#include <string>

#include "foundation/types.h"
#include "storage/file_spec.h"

// Files shorter than this are not worth shrinking.
constexpr std::uint64_t kSmallestOptimisedImage = 20480;

// The programs' paths: process-wide, Debian's by default (/usr/bin/jpegoptim, /usr/bin/gs).
std::string JpegOptimiserPath();
std::string GhostscriptPath();
void SetImageToolPaths(const std::string& jpegoptim, const std::string& ghostscript);

// Whether the program's file exists now.
bool HaveJpegOptimiser();
bool HaveGhostscript();

// True when the program for 'JPEG' or 'PDF ' is present; asked once per type and
// remembered for the rest of the process. False for other types.
bool CanOptimiseImageType(FourCharCode fileType);

// Shrinks one JPEG or PDF file in place (see above); other types are left alone.
void OptimiseImageFile(const std::string& path, FourCharCode fileType);

// The folder-walk callback of "optimg": every JPEG and PDF file whose program is present
// is shrunk; the walk always goes on.
bool OptimiseImagesCallback(void* context, CFileSpec* entry, int depth, bool isFolder);
