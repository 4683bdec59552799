// Typed access to a record's stored field bytes (little-endian in the buffer): the small
// reads and writes that record classes make of short, long, code, double, money and text
// fields through CRecord::GetRawField and CRecord::SetField.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/byte_order.h"
#include "foundation/money.h"
#include "foundation/pstring.h"
#include "records/record.h"
#include "storage/field_codec.h"

// A byte field. Each read takes the bytes where they lie when the record reads them there,
// without the copy into a cleared buffer.
inline std::uint8_t RawField8(CRecord& record, std::int16_t field) {
  if (const unsigned char* at = record.StoredNumberBytes(field, 1)) return at[0];
  unsigned char bytes[256] = {0};
  record.GetRawField(field, bytes);
  return bytes[0];
}
inline void SetField8(CRecord& record, std::int16_t field, std::uint8_t value) { record.SetField(field, &value); }
// A 16-bit field (short, boolean, two-character code) / a 32-bit field (long, date, flags).
inline std::uint16_t RawField16(CRecord& record, std::int16_t field) {
  if (const unsigned char* at = record.StoredNumberBytes(field, 2)) return ReadLittle16(at);
  unsigned char bytes[256] = {0};
  record.GetRawField(field, bytes);
  return ReadLittle16(bytes);
}
inline std::uint32_t RawField32(CRecord& record, std::int16_t field) {
  if (const unsigned char* at = record.StoredNumberBytes(field, 4)) return ReadLittle32(at);
  unsigned char bytes[256] = {0};
  record.GetRawField(field, bytes);
  return ReadLittle32(bytes);
}
inline void SetField16(CRecord& record, std::int16_t field, std::uint16_t value) {
  unsigned char bytes[2];
  WriteLittle16(bytes, value);
  record.SetField(field, bytes);
}
inline void SetField32(CRecord& record, std::int16_t field, std::uint32_t value) {
  unsigned char bytes[4];
  WriteLittle32(bytes, value);
  record.SetField(field, bytes);
}
inline void SetDoubleField(CRecord& record, std::int16_t field, double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  unsigned char bytes[8];
  WriteLittle64(bytes, bits);
  record.SetField(field, bytes);
}
// A money field from an amount in units; an amount outside the money range leaves the
// field as it was (DoubleToMoney logs it).
inline void SetMoneyField(CRecord& record, std::int16_t field, double amount) {
  Money48 money{};
  if (!DoubleToMoney(amount, money)) return;
  unsigned char bytes[8] = {0};
  StoreMoneyValue(bytes, money);
  record.SetField(field, bytes);
}
// A text field from its text (cut to 255 bytes).
inline void SetTextField(CRecord& record, std::int16_t field, const std::string& text) {
  Str255 value = {0};
  CToPStr(text.c_str(), value);
  record.SetField(field, value);
}
