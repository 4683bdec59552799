#include "script/loop_field_reading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "storage/schema.h"

namespace {

// A field's value read from its stored entry (no text: no entry) as reading's kind says;
// nullopt where the record must be decoded instead.
std::optional<std::string> Stored(LoopFieldKind kind, std::int16_t length, const char* entry) {
  FieldDescriptor def;
  def.type = kind == LoopFieldKind::kMoney ? kMoneyField : kTextField;
  def.length = length;
  LoopFieldReading reading;
  reading.kind = kind;
  reading.def = &def;
  StoredLoopField value;
  const auto* bytes = reinterpret_cast<const unsigned char*>(entry);
  if (!StoredEntryAsChosen(reading, bytes, entry ? std::char_traits<char>::length(entry) : 0, value))
    return std::nullopt;
  // Known ASCII (its length its size) where the fast paths took the whole entry as ASCII.
  const bool ascii = std::all_of(bytes, bytes + (entry ? std::char_traits<char>::length(entry) : 0),
                                 [](unsigned char byte) { return byte < 0x80; });
  if (value.isText) EXPECT_EQ(value.ascii, gFastPaths.script && ascii) << (entry ? entry : "(none)");
  return value.isText ? "'" + std::string(value.text) + "'" : std::to_string(value.number);
}

TEST(StoredEntryAsChosen, MoneyAndShortTextsAsTheDecodedRecordHoldsThem) {
  struct Case {
    LoopFieldKind kind;
    std::int16_t length;
    const char* entry;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {LoopFieldKind::kMoney, 6, "12.34", "12.340000"},
      {LoopFieldKind::kMoney, 6, "-0.05", "-0.050000"},
      {LoopFieldKind::kMoney, 6, "999999999.99", "999999999.990000"},
      {LoopFieldKind::kMoney, 6, nullptr, "0.000000"},  // no entry: the zeroed field
      // Not in the packer's form: the record is decoded, whose parse reads these.
      {LoopFieldKind::kMoney, 6, "12.3", std::nullopt},
      {LoopFieldKind::kMoney, 6, "1e5.00", std::nullopt},
      {LoopFieldKind::kMoney, 6, "1234567890.00", std::nullopt},
      {LoopFieldKind::kStoredText, 8, "SI", "'SI'"},
      {LoopFieldKind::kStoredText, 8, nullptr, "''"},
      {LoopFieldKind::kStoredText, 8, "\xC3\xA9t\xC3\xA9", "'\xC3\xA9t\xC3\xA9'"},
      // A lead byte at the end is cut, as from the record object.
      {LoopFieldKind::kStoredText, 8, "a\xFF", "'a'"},
      // Filling the field, or not UTF-8: the record object reads it.
      {LoopFieldKind::kStoredText, 3, "abc", std::nullopt},
      {LoopFieldKind::kStoredText, 8, "\xFF" "a", std::nullopt},
      // Kinds read from the record object only.
      {LoopFieldKind::kLong, 4, "12", std::nullopt},
      {LoopFieldKind::kGeneral, 4, "12", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Stored(c.kind, c.length, c.entry), c.expected) << (c.entry ? c.entry : "(none)");
}

}  // namespace
