/*
 * Builds a table of window shifts from the pattern, then slides a window over the data and
 * compares it from its last byte backwards; FindText reads only the prepared context, so
 * InitTextSearch has to run first.
 */
#include "foundation/text_search.h"

#include "foundation/str_case.h"

void InitTextSearch(TextSearchContext* context, const void* pattern, std::int32_t length, bool ignoreCase) {
  if (length < 0) length = 0;
  context->pattern = static_cast<const unsigned char*>(pattern);
  context->patternLength = length;
  context->ignoreCase = ignoreCase;
  for (std::int32_t& shift : context->skip) shift = length;
  // The last pattern byte gets no entry, since its shift of 0 would stop the window. In "abcab"
  // 'a' gets 4 and then 1: the later, smaller shift wins, so no match is jumped over.
  for (std::int32_t i = 0; i < length - 1; ++i) {
    unsigned char c = context->pattern[i];
    std::int32_t shift = length - 1 - i;
    if (ignoreCase) {
      context->skip[AsciiUpper(c)] = shift;
      context->skip[AsciiLower(c)] = shift;
    } else {
      context->skip[c] = shift;
    }
  }
}

std::int32_t FindText(const TextSearchContext* context, const void* data, std::int32_t length) {
  const std::int32_t n = context->patternLength;
  if (n == 0) return 0;
  if (length < n) return -1;
  auto bytes = static_cast<const unsigned char*>(data);
  for (std::int32_t end = n - 1; end < length; end += context->skip[bytes[end]]) {
    std::int32_t i = n - 1;
    std::int32_t j = end;
    while (i >= 0) {
      unsigned char x = context->pattern[i];
      unsigned char y = bytes[j];
      if (context->ignoreCase ? AsciiUpper(x) != AsciiUpper(y) : x != y) break;
      --i;
      --j;
    }
    if (i < 0) return end - (n - 1);
  }
  return -1;
}
