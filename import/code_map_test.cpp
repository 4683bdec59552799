// The code map against std::map under random inserts, finds and erases: codes that share
// prefixes, differ only in length, or are empty, over many growths, with the erases'
// back-shifts across the table's wrap.
#include "import/code_map.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(CodeMapTest, FindsWhatAModelHoldsThroughInsertsErasesAndGrowth) {
  for (const unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    // Few enough codes that erases meet codes they displaced; short ones collide in their
    // home slots in a small table.
    const auto code = [&random] {
      const std::size_t n = random() % 5;
      std::string text;
      for (std::size_t i = 0; i < n; ++i) text += char('0' + random() % 4);
      return text;
    };
    CCodeMap<int> map;
    std::map<std::string, int> model;
    for (int step = 0; step < 5000; ++step) {
      const std::string text = code();
      const bool held = model.count(text) != 0;
      switch (random() % 3) {
        case 0:
          if (!held) {
            EXPECT_EQ(map.Insert(text, step), step);
            model[text] = step;
          }
          break;
        case 1:
          EXPECT_EQ(map.Erase(text), held) << text;
          model.erase(text);
          break;
        default:
          break;
      }
      ASSERT_EQ(map.Size(), model.size());
      for (const auto& [key, value] : model) {
        const int* found = map.Find(key);
        ASSERT_NE(found, nullptr) << key << " at step " << step;
        EXPECT_EQ(*found, value);
      }
      if (!model.count(text)) EXPECT_EQ(map.Find(text), nullptr) << text;
    }
    map.Clear();
    EXPECT_EQ(map.Find(""), nullptr);
    EXPECT_FALSE(map.Erase(""));
  }
}

// Codes of every length up to past the short ones' 16 bytes, each found, and none of its near
// misses: the same length with one byte changed at any place, one byte more or fewer.
TEST(CodeMapTest, ACodeOfAnyLengthIsFoundAndNoneThatDiffersByOneByte) {
  CCodeMap<std::size_t> map;
  std::vector<std::string> codes;
  for (std::size_t n = 0; n <= 24; ++n) {
    std::string code;
    for (std::size_t i = 0; i < n; ++i) code += char('A' + (i * 7 + n) % 26);
    codes.push_back(code);
    map.Insert(code, n);
  }
  for (std::size_t n = 0; n < codes.size(); ++n) {
    const std::string& code = codes[n];
    ASSERT_NE(map.Find(code), nullptr) << n;
    EXPECT_EQ(*map.Find(code), n);
    for (std::size_t at = 0; at < code.size(); ++at) {
      std::string miss = code;
      miss[at] = char(miss[at] ^ 0x20);
      EXPECT_EQ(map.Find(miss), nullptr) << code << " at " << at;
    }
    EXPECT_EQ(map.Find(code + std::string(1, '\0')), nullptr) << n;
    // Each length's code starts with its own letter: one byte fewer is no code held.
    if (n >= 2) EXPECT_EQ(map.Find(std::string_view(code).substr(0, n - 1)), nullptr) << n;
  }
}

TEST(CodeMapTest, AViewIsItsOwnBytesAndAMoveOnlyValueSurvivesGrowth) {
  CCodeMap<std::unique_ptr<std::string>> map;
  const std::string_view bytes = "4000-SALES";
  for (int i = 0; i < 100; ++i) map.Insert("C" + std::to_string(i), std::make_unique<std::string>(std::to_string(i)));
  map.Insert(bytes.substr(0, 4), std::make_unique<std::string>("account"));
  EXPECT_EQ(**map.Find("4000"), "account");
  EXPECT_EQ(map.Find(bytes), nullptr);
  EXPECT_EQ(map.Find(bytes.substr(0, 3)), nullptr);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(**map.Find("C" + std::to_string(i)), std::to_string(i));
}

}  // namespace
