/*
 * Feeds texts straight to ReadJson and checks both outcomes: the error name with its byte offset,
 * and the tree with its order, duplicate keys and decoded strings. The nesting limit is tried from
 * both sides, 32 open containers passing and 33 failing.
 */
#include "script/builtins/json_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ErrorCase {
  std::string text;
  const char* description;
  std::size_t offset;
};

TEST(JsonReaderTest, NamesEachErrorAndWhereReadingStopped) {
  // The 33rd [ stands at offset 32 and is refused while 32 containers are open; the closing
  // brackets are never reached.
  const std::string deep = std::string(33, '[') + std::string(33, ']');
  // A text that ends early reports its length as the offset: "[1, 2" has five bytes and gives 5. A
  // word cut off by the end, as in "[nul", is still a bad identifier. A stray closing bracket is
  // an underflow with nothing open and a mismatch inside a container.
  const ErrorCase cases[] = {
      {"", "breaking bad", 0},
      {"[1, 2", "breaking bad", 5},
      {"\"abc", "breaking bad", 4},
      {"[1.]", "bad number", 3},
      {"[1e400]", "bad number", 5},
      {"[\"a\x01\"]", "bad string", 3},
      {"[\"\xff\"]", "bad string", 2},
      {"[tru]", "bad identifier", 4},
      {"[nul", "bad identifier", 4},
      {deep, "stack overflow", 32},
      {"]", "stack underflow", 0},
      {"[1}", "mismatch bracket", 2},
      {"{\"a\":1]", "mismatch bracket", 6},
      {"[@]", "unexpected character", 1},
      {"[1 2]", "unexpected character", 3},
      {"{a:1}", "unquoted key", 1},
      {"{1:2}", "unquoted key", 1},
  };
  for (const ErrorCase& c : cases) {
    JsonNode root;
    JsonReadError error;
    EXPECT_FALSE(ReadJson(c.text, root, error)) << c.text;
    EXPECT_STREQ(error.description, c.description) << c.text;
    EXPECT_EQ(error.offset, c.offset) << c.text;
  }
}

TEST(JsonReaderTest, KeepsDocumentOrderDuplicateKeysAndDecodedText) {
  JsonNode root;
  JsonReadError error;
  ASSERT_TRUE(ReadJson(R"({"b": 1, "a": [true, false, null, -2.5e1, "x\u00e9\n"], "b": 18446744073709551615})", root,
                       error));
  ASSERT_EQ(root.kind, JsonNode::kObject);
  ASSERT_EQ(root.children.size(), 3u);
  EXPECT_EQ(root.children[0].key, "b");
  EXPECT_EQ(root.children[0].value.number, 1);
  EXPECT_EQ(root.children[2].key, "b");
  // 2^64 - 1 has no exact double; the parsed value and the literal round to the same one, 2^64.
  EXPECT_EQ(root.children[2].value.number, 18446744073709551615.0);
  const JsonNode& array = root.children[1].value;
  ASSERT_EQ(array.children.size(), 5u);
  EXPECT_EQ(array.children[0].value.kind, JsonNode::kTrue);
  EXPECT_EQ(array.children[1].value.kind, JsonNode::kFalse);
  EXPECT_EQ(array.children[2].value.kind, JsonNode::kNull);
  EXPECT_EQ(array.children[3].value.number, -25);
  EXPECT_EQ(array.children[4].value.text, "x\xc3\xa9\n");
}

TEST(JsonReaderTest, StopsAfterTheFirstValueAndAllowsThirtyTwoLevels) {
  JsonNode root;
  JsonReadError error;
  ASSERT_TRUE(ReadJson("[1] word", root, error));
  EXPECT_EQ(root.children.size(), 1u);
  ASSERT_TRUE(ReadJson(" \"top\" ", root, error));
  EXPECT_EQ(root.text, "top");
  const std::string deepest = std::string(32, '[') + std::string(32, ']');
  ASSERT_TRUE(ReadJson(deepest, root, error));
  // Far deeper nesting stops at the limit without recursion.
  EXPECT_FALSE(ReadJson(std::string(1000000, '['), root, error));
  EXPECT_STREQ(error.description, "stack overflow");
}

}  // namespace
