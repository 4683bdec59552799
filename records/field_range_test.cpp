// The range of each whole-number kind at its edges, signed and unsigned; every other kind
// takes any text.
#include "records/field_range.h"

#include <gtest/gtest.h>

#include "foundation/pstring.h"
#include "storage/test_schema.h"

namespace {

FieldDescriptor Kind(std::int16_t type, std::int16_t length, std::uint16_t flags = 0) {
  return test_schema::MakeField("Kind", type, length, flags);
}

TEST(FieldRange, EachWholeNumberKindHoldsItsRangeToTheEdges) {
  const FieldDescriptor signed8 = Kind(kByteField, 1), unsigned8 = Kind(kByteField, 1, kFieldUnsigned),
                        signed16 = Kind(kShortField, 2), unsigned16 = Kind(kShortField, 2, kFieldUnsigned),
                        signed32 = Kind(kLongField, 4), unsigned32 = Kind(kLongField, 4, kFieldUnsigned),
                        money = Kind(kMoneyField, 6), text = Kind(kTextField, 8);
  struct Case {
    const FieldDescriptor& field;
    const char* text;
    bool holds;
  };
  const Case cases[] = {
      {signed8, "-128", true},          {signed8, "127", true},           {signed8, "128", false},
      {signed8, "-129", false},         {unsigned8, "255", true},         {unsigned8, "0", true},
      {unsigned8, "256", false},        {unsigned8, "-1", false},         {signed16, "-32768", true},
      {signed16, "32767", true},        {signed16, "32768", false},       {signed16, "-32769", false},
      {unsigned16, "65535", true},      {unsigned16, "65536", false},     {unsigned16, "-1", false},
      {signed32, "-2147483648", true},  {signed32, "2147483647", true},   {signed32, "2147483648", false},
      {signed32, "-2147483649", false}, {unsigned32, "4294967295", true}, {unsigned32, "4294967296", false},
      {unsigned32, "-1", false},        {signed32, "99999999999999999999", false},
      {money, "99999999999999999999", true}, {text, "32768", true},
  };
  for (const Case& c : cases) {
    Str255 text;
    StringToPStr(c.text, text);
    EXPECT_EQ(FieldRangeHolds(c.field, text), c.holds) << c.text << " in type " << c.field.type << " flags "
                                                       << c.field.flags;
  }
}

}  // namespace
