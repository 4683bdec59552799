// Compressed strings: a std::string whose bytes are exactly one zlib stream (RFC 1950)
// made by deflate at level 9, with no length prefix. The server connection, plug-in
// packages and imported text use these to shrink payloads; whoever stores one records its length.
#pragma once

#include <cstddef>
#include <string>

// The largest inflated size decompress_string accepts unless the caller gives its own cap.
inline constexpr std::size_t kDefaultDecompressLimit = std::size_t{256} * 1024 * 1024;

// The compressed string of length bytes at bytes. A zlib failure ends the process.
std::string compress_bytes_to_string(const void* bytes, std::size_t length);

// The compressed string of text's bytes.
std::string compress_string(const std::string& text);

// The inflated bytes of one zlib stream. Throws Exception code 44 "string decompression
// failed" for truncated, corrupt or foreign data and for output beyond maxSize bytes
// (a small stream can inflate to gigabytes); no partial result is returned.
std::string decompress_string(const std::string& compressed, std::size_t maxSize = kDefaultDecompressLimit);
