#include "script/builtins/json_reader.h"

#include <cctype>
#include <cstdint>
#include <iterator>
#include <new>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;

// A byte iterator that remembers how far the parser has read, so that a stop asked for by
// the tree builder (nesting too deep) has an offset as the parser's own errors do.
class CountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  CountingIterator(const char* at, const char* start, std::size_t* furthest)
      : mAt(at), mStart(start), mFurthest(furthest) {}
  reference operator*() const { return *mAt; }
  CountingIterator& operator++() {
    ++mAt;
    if (std::size_t(mAt - mStart) > *mFurthest) *mFurthest = std::size_t(mAt - mStart);
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const CountingIterator& other) const { return mAt == other.mAt; }
  bool operator!=(const CountingIterator& other) const { return mAt != other.mAt; }

 private:
  const char* mAt;
  const char* mStart;
  std::size_t* mFurthest;
};

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Builds the tree from the parser's events; every value lands in the innermost open
// container under the key read last.
class TreeBuilder : public nlohmann::json_sax<Json> {
 public:
  TreeBuilder(JsonNode& root, std::string_view text) : mRoot(root), mText(text) {}

  bool null() override { return Add(JsonNode::kNull) != nullptr; }
  bool boolean(bool value) override { return Add(value ? JsonNode::kTrue : JsonNode::kFalse) != nullptr; }
  bool number_integer(number_integer_t value) override { return Number(static_cast<double>(value)); }
  bool number_unsigned(number_unsigned_t value) override { return Number(static_cast<double>(value)); }
  bool number_float(number_float_t value, const string_t&) override { return Number(value); }
  bool string(string_t& value) override {
    Add(JsonNode::kString)->text = std::move(value);
    return true;
  }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return Open(JsonNode::kObject); }
  bool start_array(std::size_t) override { return Open(JsonNode::kArray); }
  bool key(string_t& value) override {
    mKey = std::move(value);
    return true;
  }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
    mError.offset = position > 0 ? position - 1 : 0;
    mError.description = Describe(ex, mError.offset);
    return false;
  }

  bool TooDeep() const { return mTooDeep; }
  const JsonReadError& Error() const { return mError; }

 private:
  JsonNode* Add(JsonNode::Kind kind) {
    JsonNode* node = &mRoot;
    if (!mOpen.empty()) {
      JsonNode* parent = mOpen.back();
      parent->children.push_back({parent->kind == JsonNode::kObject ? std::move(mKey) : std::string(), JsonNode()});
      node = &parent->children.back().value;
      mKey.clear();
    }
    node->kind = kind;
    return node;
  }
  bool Number(double value) {
    Add(JsonNode::kNumber)->number = value;
    return true;
  }
  bool Open(JsonNode::Kind kind) {
    if (mOpen.size() >= std::size_t(kJsonMaxDepth)) {
      mTooDeep = true;
      return false;
    }
    // The new container stays put while it is open: its parent gains no sibling before
    // it closes.
    mOpen.push_back(Add(kind));
    return true;
  }
  bool Close() {
    mOpen.pop_back();
    return true;
  }

  // The error kind from the parser's message: its lexer names malformed numbers, strings
  // and literals; the parser names the token it did not expect and where.
  const char* Describe(const nlohmann::detail::exception& ex, std::size_t offset) const {
    const std::string message = ex.what();
    if (ex.id == 406 || Contains(message, "invalid number")) return "bad number";
    if (Contains(message, "missing closing quote") || Contains(message, "end of input")) return "breaking bad";
    if (Contains(message, "invalid string")) return "bad string";
    if (Contains(message, "parsing object key")) return "unquoted key";
    // A word the lexer refused ends where it stopped; any other byte stands there.
    if (Contains(message, "invalid literal"))
      return IsLetterAt(offset) || (offset > 0 && IsLetterAt(offset - 1)) ? "bad identifier" : "unexpected character";
    if (Contains(message, "unexpected ']'") || Contains(message, "unexpected '}'"))
      return mOpen.empty() ? "stack underflow" : "mismatch bracket";
    return "unexpected character";
  }

  bool IsLetterAt(std::size_t at) const {
    return at < mText.size() && std::isalpha(static_cast<unsigned char>(mText[at]));
  }

  JsonNode& mRoot;
  std::string_view mText;
  std::vector<JsonNode*> mOpen;  // open containers, innermost last
  std::string mKey;
  bool mTooDeep = false;
  JsonReadError mError;
};

}  // namespace

bool ReadJson(std::string_view text, JsonNode& root, JsonReadError& error) {
  root = JsonNode();
  std::size_t furthest = 0;
  TreeBuilder builder(root, text);
  const char* start = text.data();
  try {
    if (Json::sax_parse(CountingIterator(start, start, &furthest), CountingIterator(start + text.size(), start, &furthest),
                        &builder, nlohmann::json::input_format_t::json, false))
      return true;
  } catch (const std::bad_alloc&) {
    root = JsonNode();
    error = {"allocation failure", furthest};
    return false;
  }
  if (builder.TooDeep())
    error = {"stack overflow", furthest > 0 ? furthest - 1 : 0};
  else
    error = builder.Error();
  root = JsonNode();
  return false;
}
