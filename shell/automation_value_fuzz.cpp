// Fuzz target of the automation values: any VARIANT a caller can send (types, by-reference
// chains, texts of any UTF-16, numbers of any bits) converts into a Value and reads as a
// number, a text and a date without failing, and every Value leaves as a VARIANT. The
// bytes are read as a little program that builds the VARIANT.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "shell/automation_value.h"

namespace {

struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  std::uint8_t Byte() { return at < size ? data[at++] : 0; }
  std::uint64_t Bits(int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= std::uint64_t(Byte()) << (8 * i);
    return value;
  }
};

Variant Build(Reader& in, int depth) {
  Variant v;
  v.type = std::uint16_t(in.Bits(2));
  v.integer = std::int64_t(in.Bits(8));
  const std::uint64_t bits = in.Bits(8);
  std::memcpy(&v.real, &bits, sizeof v.real);
  const std::size_t length = in.Byte() % 64;
  for (std::size_t i = 0; i < length; ++i) v.text.push_back(char16_t(in.Bits(2)));
  if ((v.type & VT_BYREF) && depth < 40 && in.Byte() % 4 != 0)
    v.pointee = std::make_shared<Variant>(Build(in, depth + 1));
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in{data, size};
  const Variant variant = Build(in, 0);
  const Value value = Value::FromVARIANT(variant);
  (void)value.GetLong();
  (void)value.GetString();
  (void)value.GetDate();
  (void)value.ToVARIANT();
  // Texts of the caller read as numbers and dates.
  const Value text = Value::Text(std::string(reinterpret_cast<const char*>(data), size));
  (void)text.GetLong();
  (void)text.GetDate();
  (void)OLEDateToSeconds1904(variant.real);
  return 0;
}
