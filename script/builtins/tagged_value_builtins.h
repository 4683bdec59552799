// Tagged text (entries "_tag: value; ", tags compared without letter case, separators inside
// values escaped), contact roles and the e-mail addresses of a name's contacts in a role,
// and a spool document turned into a PDF. Registered from data/intrinsics/tagged_value.tsv.
// Main thread.
#pragma once

#include <string>
#include <utility>
#include <vector>

// The entries of tagged text in order: (tag with its underscore, unescaped value).
std::vector<std::pair<std::string, std::string>> ReadTaggedText(const std::string& text);
// text with tag set to value (an empty value removes it), entries in tag order.
std::string SetTaggedText(const std::string& text, const std::string& tag, const std::string& value);
