// The stored form of one document script, the 'scpt' resource of the document's resource
// file (ids 0, 1, 2 ... consecutive). Big-endian:
//
//   offset  size        meaning
//   0       1           name length n (0..255)
//   1       n           name (UTF-8; Mac Roman in old documents, converted on reading)
//   1+n     2           flags: the low byte set = the script is enabled
//   3+n     4           text length m (unsigned)
//   7+n     m           the script's UTF-8 text
//
// Flags or a length that the resource is too short to hold read as 0. A length above
// 1,000,000 skips the script; so does a length that runs past the end of the data (never
// read beyond it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Longest script text a document may hold.
constexpr std::uint32_t kMaxStoredScriptLength = 1000000;

struct StoredScript {
  std::string name;
  std::uint16_t flags = 0;
  std::string text;
  bool Enabled() const { return (flags & 0xFF) != 0; }
};

enum class StoredScriptResult {
  kRead,          // out holds the script
  kTooLong,       // the length is above kMaxStoredScriptLength: skip the script
  kPastData,      // the length runs past the end of the data: skip the script
};

// Reads one resource's bytes; out.name is set in every case (for the log).
StoredScriptResult ReadStoredScript(const unsigned char* data, std::size_t size, StoredScript& out);
// The resource's bytes for a script (a name longer than 255 bytes is cut).
std::string WriteStoredScript(const StoredScript& script);
