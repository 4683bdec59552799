#include "export/spooled_export.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "documents/document_hooks.h"
#include "foundation/log.h"
#include "records/selection.h"
#include "records/sub_file.h"
#include "server/server_op_code.h"
#include "server/server_operation.h"
#include "storage/text_file.h"

namespace {

// One parameter of the request: a number, or a text sent as it is.
struct SpoolParameter {
  const char* name;
  std::int64_t number = 0;
  const std::string* text = nullptr;
};

// A reply value; false when the reply lacks it (a missing value is the server's refusal
// here, not a broken connection).
bool ReplyValue(const ServerOperation& operation, const char* name, std::string& value) {
  return operation.HasResponse(name) && operation.GetResponse(name, value);
}

// Downloads the server's spool file into the file at its start; false (the file emptied
// again) when a chunk fails or the reply is short.
bool FetchSpoolFile(const std::string& serverPath, std::int64_t size, CTextFile& file) {
  // The chunks go straight to the file: an output buffer would hold back part of them.
  file.SetBufferSize(0);
  if (file.SetLength(0) != noErr || file.SetMark(0, 0) != noErr) return false;
  for (std::int64_t offset = 0; offset < size;) {
    const std::int64_t wanted = std::min<std::int64_t>(kSpoolChunkBytes, size - offset);
    ServerOperation chunk(kServerOpExportSelection);
    chunk.AddParamString("#path", serverPath);
    chunk.AddParamInt64("offset", offset);
    chunk.AddParamInt64("bytes", wanted);
    chunk.DoRequest();
    std::string hex;
    const std::string bytes = ReplyValue(chunk, "file_data", hex) ? chunk.GetResponseHexString("file_data") : "";
    if (bytes.empty() || std::int64_t(bytes.size()) > wanted ||
        file.WriteSome(bytes.data(), std::uint32_t(bytes.size())) != noErr) {
      std::string code;
      ReplyValue(chunk, "error", code);
      LogMessage("[ERROR] server responded with error %d", std::atoi(code.c_str()));
      file.SetLength(0);
      file.SetMark(0, 0);
      return false;
    }
    offset += std::int64_t(bytes.size());
  }
  return file.Flush() == noErr;
}

// Sends request 120 with the parameters; true when the server spooled the file and it
// arrived whole.
bool RequestSpool(CSelection& selection, CTextFile& file, const std::vector<SpoolParameter>& parameters) {
  ServerOperation request(kServerOpExportSelection);
  request.AddParamInt64("id", selection.ServerId());
  for (const SpoolParameter& parameter : parameters) {
    if (parameter.text) {
      request.AddParamString(parameter.name, *parameter.text);
    } else {
      request.AddParamInt64(parameter.name, parameter.number);
    }
  }
  request.DoRequest();
  std::string ok;
  std::string path;
  std::string size;
  if (!ReplyValue(request, "ok", ok) || ok != "1") return false;
  if (!ReplyValue(request, "spooled_file", path) || !ReplyValue(request, "spooled_size", size)) return false;
  return FetchSpoolFile(path, std::strtoll(size.c_str(), nullptr, 10), file);
}

}  // namespace

bool SpoolingApplies(CSelection& selection, const char* minimumVersion) {
  return DocumentHooks().IsServerClient() && gServerVersionAtLeast && gServerVersionAtLeast(minimumVersion) &&
         selection.Count() > 1;
}

bool SpooledTableExport(CSelection& selection, CTextFile& file, std::int32_t flags) {
  if (!SpoolingApplies(selection, kSpoolMinimumVersion)) return false;
  if (!file.IsOpen() && file.Open(GENERIC_READ | GENERIC_WRITE) != noErr) return false;
  return RequestSpool(selection, file, {{"flags", flags}, {"crlf", 1}});
}

bool SpooledTextExport(CSelection& selection, CTextFile& file, std::int32_t start, std::int32_t limit) {
  if (!SpoolingApplies(selection, kSpoolMinimumVersion)) return false;
  return RequestSpool(selection, file, {{"flags", kSpoolTextExport}, {"crlf", 1}, {"start", start}, {"limit", limit}});
}

bool SpooledFormatExport(CSelection& selection, CTextFile& file, const std::string& format, std::int32_t start,
                         std::int32_t limit) {
  if (!SpoolingApplies(selection, kSpoolMinimumVersion)) return false;
  return RequestSpool(selection, file,
                      {{"flags", kSpoolFormatExport}, {"crlf", 1}, {"start", start}, {"limit", limit},
                       {"format", 0, &format}});
}

bool SpooledXMLExport(CSelection& selection, CTextFile& file, bool terse, std::int32_t start, std::int32_t limit,
                      std::int32_t omitted) {
  if (!SpoolingApplies(selection, kSpoolMinimumVersion)) return false;
  return RequestSpool(selection, file,
                      {{"flags", kSpoolXMLExport}, {"terse", terse ? 1 : 0}, {"start", start}, {"limit", limit},
                       {"omitted", omitted}, {"crlf", 1}});
}

bool SpooledSQLExport(CSelection& selection, CTextFile& file, std::int32_t start, std::int32_t limit,
                      std::int32_t flags) {
  if (!SpoolingApplies(selection, kSpoolSQLMinimumVersion)) return false;
  file.SetBufferSize(0);
  return RequestSpool(selection, file, {{"flags", flags}, {"crlf", 1}, {"start", start}, {"limit", limit}});
}
