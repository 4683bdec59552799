// The writer of one R8 archive member and the naming helpers of the archive.
#include "documents/gzip_archive.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>
#include <zlib.h>

#include "foundation/byte_order.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "storage/file.h"
#include "storage/file_spec.h"
#include "storage/file_spec_io.h"
#include "storage/file_types.h"

ArchiveMemberKind gLastArchiveMember;

namespace {

constexpr std::size_t kWriteChunk = 65536;
constexpr std::size_t kWriteOutput = 208000;
constexpr std::size_t kPadUnit = 128;

bool IsStoredType(FourCharCode type) {
  return type == MakeFourCharCode("JPEG") || type == MakeFourCharCode("PDF ") || type == MakeFourCharCode("PNG ");
}

// Deflates input into the archive, writing each filled output buffer.
OSErr DeflateInto(z_stream& stream, CFile* archive, unsigned char* output, const unsigned char* input,
                  std::size_t length, int flush) {
  stream.next_in = const_cast<unsigned char*>(input);
  stream.avail_in = uInt(length);
  for (;;) {
    stream.next_out = output;
    stream.avail_out = uInt(kWriteOutput);
    const int result = deflate(&stream, flush);
    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
      LogMessage("[ERROR] gzip error %d", result);
      return OSErr(result);
    }
    const std::size_t produced = kWriteOutput - stream.avail_out;
    if (produced > 0) {
      const OSErr error = archive->WriteSome(output, std::uint32_t(produced));
      if (error != noErr) return error;
    }
    if (flush == Z_FINISH) {
      if (result == Z_STREAM_END) return noErr;
      continue;
    }
    if (stream.avail_in == 0 && stream.avail_out != 0) return noErr;
  }
}

}  // namespace

OSErr AddFileToGzipArchive(CFile* source, CFile* archive, const char* name, std::uint64_t* counter,
                           bool encrypted) {
  std::uint64_t length = 0;
  OSErr error = source->GetLength64(&length);
  if (error != noErr) return error;
  const FourCharCode type = FileTypeFromExtension(source->GetExtension());
  z_stream stream {};
  int result = deflateInit2(&stream, IsStoredType(type) ? 0 : Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8,
                            Z_DEFAULT_STRATEGY);
  if (result != Z_OK) {
    LogMessage("[ERROR] gzip error %d", result);
    return OSErr(result);
  }
  std::vector<unsigned char> input(kWriteChunk);
  std::vector<unsigned char> output(kWriteOutput);
  std::uint32_t crc = crc32(0, nullptr, 0);
  std::uint64_t done = 0;

  error = source->SetMark(0, kMarkFromStart);
  if (error == noErr) {
    unsigned char header[10] = {0x52, 0x38, 8, 8, 0, 0, 0, 0, 0, 0};
    if (type == MakeFourCharCode("BVD7") || type == MakeFourCharCode("BVD6")) header[1] = 0x44;
    const Date1904 modified = source->IsOpen() ? FileModificationDateOfHandle(source->GetHandle()) : 0;
    WriteLittle32(header + 4, modified);
    std::string member;
    if (name) {
      member = name;
    } else {
      Str255 fileName;
      source->GetFileName(fileName);
      member = PStrToString(fileName);
    }
    error = archive->WriteSome(header, sizeof header);
    if (error == noErr) error = archive->WriteSome(member.c_str(), std::uint32_t(member.size() + 1));
  }
  while (error == noErr && length - done >= kWriteChunk) {
    error = source->ReadSome(input.data(), kWriteChunk);
    if (error != noErr) break;
    crc = crc32(crc, input.data(), uInt(kWriteChunk));
    error = DeflateInto(stream, archive, output.data(), input.data(), kWriteChunk, Z_NO_FLUSH);
    done += kWriteChunk;
  }
  while (error == noErr && done < length) {
    const std::size_t piece = encrypted ? std::size_t(length - done) : std::min<std::size_t>(kPadUnit, length - done);
    error = source->ReadSome(input.data(), std::uint32_t(piece));
    if (error != noErr) break;
    std::size_t fed = piece;
    if (!encrypted && piece < kPadUnit) {
      std::memset(input.data() + piece, 0, kPadUnit - piece);
      fed = kPadUnit;
    }
    crc = crc32(crc, input.data(), uInt(fed));
    error = DeflateInto(stream, archive, output.data(), input.data(), fed, Z_NO_FLUSH);
    done += piece;
  }
  if (error == noErr) error = DeflateInto(stream, archive, output.data(), nullptr, 0, Z_FINISH);
  if (error == noErr) {
    unsigned char trailer[8];
    WriteLittle32(trailer, crc);
    WriteLittle32(trailer + 4, std::uint32_t(length));
    error = archive->WriteSome(trailer, sizeof trailer);
    if (error != noErr) LogMessage("[ERROR] gzip error %d", int(error));
  }
  result = deflateEnd(&stream);
  if (counter) *counter += done;
  if (error != noErr) return error;
  return result == Z_OK ? noErr : OSErr(result);
}

std::string ArchiveComponentFileName(std::string_view component) {
  if (component.empty() || component == "." || component == "..") return std::string();
  std::string name;
  for (unsigned char c : component.substr(0, 255)) {
    const bool bad = c < 0x20 || c >= 0x80 || std::strchr("<>\\/|*?\"", c) != nullptr;
    name.push_back(bad ? '-' : char(c));
  }
  if (name[0] == ' ') name[0] = '_';
  return name;
}

std::string ArchiveRelativePath(const CFileSpec& base, const CFileSpec& file, bool fromParent) {
  std::string root = base.GetPathString();
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  if (fromParent) {
    const std::size_t slash = root.rfind('/');
    if (slash == std::string::npos) return std::string();
    root.resize(slash);
  }
  const std::string path = file.GetPathString();
  if (path.size() <= root.size() + 1 || path.compare(0, root.size(), root) != 0 || path[root.size()] != '/')
    return std::string();
  std::string rest = path.substr(root.size());
  for (char& c : rest)
    if (c == '/') c = ':';
  return rest;
}
