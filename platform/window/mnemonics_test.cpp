#include "platform/window/mnemonics.h"

#include <gtest/gtest.h>

// The marked letter as shown, its key and where it lies: "&&" is an "&" shown, a letter may be
// a UTF-8 sequence, and a text without a mark (or one ending in "&") marks nothing.
TEST(Mnemonics, TheMarkedLetterItsKeyAndItsPlaceInTheTextShown) {
  const struct {
    const char* text;
    const char* shown;
    int key;
    std::size_t offset, length;
  } cases[] = {
      {"&Save", "Save", 'S', 0, 1},
      {"Save &As...", "Save As...", 'A', 5, 1},
      {"R&&D &Costs", "R&D Costs", 'C', 4, 1},
      {"Gr\xC3\xBC&\xC3\x9F" "e", "Gr\xC3\xBC\xC3\x9F" "e", 0xC3, 4, 2},
      {"Plain", "Plain", 0, 0, 0},
      {"Trailing&", "Trailing&", 0, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StripMnemonic(c.text), c.shown) << c.text;
    const MnemonicSpan letter = MarkedLetter(c.text);
    EXPECT_EQ(letter.length, c.length) << c.text;
    if (c.length) {
      EXPECT_EQ(letter.offset, c.offset) << c.text;
    }
    if (c.key < 0x80) {
      EXPECT_EQ(MnemonicKey(c.text), c.key) << c.text;
    }
  }
}
