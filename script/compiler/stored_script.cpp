/*
 * Turns a script resource's bytes into a StoredScript and back. Reading moves one offset through
 * name, flags, length and text, advancing it even over fields the data lacks. Writing lays the
 * same fields end to end.
 */
#include "script/compiler/stored_script.h"

#include <algorithm>

#include "foundation/byte_order.h"
#include "foundation/encodings.h"
#include "foundation/pstring.h"
#include "foundation/types.h"

StoredScriptResult ReadStoredScript(const unsigned char* data, std::size_t size, StoredScript& out) {
  out = StoredScript();
  std::size_t at = 0;
  if (size > 0) {
    const std::size_t nameLength = std::min<std::size_t>(data[0], size - 1);
    out.name = GuessedEncodingToUTF8(data + 1, nameLength);
    at = 1 + nameLength;
  }
  if (size >= at + 2) out.flags = ReadBig16(data + at);
  at += 2;
  std::uint32_t length = 0;
  if (size >= at + 4) length = ReadBig32(data + at);
  at += 4;
  if (length > kMaxStoredScriptLength) return StoredScriptResult::kTooLong;
  // A nonzero length was read from four bytes inside the data, so at is at most size here and size
  // - at cannot wrap.
  if (length > 0 && (at > size || size - at < length)) return StoredScriptResult::kPastData;
  if (length > 0) out.text.assign(reinterpret_cast<const char*>(data + at), length);
  return StoredScriptResult::kRead;
}

std::string WriteStoredScript(const StoredScript& script) {
  Str255 name;
  StringToPStr(script.name, name);
  std::string bytes(reinterpret_cast<const char*>(name), std::size_t(name[0]) + 1);
  unsigned char fields[6];
  WriteBig16(fields, script.flags);
  WriteBig32(fields + 2, std::uint32_t(script.text.size()));
  bytes.append(reinterpret_cast<const char*>(fields), sizeof fields);
  return bytes + script.text;
}
