#include "foundation/associative_list.h"

#include <gtest/gtest.h>

namespace {

TEST(AssociativeList, LookupIgnoresCaseAndFirstPairWins) {
  AssociativeList list;
  list.Add("Op", "1");
  list.Add("op", "2");
  list.Add(std::string("empty"), std::string());
  EXPECT_EQ(list.Lookup("OP"), "1");
  EXPECT_EQ(list.Count(), 3u);
  EXPECT_TRUE(list.Contains("EMPTY"));
  EXPECT_EQ(list.Lookup("empty"), "");
  EXPECT_FALSE(list.Contains("missing"));
  EXPECT_EQ(list.Lookup("missing"), "");
  EXPECT_FALSE(list.Contains("o"));  // whole names only
  EXPECT_EQ(list.NameAt(1), "op");
  EXPECT_EQ(list.ValueAt(1), "2");

  list.Clear();
  list.Add("a", nullptr);
  EXPECT_EQ(list.Count(), 1u);
  EXPECT_EQ(list.Describe(), "a:  ");
}

TEST(AssociativeList, DescribeMasksSecretsInAnyLetterCase) {
  AssociativeList list;
  list.Add("user", "ann");
  list.Add("pass", "s3cret");
  EXPECT_EQ(list.Describe(), "user: ann pass: *** ");

  const char* secrets[] = {"Pass",      "PASSWORD", "docpass", "DocPass",   "newpass",     "OldPass", "token",
                           "AuthToken", "key",      "ApiKey",  "secret",    "client_secret", "pwd",   "passwd",
                           "CardNumber", "cvv",     "pin"};
  for (const char* name : secrets) {
    AssociativeList one;
    one.Add(name, "hidden-value");
    EXPECT_EQ(one.Describe(), std::string(name) + ": *** ") << name;
  }
  const char* plain[] = {"user", "op", "table", "keyboard", "document", "company", "spinner"};
  for (const char* name : plain) {
    AssociativeList one;
    one.Add(name, "shown");
    EXPECT_EQ(one.Describe(), std::string(name) + ": shown ") << name;
  }
}

TEST(SecretMasks, LogInTextsAndURLPasswordsAreMasked) {
  EXPECT_EQ(MaskedLoginText("anna:secret"), "anna:***");
  EXPECT_EQ(MaskedLoginText("anna"), "anna");
  const struct {
    const char* url;
    const char* shown;
  } urls[] = {
      {"brantovale://fred:hunter2@host/Books", "brantovale://fred:***@host/Books"},
      {"brantovale://fred@host/Books", "brantovale://fred@host/Books"},
      {"brantovale://host:1234/a@b", "brantovale://host:1234/a@b"},  // '@' past the host
      {"fred:hunter2@host", "fred:hunter2@host"},                    // not a URL
  };
  for (const auto& c : urls) EXPECT_EQ(MaskURLPassword(c.url), c.shown) << c.url;
}

}  // namespace
