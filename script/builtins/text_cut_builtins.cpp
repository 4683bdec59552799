// The text built-ins that cut by a count of characters or bytes: Left, Right,
// RemoveLeading, RemoveTrailing and Mid (data/intrinsics/text.tsv). Characters are UTF-8
// characters (a byte that is not 0x80-0xBF starts one); the byte flag counts bytes.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "foundation/encodings.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/builtin_table.h"
#include "script/builtins/text_builtins.h"
#include "script/script_value.h"

namespace {

// Reads the text, the rounded count and the byte flag from flagIndex (when the call has that
// many arguments); false after raising an error.
bool CutArguments(CParser* parser, IntrinsicArgs* args, std::int32_t flagIndex, std::string_view& text,
                  std::int32_t& count, bool& bytes) {
  if (!CheckArgumentCount(parser, args, 2)) return false;
  if (!TextArgumentView(parser, args, 0, text) || !WholeArgument(parser, args, 1, count)) return false;
  bytes = false;
  if (args->Count() > flagIndex) {
    double flag = 0;
    if (!NumberArgument(parser, args, flagIndex, flag)) return false;
    bytes = flag != 0;
  }
  return true;
}

// The offset after the first n characters (or bytes) of text, at most its size.
std::size_t OffsetAfter(std::string_view text, std::int32_t n, bool bytes) {
  const auto wanted = static_cast<std::size_t>(n);
  if (bytes || IsASCII(text.data(), std::min(wanted, text.size()))) return std::min(wanted, text.size());
  std::size_t characters = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (!IsUTF8Continuation(static_cast<unsigned char>(text[at])) && characters++ == wanted) return at;
  }
  return text.size();
}

// The offset at which the last n characters (or bytes) of text begin, 0 when it has fewer.
std::size_t OffsetOfLast(std::string_view text, std::int32_t n, bool bytes) {
  const auto wanted = static_cast<std::size_t>(n);
  if (wanted >= text.size()) return 0;
  const std::size_t byteStart = text.size() - wanted;
  if (bytes || IsASCII(text.data() + byteStart, wanted)) return byteStart;
  std::size_t characters = 0;
  for (std::size_t at = text.size(); at > 0; --at) {
    if (!IsUTF8Continuation(static_cast<unsigned char>(text[at - 1])) && ++characters == wanted) return at - 1;
  }
  return 0;
}

}  // namespace

bool IsUTF8Continuation(unsigned char byte) { return byte >= 0x80 && byte <= 0xBF; }

std::size_t UTF8CharacterCount(std::string_view text) {
  // Eight bytes at a time: a continuation byte has its high bit set and the next one clear.
  // The marked lanes (0 or 1 each once shifted down) summed into the top lane by one
  // multiplication: no bit count, which without a processor instruction is a library call.
  const auto continuations = [](std::uint64_t word) {
    return std::size_t((((word & ~(word << 1) & kLaneHighBits) >> 7) * kByteLanes) >> 56);
  };
  std::size_t continued = 0, at = 0;
  for (; at + 8 <= text.size(); at += 8) continued += continuations(BytesAsWord(text.data() + at, 8));
  // The tail's missing lanes are zero bytes, which continue nothing.
  continued += continuations(BytesAsWord(text.data() + at, text.size() - at));
  return text.size() - continued;
}

void IntrinsicLeft(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  std::string_view text;
  std::int32_t n = 0;
  bool bytes = false;
  if (!CutArguments(parser, args, 2, text, n, bytes)) return;
  result->SetText(n <= 0 ? std::string_view("") : text.substr(0, OffsetAfter(text, n, bytes)));
}

// The byte flag of Right and RemoveLeading is the fourth argument; a third is not read.
void IntrinsicRight(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  std::string_view text;
  std::int32_t n = 0;
  bool bytes = false;
  if (!CutArguments(parser, args, 3, text, n, bytes)) return;
  result->SetText(n <= 0 ? std::string_view("") : text.substr(OffsetOfLast(text, n, bytes)));
}

void IntrinsicRemoveLeading(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  std::string_view text;
  std::int32_t n = 0;
  bool bytes = false;
  if (!CutArguments(parser, args, 3, text, n, bytes)) return;
  result->SetText(n <= 0 ? text : text.substr(OffsetAfter(text, n, bytes)));
}

void IntrinsicRemoveTrailing(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  std::string_view text;
  std::int32_t n = 0;
  bool bytes = false;
  if (!CutArguments(parser, args, 2, text, n, bytes)) return;
  // The last n characters begin at 0 when the text has no more than n: nothing is kept.
  result->SetText(n <= 0 ? text : text.substr(0, OffsetOfLast(text, n, bytes)));
}

void IntrinsicMid(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 3)) return;
  std::string_view text;
  std::int32_t start = 0, count = 0;
  if (!TextArgumentView(parser, args, 0, text) || !WholeArgument(parser, args, 1, start) ||
      !WholeArgument(parser, args, 2, count))
    return;
  bool bytes = false;
  if (args->Count() > 3) {
    double flag = 0;
    if (!NumberArgument(parser, args, 3, flag)) return;
    bytes = flag != 0;
  }
  if (start < 1 || count < 0) {
    result->SetText("");
    return;
  }
  // Where every byte up to the end of the cut is ASCII, characters are bytes: one check.
  const auto skipped = static_cast<std::size_t>(start - 1);
  if (!bytes && IsASCII(text.data(), std::min(skipped + static_cast<std::size_t>(count), text.size()))) bytes = true;
  const std::string_view rest = text.substr(OffsetAfter(text, start - 1, bytes));
  result->SetText(rest.substr(0, OffsetAfter(rest, count, bytes)));
}
