// Completing the word at the caret of an address field from the list of the names'
// addresses (entries each followed by a carriage return).
#include "output/name_email_addresses.h"

#include <gtest/gtest.h>

TEST(NameEmailAddressesTest, CompletionTakesOnlyTheWordAtTheCaret) {
  const std::string addresses = "meera@alpinehardware.example\rTom@baysidebuilders.example\rtomas@x.example\r";
  const std::string text = "meera@alpinehardware.example, to";
  const WordCompletion c = CompleteWord(text, text.size(), addresses);
  ASSERT_TRUE(c.found);
  EXPECT_EQ(c.start, text.size() - 2) << "the word after the comma and space";
  EXPECT_EQ(c.completion, "Tom@baysidebuilders.example") << "the first entry, in the list's case";
  EXPECT_EQ(CompleteWord("MEE", 3, addresses).completion, "meera@alpinehardware.example") << "the first entry too";
  EXPECT_FALSE(CompleteWord("zz", 2, addresses).found);
  EXPECT_FALSE(CompleteWord("a, ", 3, addresses).found) << "no word at the caret";
  EXPECT_FALSE(CompleteWord("example", 7, addresses).found) << "only the beginnings of entries";
}
