// The code lookup cache: for each record table of the open document one text that lists
// every record's code with a one-line summary (" code\t description\vextra\n"), built from
// the document's records on first use, or on a server document fetched once from the
// server (code_cache_requests.h) and then patched, and searched with Boyer-Moore-Horspool,
// so that a lookup reads no record. Record writes keep it in step through the record
// services that CListRecordServices installs (a change on a local document empties the
// table's cache, which is rebuilt on next use; on a server document the change goes to the
// server, whose advice keeps the other clients in step); deleting one record removes its
// line, deleting several empties the cache; a document that closes takes its caches with it. Three special caches remember transaction descriptions, To/From
// texts and detail descriptions. Main thread only; the caches are process-wide.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "documents/document_record_services.h"

class CRecord;
class CSelection;

constexpr std::int16_t kCodeCacheTables = 31;
constexpr std::size_t kSummaryDescriptionLimit = 200;
constexpr int kSpecialCacheTransactions = 1000;
constexpr std::size_t kSpecialCacheBytes = 1000000;

// The record's summary line (empty for tables without a code list); code, when given,
// receives the code. Tabs, vertical tabs and line ends inside the texts become blanks.
std::string MakeCodeSummaryLine(CRecord& record, std::string* code = nullptr);
// The cache of a table 0-30 (built when not built yet), or for index -1 to -3 a special
// cache. On a server document a reply that does not decode throws Exception 44 ("string
// decompression failed") and the cache stays unbuilt.
const std::string& GetCodeCache(std::int16_t index);
// The description of the first line whose code is exactly code; false (empty) when none.
bool LookupCodeInCache(std::int16_t table, std::string_view code, std::string& description);
// Appends a line when the table's cache is built / removes a line (case-sensitive match).
void AppendToCodeCache(std::int16_t table, std::string_view line);
void RemoveFromCodeCache(std::string_view line, std::int16_t table);
// The table's cache is stale: emptied, rebuilt on next use.
void EmptyCodeCache(std::int16_t table);
// A record of table changed its summary line: a local document empties the table's cache;
// a server document tells the server (op 86) so that it advises its other clients.
void NotifyCodeCacheChange(std::int16_t table, std::string_view oldLine, std::string_view newLine);
bool IsCodeCacheBuilt(std::int16_t table);
// Empties every table and special cache (a document closes or another one opens).
void ClearCodeCaches();
// The kind tag of a two-character transaction type: "t=ex", "t=jn" or "t=in".
const char* TransactionKindTag(std::string_view type);
// Remembers a text in special cache n (0-2) unless it holds it already (letter case
// ignored); a description beginning with a digit is not remembered in cache 0.
void AddToSpecialCache(std::string_view text, int n, const char* tag);

// The record services of an open document: the code lookup cache behind record writes,
// beside the document's colour labels.
class CListRecordServices : public CDocumentRecordServices {
 public:
  void MakeCodeSummary(CRecord& record, StringPtr summary) override;
  bool IsCodeCacheLoaded(std::int16_t table) override;
  bool IsCodeCacheEmpty(std::int16_t table) override;
  void AppendToCodeCache(std::int16_t table, ConstStr255Param summary) override;
  void RemoveFromCodeCache(ConstStr255Param summary, std::int16_t table) override;
  void EmptyCodeCache(std::int16_t table) override;
  // One record going takes its line out of the built cache (the line made from the record
  // as stored); when it cannot be read or its line is not there, or several go, the
  // table's cache is emptied.
  void ForgetDeletedInCodeCache(CSelection& selection, bool currentOnly) override;
  void NoteCodeCacheChange(std::int16_t table, ConstStr255Param oldSummary, ConstStr255Param newSummary) override;
  void DocumentClosed() override;
};

// Installs the list views' services (the record services above and the code lookup of
// the field codec); called by the composition root at start-up.
void InstallListServices();
