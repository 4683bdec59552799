/*
 * Checks an element's attribute list, its lookups and the cutting of long values.
 */
#include "web/element.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/object.h"

namespace {

TEST(ElementTest, KeepsAttributesInOrderAndReadsThemIgnoringCase) {
  const char* const attributes[] = {"Version", "2.1", "url", "https://x/", "version", "9", nullptr};
  Owned<Element> element(new Element("update", attributes));
  EXPECT_EQ(element->name, "update");
  ASSERT_EQ(element->attributes.Count(), 3u);
  // Both spellings are kept, but the earlier one answers.
  EXPECT_EQ(element->attributes.Lookup("VERSION"), "2.1");
  EXPECT_EQ(element->PreInstall(true), 0);
  EXPECT_EQ(element->Install(false), 0);
  Str255 value;
  GetAttributePStr(*element, "missing", value);
  EXPECT_EQ(value[0], 0);
}

TEST(ElementTest, AttributeTextsAreCutOnACharacterBoundary) {
  std::string longValue(254, 'a');
  longValue += "\xC3\xA9";  // é would end at byte 256
  const char* const attributes[] = {"v", longValue.c_str(), nullptr};
  Owned<Element> element(new Element("e", attributes));
  Str255 value;
  GetAttributePStr(*element, "V", value);
  // 254 + 2 bytes exceed 255, and cutting at 255 would halve the é, so all of it goes.
  EXPECT_EQ(value[0], 254);
  // Null for both arguments is allowed and gives an empty name and no attributes.
  Owned<Element> bare(new Element(nullptr, nullptr));
  EXPECT_EQ(bare->attributes.Count(), 0u);
}

}  // namespace
