// Server-side spooled exports: on a document held by a server, an export first asks the
// server to write the whole file itself (request 120, the server running this subsystem's
// export code on its copy of the selection) and downloads the spool file into the export's
// target file. Each operation answers false, without any request, when the hand-off does
// not apply (a local document, an older server, a selection of one record or none) and
// false when the server refuses or the download fails; the caller then exports locally
// into the same file, which is left empty at its start.
//
// Request 120, parameters after "op_code" in this order (numbers as decimal text):
//   table   "id", "flags" (the caller's), "crlf" = 1
//   text    "id", "flags" = 16, "crlf" = 1, "start", "limit"
//   format  "id", "flags" = 8, "crlf" = 1, "start", "limit", "format"
//   xml     "id", "flags" = 4, "terse", "start", "limit", "omitted", "crlf" = 1
//   sql     "id", "flags" (the caller's), "crlf" = 1, "start", "limit"
// Reply: "ok" (1: ready), "spooled_file" (the server's path), "spooled_size" (bytes).
// The download: requests of the same op code with "#path", "offset" and "bytes", each
// answered by "file_data" as hexadecimal digits.
#pragma once

#include <cstdint>
#include <string>

class CSelection;
class CTextFile;

// Flags of request 120 that name the export to run.
constexpr std::int32_t kSpoolTableExport = 0;
constexpr std::int32_t kSpoolXMLExport = 4;
constexpr std::int32_t kSpoolFormatExport = 8;
constexpr std::int32_t kSpoolTextExport = 16;
constexpr std::int32_t kSpoolPaymentsExport = 0x800;  // plus 1: invoices by their TheirRef

// Server versions that can spool exports; SQL exports need the later one.
constexpr const char* kSpoolMinimumVersion = "9.2.3b2";
constexpr const char* kSpoolSQLMinimumVersion = "9.2.3b7";
// Bytes asked for by each download request.
constexpr std::int32_t kSpoolChunkBytes = 1000000;

// The file must be open for writing (the table exports open it first); SpooledTableExport
// opens a closed file for reading and writing.
bool SpooledTableExport(CSelection& selection, CTextFile& file, std::int32_t flags);
bool SpooledTextExport(CSelection& selection, CTextFile& file, std::int32_t start, std::int32_t limit);
bool SpooledFormatExport(CSelection& selection, CTextFile& file, const std::string& format, std::int32_t start,
                         std::int32_t limit);
bool SpooledXMLExport(CSelection& selection, CTextFile& file, bool terse, std::int32_t start, std::int32_t limit,
                      std::int32_t omitted);
// Releases the file's output buffer first, so the download writes straight to the file.
bool SpooledSQLExport(CSelection& selection, CTextFile& file, std::int32_t start, std::int32_t limit,
                      std::int32_t flags);

// Whether the hand-off applies: a server document whose server is at least minimumVersion,
// and a selection of more than one record.
bool SpoolingApplies(CSelection& selection, const char* minimumVersion);
