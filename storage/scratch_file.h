// Scratch data files: temporary CXDataFiles of any file type in the private temporary
// folder, named "bvtemp_<name>_<pid><date>_<ticks>_<random>.<ext>" and created
// exclusively (never through a link, mode 0600). The caller deletes them when done.
#pragma once

#include <string>

#include "foundation/types.h"

class CXDataFile;

// The extension of a scratch file of fileType: "tmp" for '????', else the file-type
// table's extension, or nothing for a type the table lacks.
std::string ScratchFileExtension(FourCharCode fileType);

// A new scratch data file, created and open for reading and writing; null after 4 failed
// attempts (logged). The caller owns it.
CXDataFile* MakeTempDataFile(const char* name, FourCharCode fileType);
