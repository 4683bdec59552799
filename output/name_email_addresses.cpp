/*
 * Joins the addresses of the name records into one text and looks up typed words in it.
 * NameEmailAddresses keeps that text until another document's file system is current; CompleteWord
 * gets its list as an argument and touches no shared state.
 */
#include "output/name_email_addresses.h"

#include <strings.h>

#include <algorithm>

#include "foundation/process_state.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/global_value_source.h"
#include "storage/file_system.h"

namespace {

constexpr std::size_t kWordBytes = 60;

std::string sAddresses;
bool sCollected = false;
const void* sCollectedFor = nullptr;  // the document's file system the list was made from
const ProcessStateReset kReset([] {
  sAddresses.clear();
  sCollected = false;
  sCollectedFor = nullptr;
});

bool IsWordBreak(char c) { return c == ' ' || c == ',' || c == ';'; }

}  // namespace

void CollectNameEmailAddresses() {
  if (!GlobalValueSource().IsDocumentOpen()) return;
  OwnedRecord name = NewRecordOnSelection(kNameTable);
  name->Selection()->SelectAll();
  for (std::int32_t i = 0; i < name->Selection()->Count(); ++i) {
    if (!name->LoadAt(i)) continue;
    for (const std::int16_t field : {NameFields::eMail, NameFields::eMail2}) {
      const std::string address = name->GetFieldString(field);
      if (!address.empty()) sAddresses += address + "\r";
    }
  }
}

const std::string& NameEmailAddresses() {
  // Another document's names replace the list.
  if (sCollected && sCollectedFor == gFileSys) return sAddresses;
  // Collecting only appends, so the old entries have to go first.
  sAddresses.clear();
  // Stays false without an open document, so the next call tries again.
  sCollected = GlobalValueSource().IsDocumentOpen();
  sCollectedFor = gFileSys;
  CollectNameEmailAddresses();
  return sAddresses;
}

WordCompletion CompleteWord(const std::string& text, std::size_t caret, const std::string& addresses) {
  WordCompletion result;
  caret = std::min(caret, text.size());
  std::size_t start = caret;
  while (start > 0 && !IsWordBreak(text[start - 1])) --start;
  // Only the text before the caret is matched, but the range runs to the word's end: in "tomx"
  // with the caret at 2, "to" is looked up and the range 0 to 4 is reported.
  std::size_t end = caret;
  while (end < text.size() && !IsWordBreak(text[end])) ++end;
  std::string word = text.substr(start, caret - start);
  if (word.size() > kWordBytes) word.resize(kWordBytes);
  if (word.empty()) return result;
  for (std::size_t at = 0; at < addresses.size();) {
    // A last entry without a carriage return ends where the list ends.
    const std::size_t entryEnd = std::min(addresses.find('\r', at), addresses.size());
    if (entryEnd - at >= word.size() && strncasecmp(addresses.c_str() + at, word.c_str(), word.size()) == 0) {
      result.found = true;
      result.start = start;
      result.end = end;
      result.completion = addresses.substr(at, entryEnd - at);
      break;
    }
    at = entryEnd + 1;
  }
  return result;
}
