// Test support for the shell: the whole contents of a stream that replies were written to.
#pragma once

#include <cstdio>
#include <string>

namespace shell_test {

// Flushes the stream, rewinds it and reads it to its end.
inline std::string Contents(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string bytes;
  char chunk[4096];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
  return bytes;
}

}  // namespace shell_test
