/*
 * Finds a pattern in the text elements of preview pages by streaming each page's XML through
 * Expat. FindAll builds one finder and gives each page a fresh parser and PageSearch; the handlers
 * gather an element's text and test it at its end tag. Hits are stored in page and element order,
 * and Step and IsHit work on that list through mCurrent.
 */
#include "dialogs/preview_search.h"

#include <expat.h>

#include <cstdlib>
#include <cstring>

#include "output/spool_reader.h"

namespace {

// Changes ASCII letters alone, whatever the locale, so the bytes of multi-byte UTF-8 characters
// must match exactly.
unsigned char Lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }
unsigned char Upper(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c; }

// Collects the hits of one page.
struct PageSearch {
  const CaseInsensitiveFinder* finder = nullptr;
  std::vector<SearchHit>* hits = nullptr;
  std::int32_t page = 0;
  std::int32_t element = 0;
  std::int32_t top = 0;
  int inPage = 0;
  bool inText = false;
  std::string text;
};

bool IsTextElement(const char* name) { return std::strcmp(name, "text") == 0 || std::strcmp(name, "wrapped_text") == 0; }

extern "C" void SearchStart(void* user, const XML_Char* name, const XML_Char** attributes) {
  auto* search = static_cast<PageSearch*>(user);
  search->text.clear();
  if (std::strcmp(name, "page") == 0) ++search->inPage;
  if (!search->inPage || !IsTextElement(name)) return;
  search->inText = true;
  search->top = 0;
  // Expat passes names and values in alternation, ended by a null name.
  for (const XML_Char** a = attributes; *a; a += 2)
    if (std::strcmp(a[0], "t") == 0) search->top = SpoolCoordinate(std::strtod(a[1], nullptr));
}

extern "C" void SearchEnd(void* user, const XML_Char* name) {
  auto* search = static_cast<PageSearch*>(user);
  if (std::strcmp(name, "page") == 0 && search->inPage) --search->inPage;
  if (!search->inPage || !IsTextElement(name)) return;
  if (search->finder->Find(search->text) != std::string::npos)
    search->hits->push_back({search->page, search->element, search->top});
  // Counts elements without a hit too, so the number is the element's place in its page and not
  // its place among the hits.
  ++search->element;
  search->inText = false;
}

extern "C" void SearchText(void* user, const XML_Char* bytes, int length) {
  auto* search = static_cast<PageSearch*>(user);
  // Expat may deliver one run of text in several calls, so the pieces are joined before the
  // search.
  if (search->inText) search->text.append(bytes, std::size_t(length));
}

}  // namespace

CaseInsensitiveFinder::CaseInsensitiveFinder(std::string_view pattern) : mPattern(pattern) {
  mSkip.fill(mPattern.size());
  // The last character is left out, as its distance would be 0 and Find would stop advancing. For
  // "page" the skips are p 3, a 2, g 1, and 4 for other bytes, e included.
  for (std::size_t j = 0; j + 1 < mPattern.size(); ++j) {
    const auto c = static_cast<unsigned char>(mPattern[j]);
    mSkip[Lower(c)] = mSkip[Upper(c)] = mPattern.size() - j - 1;
  }
}

std::size_t CaseInsensitiveFinder::Find(std::string_view text) const {
  const std::size_t n = mPattern.size();
  if (n == 0 || text.size() < n) return std::string::npos;
  for (std::size_t at = 0; at + n <= text.size();) {
    std::size_t j = n;
    while (j > 0 && Lower(static_cast<unsigned char>(text[at + j - 1])) == Lower(static_cast<unsigned char>(mPattern[j - 1])))
      --j;
    if (j == 0) return at;
    // Moves by the text byte under the pattern's end, whichever byte failed to match. Seeking
    // "page" in "my Page", the first window ends on P, skips 3 and matches at 3.
    at += mSkip[static_cast<unsigned char>(text[at + n - 1])];
  }
  return std::string::npos;
}

void CSearchContext::FindAll(const std::string& pattern, std::int32_t pageCount,
                             const std::function<std::string(std::int32_t)>& pageText) {
  Clear();
  mPattern = pattern;
  if (pattern.empty()) return;
  const CaseInsensitiveFinder finder(pattern);
  for (std::int32_t page = 1; page <= pageCount; ++page) {
    const std::string text = pageText(page);
    if (text.empty()) continue;
    PageSearch search;
    search.finder = &finder;
    search.hits = &mHits;
    search.page = page;
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, &search);
    XML_SetElementHandler(parser, SearchStart, SearchEnd);
    XML_SetCharacterDataHandler(parser, SearchText);
    // A damaged page keeps the hits found before the damage.
    std::size_t offset = 0;
    constexpr std::size_t kPiece = 1 << 24;
    do {
      // XML_Parse takes an int length, so a long page goes in pieces; the last one carries the
      // final flag.
      const std::size_t n = std::min(kPiece, text.size() - offset);
      if (XML_Parse(parser, text.data() + offset, int(n), offset + n == text.size()) != XML_STATUS_OK) break;
      offset += n;
    } while (offset < text.size());
    XML_ParserFree(parser);
  }
}

void CSearchContext::Clear() {
  mPattern.clear();
  mHits.clear();
  mCurrent = 0;
}

void CSearchContext::Step(bool backwards) {
  if (mHits.empty()) return;
  // Wraps by comparison because the index is unsigned: with three hits, back from 0 gives 2 and on
  // from 2 gives 0.
  if (backwards) mCurrent = mCurrent == 0 ? mHits.size() - 1 : mCurrent - 1;
  else mCurrent = mCurrent + 1 >= mHits.size() ? 0 : mCurrent + 1;
}

int CSearchContext::IsHit(std::int32_t page, std::int32_t element) const {
  for (std::size_t i = 0; i < mHits.size(); ++i)
    if (mHits[i].page == page && mHits[i].element == element) return i == mCurrent ? 2 : 1;
  return 0;
}
