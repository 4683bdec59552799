/*
 * Compares the names and prefixes with literal texts, and tries numbers just outside each range,
 * which must give "".
 */
#include "records/record_vocabularies.h"

#include <gtest/gtest.h>

TEST(RecordVocabulariesTest, OptionNamesListTheSetBitsButSkipBadRecords) {
  const struct {
    std::uint16_t options;
    const char* text;
  } cases[] = {
      {0, ""},
      {0x01, "check duplicates"},
      {0x03, "check duplicates, create names"},
      {0x10 | 0x40 | 0x80, "update existing, prices inclusive, import as resources"},
      {0x0C | 0x20, "CR/DI negative, CP/CI negative, create jobs"},
      {0x100, ""},
      {0x1FF, "check duplicates, create names, CR/DI negative, CP/CI negative, update existing, create jobs, "
              "prices inclusive, import as resources"},
  };
  // The bits are listed in ascending order whatever their number: 0x10 | 0x40 | 0x80 names bits 4,
  // 6 and 7. 0x100 sets bit 8 alone and so gives "", and 0x1FF ends with the name of bit 7.
  for (const auto& c : cases) EXPECT_EQ(ImportOptionNamesText(c.options), c.text) << c.options;
  EXPECT_EQ(ImportOptionName(8), "skip bad records");
  EXPECT_EQ(ImportOptionName(9), "");
}

TEST(RecordVocabulariesTest, PaymentMethodNamesAndCaptionPrefixes) {
  EXPECT_EQ(BuiltInPaymentMethodName(1), "Cash");
  EXPECT_EQ(BuiltInPaymentMethodName(3), "Electronic");
  EXPECT_EQ(BuiltInPaymentMethodName(4), "Credit Card");
  EXPECT_EQ(BuiltInPaymentMethodName(9), "Method 9");
  EXPECT_EQ(BuiltInPaymentMethodName(0), "");
  EXPECT_EQ(BuiltInPaymentMethodName(10), "");
  // The noun is appended without a space because the prefix brings its own.
  EXPECT_EQ(MenuCaptionPrefix(MenuCaptionKind::kNew) + "Name", "&New Name");
  EXPECT_EQ(MenuCaptionPrefix(MenuCaptionKind::kDelete) + "Names", "Dele&te Names");
  EXPECT_EQ(MenuCaptionPrefix(MenuCaptionKind::kDuplicate), "&Duplicate ");
  EXPECT_EQ(ModifyCaptionPrefix(true), "&Modify ");
  EXPECT_EQ(ModifyCaptionPrefix(false), "&View ");
}
