// The texts that show a detail line: its display text in lists and reports, and its whole
// description for editing.
#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/list.h"
#include "foundation/pstring.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"
#include "records/string_space.h"
#include "records/transaction.h"

namespace {

constexpr const char* kEllipsis = "\xE2\x80\xA6";    // U+2026
constexpr const char* kNameSeparator = " \xE2\x80\x94 ";  // U+2014 between blanks
// An older document keeps at most this much of a line's description in its string space.
constexpr std::int32_t kLegacyOverflowMax = 94;
constexpr std::uint16_t kFullDescriptionBuffer = 1020;
constexpr std::size_t kTextMax = 255;

// The text cut to 255 bytes without a split UTF-8 sequence.
std::string Cut(const std::string& text) {
  Str255 cut = {0};
  StringToPStr(text, cut);
  return PStrToString(cut);
}

// The line's own description (255 bytes at most): the stored text, with an older
// document's overflow from the transaction's string space appended.
std::string LineText(CTransaction& transaction, CDetail& detail) {
  Str255 stored = {0};
  detail.ShortFieldText(DetailFields::Description, stored);
  std::string text = PStrToString(stored);
  if (transaction.stringSelection) {
    transaction.EnsureStringSpace();
    if (transaction.stringSpace) {
      unsigned char sort[2] = {0};
      detail.GetRawField(DetailFields::Sort, sort);
      char overflow[kLegacyOverflowMax + 1] = {0};
      std::int32_t length = 0;
      transaction.stringSpace->GetString(kDetailTable, DetailFields::Description,
                                         std::int16_t(sort[0] | (sort[1] << 8)), overflow, &length,
                                         kLegacyOverflowMax + 1);
      text.append(overflow, std::size_t(std::max<std::int32_t>(0, std::min(length, kLegacyOverflowMax))));
    }
  }
  return Cut(text);
}

}  // namespace

StringPtr GetDetailDescription(CTransaction& transaction, CDetail& detail, StringPtr out, bool withName,
                               bool allLines) {
  Str255 toFrom = {0};
  if (withName) transaction.GetToFrom(toFrom);
  Str255 stored = {0};
  detail.ShortFieldText(DetailFields::Description, stored);
  if (stored[0] == 0) {
    if (withName) {
      std::memcpy(out, toFrom, std::size_t(toFrom[0]) + 1);
    } else {
      StringToPStr(transaction.GetFieldString(TransactionFields::Description), out);
    }
    return out;
  }

  std::string name;
  if (withName) {
    name = PStrToString(toFrom);
    const std::size_t end = name.find_first_of("\r\n");
    if (end != std::string::npos) name = name.substr(0, end) + kEllipsis;
  }
  std::string line = LineText(transaction, detail);
  if (allLines) {
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] != '\r') continue;
      line[i] = ' ';
      if (i + 1 < line.size() && line[i + 1] == '\n') line[++i] = ' ';
    }
  } else if (const std::size_t end = line.find('\r'); end != std::string::npos) {
    // The ellipsis fits whole: the first line gives way to it.
    std::string first = line.substr(0, end);
    const std::size_t room = kTextMax - std::strlen(kEllipsis);
    if (first.size() > room) first.resize(UTF8CutLength(reinterpret_cast<const unsigned char*>(first.data()), room));
    line = first + kEllipsis;
  }
  StringToPStr(name.empty() ? line : name + kNameSeparator + line, out);
  return out;
}

void CDetail::LoadFullDescription(CTransaction& transaction, CList& lines, std::int16_t n) {
  if (!fullDescription) fullDescription = std::make_unique<std::string>();
  char buffer[kFullDescriptionBuffer] = {0};
  const std::uint16_t count = transaction.GetDetailFullDescription(lines, n, buffer, kFullDescriptionBuffer);
  fullDescription->assign(buffer, count);
}
