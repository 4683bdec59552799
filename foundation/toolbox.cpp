/*
 * Edits the bytes of a relocatable block in place, reads numbers from length-prefixed strings,
 * asks the UI port for the mouse button and ends the process.
 */
#include "foundation/toolbox.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "foundation/failure.h"
#include "foundation/memory.h"
#include "platform/ui_port.h"

std::int32_t MungeHandle(Handle handle, std::int32_t offset, const void* find, std::int32_t findLength,
                         const void* replacement, std::int32_t replacementLength) {
  if (!handle || !*handle || offset < 0 || findLength < 0 || replacementLength < 0) return -1;
  const std::int64_t size = static_cast<std::int64_t>(GetHandleSize(handle));
  if (find) {
    if (findLength == 0) return -1;
    // Kept in 64 bits so that at + findLength cannot overflow.
    std::int64_t at = offset;
    while (at + findLength <= size && std::memcmp(*handle + at, find, findLength) != 0) ++at;
    if (at + findLength > size) return -1;
    offset = static_cast<std::int32_t>(at);
  } else if (std::int64_t(offset) + findLength > size) {
    return -1;  // the target would reach past the data
  }
  if (!replacement) return offset + replacementLength;

  // The replacement may lie inside the handle, whose data move when it is resized.
  const char* bytes = static_cast<const char*>(replacement);
  std::vector<char> copy;
  if (bytes >= *handle && bytes < *handle + size) {
    copy.assign(bytes, bytes + replacementLength);
    bytes = copy.data();
  }
  const std::int64_t tail = size - offset - findLength;
  const std::int64_t newSize = size - findLength + replacementLength;
  // Growing comes before the moves, which need the room, and shrinking after them, or it would cut
  // off the tail. Replacing the first "two" of "one two two" by "2" moves a tail of 4 bytes from 7
  // to 5, then shrinks 11 bytes to 9.
  if (newSize > size) {
    SetHandleSize(handle, static_cast<std::uint64_t>(newSize));
    if (MemError() != noErr || !*handle) return -1;
  }
  std::memmove(*handle + offset + replacementLength, *handle + offset + findLength, static_cast<std::size_t>(tail));
  std::memcpy(*handle + offset, bytes, static_cast<std::size_t>(replacementLength));
  if (newSize < size) SetHandleSize(handle, static_cast<std::uint64_t>(newSize));
  return offset + replacementLength;
}

bool Button() { return CurrentUIPort().KeyIsDown(kKeyMouseButton); }

void StringToNum(ConstStr255Param text, std::int32_t* result) {
  char buffer[256];
  std::memcpy(buffer, text + 1, text[0]);
  buffer[text[0]] = 0;
  char* end = nullptr;
  // strtoll reports overflow through errno but does not clear it on success.
  errno = 0;
  const long long value = std::strtoll(buffer, &end, 10);
  // No digits leave end at the start; text after the digits is ignored.
  if (end == buffer || errno == ERANGE) return;
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) return;
  *result = static_cast<std::int32_t>(value);
}

void ExitToShell(int status) {
  if (status != 0) EndProcess("ExitToShell", status);
  // _Exit need not flush the C streams, so buffered output is written out first.
  std::fflush(nullptr);
  std::_Exit(0);
}
