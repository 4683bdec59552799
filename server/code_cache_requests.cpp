/*
 * Fetches a code cache from the server and reports changed summary lines to it. Each call builds
 * one ServerOperation, adds its parameters and then runs it; a fetched value passes through base64
 * decoding and size-limited inflation.
 */
#include "server/code_cache_requests.h"

#include "foundation/base64.h"
#include "foundation/compression.h"
#include "foundation/log.h"
#include "server/server_op_code.h"
#include "server/server_operation.h"

std::string DecodeCodeCacheReply(std::string_view value) {
  // Base64 stops at the first byte outside its alphabet: a value cut short fails to inflate.
  const std::string packed = Base64DecodeString(value.data(), value.size());
  return decompress_string(packed, kCodeCacheReplyLimit);
}

std::string FetchCodeCacheFromServer(std::int16_t index) {
  ServerOperation request(kServerOpFetchCodeCache);
  request.AddParamInt("file", index);
  request.DoRequest();
  std::string value;
  // An absent value is logged and gives an empty text, whereas a damaged one throws while
  // decoding, so callers can tell them apart.
  if (!request.HasResponse("cache") || !request.GetResponse("cache", value)) {
    LogMessage("[ERROR] the server sent no code cache for %d", int(index));
    return std::string();
  }
  return DecodeCodeCacheReply(value);
}

void SendCodeCacheChange(std::int16_t table, std::string_view oldLine, std::string_view newLine) {
  ServerOperation request(kServerOpCodeChanged);
  request.AddParamInt("file", table);
  request.AddParamString("old", HexEncodeBytes(oldLine.data(), oldLine.size()));
  request.AddParamString("new", HexEncodeBytes(newLine.data(), newLine.size()));
  request.DoRequest();
}
