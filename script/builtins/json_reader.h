// The JSON reader of the script built-ins: a text becomes a tree of values in document
// order, object members with duplicate keys all kept, or an error kind with the byte offset
// where reading stopped. nlohmann-json's event parser does the reading; this unit builds
// the tree, limits nesting to 32 and names the errors. Reading ends with the first complete
// top value: what follows it is not read. Any thread; no state.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct JsonMember;

// One value. Numbers are doubles; strings are UTF-8 with their escapes decoded.
struct JsonNode {
  enum Kind : unsigned char { kNumber, kString, kTrue, kFalse, kNull, kArray, kObject };
  Kind kind = kNull;
  double number = 0;
  std::string text;                  // kString
  std::vector<JsonMember> children;  // kArray (keys empty) and kObject, in document order

  bool IsContainer() const { return kind == kArray || kind == kObject; }
};

struct JsonMember {
  std::string key;
  JsonNode value;
};

// Containers nest at most this deep; a deeper text fails with "stack overflow".
constexpr int kJsonMaxDepth = 32;

// Why reading failed: description is one of "bad number", "bad string", "bad identifier",
// "stack overflow", "stack underflow", "mismatch bracket", "unexpected character",
// "unquoted key", "breaking bad" (the text ended first, an empty text too), "allocation
// failure", "unknown"; offset counts bytes from the start of the text.
struct JsonReadError {
  const char* description = "unknown";
  std::size_t offset = 0;
};

// Reads the first JSON value of text into root; false with error filled when it fails.
bool ReadJson(std::string_view text, JsonNode& root, JsonReadError& error);
