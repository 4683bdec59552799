/*
 * Exercises the registry through its public functions: both kinds of key, letter case, a
 * registration made before main, and replacement beneath a handle already held. The registry is
 * shared by the whole process, so the tests use different type texts to keep their counts
 * independent.
 */
#include "platform/embedded_resources.h"

#include <gtest/gtest.h>

namespace {

const unsigned char kFirst[] = {1, 2, 3};
const unsigned char kSecond[] = {4, 5};
const unsigned char kList[] = {9};

// Registered before main, as generated tables may be.
const EmbeddedResourceRegistrar kStatic("TEST", "static one", kFirst, sizeof kFirst);

TEST(EmbeddedResources, FindsByNameOrIdIgnoringCase) {
  RegisterEmbeddedResource("STRx", 200, kList, sizeof kList);
  RegisterEmbeddedResource("Tmpl", "Invoice", kSecond, sizeof kSecond);

  HRSRC byId = FindEmbeddedResource("strx", 200);
  ASSERT_NE(byId, nullptr);
  EXPECT_EQ(byId->data, kList);
  EXPECT_EQ(byId->size, 1u);
  EXPECT_EQ(FindEmbeddedResource("STRx", 201), nullptr);
  EXPECT_EQ(FindEmbeddedResource("STRx", kNoResourceId), nullptr);

  HRSRC byName = FindEmbeddedResource("TMPL", "invoice");
  ASSERT_NE(byName, nullptr);
  EXPECT_EQ(byName->name, "Invoice");
  EXPECT_EQ(FindEmbeddedResource("Tmpl", "Invoices"), nullptr);
  EXPECT_EQ(FindEmbeddedResource("Other", "Invoice"), nullptr);

  HRSRC fromStatic = FindEmbeddedResource("TEST", "Static One");
  ASSERT_NE(fromStatic, nullptr);
  EXPECT_EQ(fromStatic->size, 3u);
}

TEST(EmbeddedResources, ReRegistrationReplacesAndHandlesStayValid) {
  RegisterEmbeddedResource("Kind", "a", kFirst, sizeof kFirst);
  HRSRC before = FindEmbeddedResource("Kind", "a");
  // Ids 0 to 99 add enough entries to make the list reallocate, which would expose a handle that
  // pointed into the list's own storage.
  for (int i = 0; i < 100; ++i) RegisterEmbeddedResource("Kind", i, kList, sizeof kList);
  RegisterEmbeddedResource("KIND", "A", kSecond, sizeof kSecond);
  HRSRC after = FindEmbeddedResource("Kind", "a");
  EXPECT_EQ(after, before);
  EXPECT_EQ(after->data, kSecond);
  EXPECT_EQ(after->size, 2u);

  std::vector<HRSRC> all = EmbeddedResourcesOfType("kind");
  // One named entry plus 100 numbered ones; had "KIND", "A" been added instead of replacing "a",
  // there would be 102.
  ASSERT_EQ(all.size(), 101u);
  EXPECT_EQ(all.front(), before);  // order of registration
  EXPECT_EQ(all.back()->id, 99);
}

}  // namespace
