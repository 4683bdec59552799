// The code lookup cache of a server document travels in two requests: the server builds a
// table's cache text (or one of the three special caches of remembered texts) and sends it
// whole, compressed; a client that changed a record sends the record's old and new summary
// lines, so that the server can advise its other clients ("#sb:cacheadvice", sideband.cpp).
//
// | op | parameters                                         | reply                          |
// |----|----------------------------------------------------|--------------------------------|
// | 85 | file: table 0-30, or -1, -2, -3 for special cache  | cache: base64 of one zlib      |
// |    | 0, 1, 2                                            | stream (compression.h)         |
// | 86 | file: table; old, new: summary lines as lower-case | nothing                        |
// |    | hexadecimal of their bytes                         |                                |
//
// Main thread; the caller checks that the document is on a server.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The largest cache text a reply may inflate to.
constexpr std::size_t kCodeCacheReplyLimit = std::size_t{64} * 1024 * 1024;

// The cache text of a reply's "cache" value. Throws Exception 44 "string decompression
// failed" when the value is not base64 of one zlib stream or inflates beyond the limit.
std::string DecodeCodeCacheReply(std::string_view value);

// Op 85 for a table (0-30) or a special cache (-1 to -3): the cache text the server sent.
// A reply without "cache" (a server that keeps no caches) gives an empty text; a cache
// that does not decode throws as DecodeCodeCacheReply does; a lost link throws as every
// request does.
std::string FetchCodeCacheFromServer(std::int16_t index);

// Op 86: the record of table changed its summary line from oldLine to newLine (both empty:
// the table's cache is stale as a whole).
void SendCodeCacheChange(std::int16_t table, std::string_view oldLine, std::string_view newLine);
