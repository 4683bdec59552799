// Percent-encoding of query and form values, and URLArgsEncoder, the name and value pairs
// of a query or form body.
#pragma once

#include <string>
#include <string_view>

#include "foundation/associative_list.h"

// With escape '%': letters, digits, '-', '.' and '_' are kept and every other byte becomes
// "%XX" (upper-case hex). With any other escape: the control bytes other than tab, LF and
// CR, '=' and the bytes from 0x80 are escaped so ("=XX" for escape '='), the rest kept.
std::string PercentEncode(std::string_view text, char escape);

// Ordered pairs encoded as name=value joined by '&', both parts percent-encoded.
class URLArgsEncoder : public AssociativeList {
 public:
  std::string Encode() const;
};
