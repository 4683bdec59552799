/*
 * Moves typed values between a cursor and a heap block, and flattens resources and string lists
 * into byte records. Readers obtain their bytes from ReadSpan, which checks the range, and advance
 * the cursor afterwards; writers obtain theirs from PrepareWrite, which has already grown the data
 * and advanced the cursor when it returns. Growing may move the block behind a handle, so
 * addresses are taken again after each growth. The string-list functions work on separate handles
 * and use no cursor.
 */
#include "foundation/resource.h"

#include <cstdio>
#include <cstring>
#include <limits>

#include "foundation/blob_list.h"
#include "foundation/byte_order.h"
#include "foundation/memory.h"
#include "foundation/os_error.h"
#include "foundation/string_list.h"

namespace {

unsigned char* BytesOf(Handle h) { return h ? reinterpret_cast<unsigned char*>(*h) : nullptr; }

// Grows h by n bytes and returns the first new byte; null when the heap refuses (the
// handle's data are then gone, as SetHandleSize leaves them).
unsigned char* GrowHandle(Handle h, std::uint64_t n) {
  // The address is computed after the resize because the block may have moved. h itself must not
  // be null here.
  std::uint64_t size = GetHandleSize(h);
  SetHandleSize(h, size + n);
  if (!*h || GetHandleSize(h) != size + n) return nullptr;
  return BytesOf(h) + size;
}

}  // namespace

void CResource::Dispose() {
  // The handle goes first, since CObject::Dispose deletes the object that holds it.
  DisposeHandle(data);
  data = nullptr;
  CObject::Dispose();
}

CObject* CResource::Clone() {
  auto* copy = static_cast<CResource*>(CloneBytes());
  // CloneBytes leaves the copy with the same handle as the original. HandToHand replaces it with a
  // new one holding the same bytes; without this step both objects would dispose one handle.
  if (HandToHand(&copy->data) != noErr) FatalOSError(MemError());
  return copy;
}

const unsigned char* CResource::ReadSpan(std::int32_t n) const {
  if (!data || !*data || cursor < 0 || n < 0) return nullptr;
  std::uint64_t size = GetHandleSize(data);
  // The sum is made in 64 bits, so a cursor near the 32-bit limit cannot wrap round and pass the
  // check.
  if (std::uint64_t(cursor) + std::uint64_t(n) > size) return nullptr;
  return BytesOf(data) + cursor;
}

std::uint8_t CResource::GetByte() {
  const unsigned char* p = ReadSpan(1);
  if (!p) return 0;
  cursor += 1;
  return p[0];
}

std::int16_t CResource::GetShort() {
  const unsigned char* p = ReadSpan(2);
  if (!p) return 0;
  cursor += 2;
  return std::int16_t(ReadBig16(p));
}

std::int32_t CResource::GetLong() {
  const unsigned char* p = ReadSpan(4);
  if (!p) return 0;
  cursor += 4;
  return std::int32_t(ReadBig32(p));
}

void CResource::GetPString(Str255 out) {
  // Clearing the length first makes both early returns deliver "". The second ReadSpan starts at
  // the length byte again, so length and characters are copied together, at most 256 bytes, which
  // is what a Str255 holds.
  out[0] = 0;
  const unsigned char* p = ReadSpan(1);
  if (!p) return;
  std::int32_t length = p[0];
  p = ReadSpan(1 + length);
  if (!p) return;  // the string runs past the end: nothing is read
  std::memcpy(out, p, std::size_t(length) + 1);
  cursor += 1 + length;
}

std::uint32_t CResource::GetRGB() {
  // Separate statements fix the reading order. Bytes 10 20 30 (hex) give 0x302010; if the data end
  // early, the remaining colours are 0.
  std::uint32_t red = GetByte();
  std::uint32_t green = GetByte();
  std::uint32_t blue = GetByte();
  return red | (green << 8) | (blue << 16);
}

// Growth is by n wherever the cursor stands, so a write in the middle overwrites bytes and leaves
// zeros at the end. With 4 bytes of data and the cursor at 1, a 2-byte write fills offsets 1 and
// 2, the size becomes 6 and the cursor 3. Since the cursor may not exceed the old size, the n
// bytes fit in the grown block.
unsigned char* CResource::PrepareWrite(std::int32_t n) {
  if (n < 0 || cursor < 0) return nullptr;
  if (!data) {
    data = NewHandle(0);
    if (!data || !*data) FatalOSError(MemError());
  }
  std::uint64_t size = GetHandleSize(data);
  // The cursor and the size are signed 32-bit: refuse to grow past what they can hold.
  if (size + std::uint64_t(n) > std::uint64_t(std::numeric_limits<std::int32_t>::max()) ||
      std::uint64_t(cursor) > size)
    return nullptr;
  unsigned char* added = GrowHandle(data, std::uint64_t(n));
  // memFullErr stands in when MemError reports nothing, so the process does not end with a zero
  // error code.
  if (!added) FatalOSError(MemError() ? MemError() : memFullErr);
  std::memset(added, 0, std::size_t(n));
  unsigned char* at = BytesOf(data) + cursor;
  cursor += n;
  return at;
}

