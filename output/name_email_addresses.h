// The e-mail addresses of the names, as the address fields of mail windows complete them:
// every name's two address fields, each entry followed by a carriage return, collected from
// the open document at first use and again for each document opened after. Completing the
// word at the caret finds the first entry that begins with it. Main thread.
#pragma once

#include <cstddef>
#include <string>

// Appends every name's Email and eMail2 (those not empty), each followed by a carriage
// return, to the process-wide list; nothing without an open document.
void CollectNameEmailAddresses();
// The list, collected from the open document when it has not been yet.
const std::string& NameEmailAddresses();

// The completion of the word at the caret (from the last space, comma or semicolon before
// it to the next one, at most 60 bytes): the first entry of addresses that begins with the
// word, ignoring case.
struct WordCompletion {
  bool found = false;
  std::size_t start = 0, end = 0;  // the word's range in the text
  std::string completion;          // the whole entry, in the list's case
};
WordCompletion CompleteWord(const std::string& text, std::size_t caret, const std::string& addresses);
