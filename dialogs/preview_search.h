// Find in preview: the hits of a search over the text of a preview's pages. Every page is
// read on its own (through the window's page cache), the character data of each "text" and
// "wrapped_text" element is searched without regard to the case of ASCII letters
// (Boyer-Moore-Horspool), and the first match in an element makes one hit. Text split
// over two elements is not found. The page drawing asks IsHit for every text element it
// draws and paints hits, the current one in its own colour. Main thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct SearchHit {
  std::int32_t page = 0;     // 1-based
  std::int32_t element = 0;  // the text element's number in its page (0 first)
  std::int32_t top = 0;      // the element's "t" attribute, in points
};

class CSearchContext {
 public:
  // Searches pages 1..pageCount (pageText gives one page as a spool document) for pattern;
  // an empty pattern finds nothing. The current hit becomes the first.
  void FindAll(const std::string& pattern, std::int32_t pageCount,
               const std::function<std::string(std::int32_t)>& pageText);
  void Clear();
  // Moves to the next hit (the previous one when backwards), wrapping at either end.
  void Step(bool backwards);

  const std::vector<SearchHit>& Hits() const { return mHits; }
  std::size_t Current() const { return mCurrent; }
  const std::string& Pattern() const { return mPattern; }
  // 0 when the element of the page holds no hit, 1 for a hit, 2 for the current hit.
  int IsHit(std::int32_t page, std::int32_t element) const;

 private:
  std::string mPattern;
  std::vector<SearchHit> mHits;
  std::size_t mCurrent = 0;
};

// The case-insensitive Boyer-Moore-Horspool search: the index of the first match of
// pattern in text, or npos.
class CaseInsensitiveFinder {
 public:
  explicit CaseInsensitiveFinder(std::string_view pattern);
  std::size_t Find(std::string_view text) const;

 private:
  std::string mPattern;
  std::array<std::size_t, 256> mSkip{};
};