void CResource::PutByte(std::uint8_t value) {
  if (unsigned char* p = PrepareWrite(1)) p[0] = value;
}

void CResource::PutShort(std::int16_t value) {
  if (unsigned char* p = PrepareWrite(2)) WriteBig16(p, std::uint16_t(value));
}

void CResource::PutLong(std::int32_t value) {
  if (unsigned char* p = PrepareWrite(4)) WriteBig32(p, std::uint32_t(value));
}

std::int16_t CResource::PutPString(ConstStr255Param text) {
  std::int32_t n = text[0] + 1;
  if (unsigned char* p = PrepareWrite(n)) std::memcpy(p, text, std::size_t(n));
  return std::int16_t(n);
}

void CResource::PutBytes(const void* bytes, std::int32_t n) {
  if (n <= 0) return;
  if (unsigned char* p = PrepareWrite(n)) std::memcpy(p, bytes, std::size_t(n));
}

void CResource::AppendToBlob(Handle blob) {
  std::uint64_t n = (data && *data) ? GetHandleSize(data) : 0;
  // The reader refuses longer records, so writing one would lose the whole map.
  if (n > kBlobMaxRecordBytes) {
    if (owner) owner->lastError = kBlobBadRecord;
    return;
  }
  unsigned char* p = GrowHandle(blob, 12 + n);
  if (!p) {
    if (owner) owner->lastError = MemError() ? MemError() : memFullErr;
    return;
  }
  // The 12-byte header is the data length, the type, the id and two zero bytes, with numbers high
  // byte first. The length does not count the header.
  WriteBig32(p, std::uint32_t(n));
  WriteBig32(p + 4, type);
  WriteBig16(p + 8, std::uint16_t(id));
  WriteBig16(p + 10, 0);
  if (n) std::memcpy(p + 12, *data, n);
}

Handle GetResourceHandle(HRSRC resource) {
  if (!resource) return nullptr;
  // PtrToHand takes a signed 32-bit count, so a larger size must be turned away before the cast.
  if (resource->size > std::size_t(std::numeric_limits<std::int32_t>::max())) return nullptr;
  Handle copy = nullptr;
  if (PtrToHand(resource->data, &copy, std::int32_t(resource->size)) != noErr) return nullptr;
  FreeResource(resource);
  return copy;
}

bool StringListWriteTo(const CStringList* list, Handle* out) {
  *out = nullptr;
  std::int32_t count = list->Count();
  if (count > std::numeric_limits<std::int16_t>::max()) return false;
  char digits[8];
  int digitCount = std::snprintf(digits, sizeof digits, "%hd", std::int16_t(count));
  std::uint64_t size = std::uint64_t(digitCount) + 1;
  // The first pass measures and the second writes, and both must count an item alike: one length
  // byte plus its text, or the length byte alone when it has no text. Items "ab", "", "c" and one
  // without text need 2 + 3 + 1 + 2 + 1 = 9 bytes.
  for (std::int32_t i = 1; i <= count; ++i) {
    CBCString* item = list->StringAt(i);
    ConstStr255Param text = item ? item->Text() : nullptr;
    size += 1 + (text ? text[0] : 0);
  }
  Handle h = NewHandle(size);
  if (!h || !*h) {
    DisposeHandle(h);
    return false;
  }
  unsigned char* p = BytesOf(h);
  std::memcpy(p, digits, std::size_t(digitCount) + 1);  // the digits and the zero byte
  p += digitCount + 1;
  for (std::int32_t i = 1; i <= count; ++i) {
    CBCString* item = list->StringAt(i);
    ConstStr255Param text = item ? item->Text() : nullptr;
    std::size_t n = text ? std::size_t(text[0]) + 1 : 1;
    if (text) std::memcpy(p, text, n);
    else p[0] = 0;
    p += n;
  }
  *out = h;
  return true;
}

bool StringListReadFrom(Handle text, CStringList* list) {
  if (!text || !*text) return true;
  const unsigned char* p = BytesOf(text);
  std::uint64_t size = GetHandleSize(text);
  // The count: decimal digits (at most 5, within 16 bits) ended by a zero byte.
  std::uint64_t at = 0;
  std::int32_t count = 0;
  // Five digits reach at most 99999, which cannot overflow count. A sixth digit stays unread and
  // then fails the test for the zero byte.
  while (at < size && p[at] >= '0' && p[at] <= '9' && at < 5) {
    count = count * 10 + (p[at] - '0');
    ++at;
  }
  if (at == 0 || at >= size || p[at] != 0 || count > std::numeric_limits<std::int16_t>::max()) return false;
  ++at;
  // Check every string lies inside the text before adding any.
  std::uint64_t start = at;
  std::int32_t usable = 0;
  for (; usable < count; ++usable) {
    if (at >= size) return false;
    std::uint64_t length = p[at];
    if (length == 0) break;  // reading stops at the first empty string
    if (at + 1 + length > size) return false;
    at += 1 + length;
  }
  // Second pass over the strings already checked; usable, not count, bounds it, so the empty
  // string that stopped the check is not added.
  at = start;
  for (std::int32_t i = 0; i < usable; ++i) {
    list->AppendText(p + at);
    at += 1 + std::uint64_t(p[at]);
  }
  return true;
}
