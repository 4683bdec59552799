// Loading a whole-document XML dump into the open local document: the second phase of the
// conversion of older documents, and the reading back of a dump the export wrote. The
// dump's general data, company details and period data replace the document globals'; its
// resources are stored in the document's data file; its records replace the records of
// every table it holds, keeping their SequenceNumbers and LastModifiedTimes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The progress message of both phases of a conversion, "Transmogrifying ^0…", ^0 naming
// the phase.
constexpr std::int16_t kTransmogrifyingProgressMessage = 3;

// Reads the dump at path into the open local document (gFileSys, gGlobal) in pieces of
// 64 KB with progress ("Transmogrifying - Phase 2 of 2…", a step a piece), then reloads
// the tax table. True when the whole dump was read; false after
// "[ERROR] xml error %d at %d" (malformed XML or content that breaks the layout: bad
// hexadecimal, a duplicate SequenceNumber or primary key code) or a file error. What was
// read before the error stays in the document: the caller discards it.
bool LoadXMLDump(const std::string& path);

// The same over dump bytes held in memory.
bool LoadXMLDumpBytes(const char* bytes, std::size_t count);
