#include "dialogs/code_cache.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "documents/document_hooks.h"
#include "documents/document_services.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "foundation/text_search.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/selection.h"
#include "records/table_lookup.h"
#include "records/transaction.h"
#include "server/client_connection.h"
#include "server/code_cache_requests.h"
#include "storage/file_system.h"

namespace {

// A built cache may be empty (a table without records, or a server that keeps none): the
// flags, not the texts, say which caches are built.
struct SCaches {
  std::array<std::string, kCodeCacheTables> tables;
  std::array<bool, kCodeCacheTables> built{};
  std::array<std::string, 3> special;
  bool specialBuilt = false;
  const void* document = nullptr;  // the file system the caches were built from
};
SCaches sCaches;
CListRecordServices sServices;
const ProcessStateReset kResetCaches([] { sCaches = SCaches{}; });

// The caches of another document are never answered from.
void FollowDocument() {
  if (sCaches.document == gFileSys) return;
  ClearCodeCaches();
  sCaches.document = gFileSys;
}

// The document is on a server: caches come from it and changes go to it.
bool OnServer() { return DocumentHooks().IsServerClient() && gServerConnection != nullptr; }

// A text as a summary line carries it: its separators blanked, cut at a UTF-8 boundary.
std::string Clean(std::string text, std::size_t limit = 255) {
  for (char& c : text)
    if (c == '\t' || c == '\v' || c == '\n' || c == '\r') c = ' ';
  return CutUTF8(text, limit);
}

std::string FieldText(CRecord& record, std::int16_t field) {
  Str255 text;
  record.GetFieldText(field, text);
  return PStrToString(text);
}

// An integer field read through its text (GetNumber serves money and floating fields).
std::int32_t IntField(CRecord& record, std::int16_t field) {
  return static_cast<std::int32_t>(std::strtol(FieldText(record, field).c_str(), nullptr, 10));
}

std::string Asterisks(std::int32_t securityLevel) {
  return std::string(static_cast<std::size_t>(std::clamp(5 - securityLevel, 0, 6)), '*');
}

std::string YesNo(std::int32_t type) {
  if (type > 2 || type < 0) type = 0;
  return std::string(1, type >= 1 ? 'Y' : 'N') + (type == 2 ? 'Y' : 'N');
}

// The offset of line (a whole line, found case-sensitively) in text, or -1.
std::int32_t FindLine(const std::string& text, std::string_view line) {
  if (line.empty() || text.empty()) return -1;
  TextSearchContext search;
  InitTextSearch(&search, line.data(), static_cast<std::int32_t>(line.size()), false);
  return FindText(&search, text.data(), static_cast<std::int32_t>(text.size()));
}

std::string& Cache(std::int16_t index) {
  FollowDocument();
  if (index < 0) return sCaches.special[static_cast<std::size_t>(std::min(-index - 1, 2))];
  return sCaches.tables[static_cast<std::size_t>(index)];
}

bool IsBuilt(std::int16_t index) {
  return index < 0 ? sCaches.specialBuilt : sCaches.built[static_cast<std::size_t>(index)];
}

void BuildTableCache(std::int16_t table) {
  std::string& cache = sCaches.tables[static_cast<std::size_t>(table)];
  if (OnServer()) {
    // A reply that does not decode throws and leaves the cache unbuilt.
    cache = FetchCodeCacheFromServer(table);
    sCaches.built[static_cast<std::size_t>(table)] = true;
    return;
  }
  if (!gFileSys) return;
  sCaches.built[static_cast<std::size_t>(table)] = true;
  OwnedRecord record(NewRecordForTable(table));
  CSelection* selection = NewSelection(table);
  record->AttachSelection(selection);
  record->ownsSelection = 1;
  selection->SelectAll();
  const std::int32_t count = selection->Count();
  for (std::int32_t i = 0; i < count; ++i) {
    if (!record->LoadAt(i)) continue;
    // Accounts whose Flags are negative as 16-bit numbers stay out of the list.
    if (table == 0 && static_cast<std::int16_t>(IntField(*record, 11)) < 0) continue;
    cache += MakeCodeSummaryLine(*record);
  }
}

void BuildSpecialCaches() {
  if (OnServer()) {
    std::array<std::string, 3> fetched;
    for (int n = 0; n < 3; ++n) {
      fetched[static_cast<std::size_t>(n)] = FetchCodeCacheFromServer(static_cast<std::int16_t>(-n - 1));
      if (fetched[static_cast<std::size_t>(n)].empty()) fetched[static_cast<std::size_t>(n)] = "\v";
    }
    sCaches.special = std::move(fetched);
    sCaches.specialBuilt = true;
    return;
  }
  for (std::string& cache : sCaches.special) cache = "\v";
  sCaches.specialBuilt = true;
  if (!gFileSys) return;
  OwnedRecord record(NewRecordForTable(5));
  CSelection* selection = NewSelection(5);
  record->AttachSelection(selection);
  record->ownsSelection = 1;
  selection->SelectAll();
  selection->SortByKey(1, 1000);
  const std::int32_t count = std::min(selection->Count(), kSpecialCacheTransactions);
  auto size = [] { return sCaches.special[0].size() + sCaches.special[1].size() + sCaches.special[2].size(); };
  std::vector<std::pair<double, std::string>> tags;
  for (std::int32_t i = 0; i < count && size() <= kSpecialCacheBytes; ++i) {
    if (!record->LoadAt(i)) continue;
    const char* tag = TransactionKindTag(FieldText(*record, 9));
    AddToSpecialCache(record->GetFieldString(13), 0, tag);
    Str255 toFrom;
    static_cast<CTransaction&>(*record).GetToFrom(toFrom);
    AddToSpecialCache(PStrToString(toFrom), 1, tag);
    tags.emplace_back(IntField(*record, 1), tag);
  }
  // The detail lines of those transactions, by their parent's SequenceNumber.
  std::sort(tags.begin(), tags.end());
  OwnedRecord line(NewRecordForTable(6));
  CSelection* lines = NewSelection(6);
  line->AttachSelection(lines);
  line->ownsSelection = 1;
  lines->SelectAll();
  for (std::int32_t i = 0; i < lines->Count() && size() <= kSpecialCacheBytes; ++i) {
    if (!line->LoadAt(i)) continue;
    const double parent = IntField(*line, 4);
    auto found = std::lower_bound(tags.begin(), tags.end(), std::make_pair(parent, std::string()));
    if (found == tags.end() || found->first != parent) continue;
    AddToSpecialCache(CutUTF8(line->GetFieldString(14), 1020), 2, found->second.c_str());
  }
}

}  // namespace

std::string MakeCodeSummaryLine(CRecord& record, std::string* code) {
  const std::int16_t table = record.TableNumber();
  std::string key, description, extra;
  switch (table) {
    case 0:
      key = FieldText(record, 4);
      description = FieldText(record, 8);
      extra = "s=" + Asterisks(IntField(record, 20));
      break;
    case 1: {
      key = FieldText(record, 4);
      const std::string department = FieldText(record, 5);
      if (!department.empty()) key += "-" + department;
      std::string name;
      LookupCodeInCache(0, FieldText(record, 4), name);
      description = name;
      if (!department.empty()) {
        std::string departmentName;
        LookupCodeInCache(3, department, departmentName);
        if (!departmentName.empty()) description += " - " + departmentName;
      }
      // The security level of the ledger's account, read by its code.
      std::int16_t level = 5;
      Str255 account;
      CToPStr(FieldText(record, 4).c_str(), account, 255);
      std::unique_ptr<CSelection, void (*)(CSelection*)> accounts(NewSelection(0),
                                                                  [](CSelection* s) { s->Dispose(); });
      std::int16_t found = 5;
      if (accounts->FetchFieldByKey(1, account, AccountFields::SecurityLevel, &found, sizeof found)) level = found;
      extra = "s=" + Asterisks(level);
      break;
    }
    case 2: case 3: case 8: case 15: case 21: case 24: case 29: case 30:
      key = FieldText(record, 4);
      description = FieldText(record, 5);
      break;
    case 10:
      key = FieldText(record, 4);
      description = FieldText(record, 5);
      extra = "C=" + YesNo(IntField(record, NameFields::CustomerType)) + "\vS=" +
              YesNo(IntField(record, NameFields::SupplierType));
      break;
    case 13: {
      key = FieldText(record, 4);
      description = FieldText(record, 7);
      const auto flags = IntField(record, 34);
      auto bit = [&](std::int32_t mask) { return (flags & mask) ? 'Y' : 'N'; };
      extra = std::string("S=") + bit(0x4) + "\vB=" + bit(0x2) + "\vI=" + bit(0x8);
      break;
    }
    case 28:
      key = FieldText(record, 5);
      description = FieldText(record, 6);
      extra = "l=" + FieldText(record, 4);
      break;
    default:
      if (code) code->clear();
      return {};
  }
  if (code) *code = key;
  if (table == 1 && !key.empty() && key.back() == '-') key.pop_back();
  return " " + Clean(key) + "\t " + Clean(description, kSummaryDescriptionLimit) + "\v" + extra + "\n";
}

const std::string& GetCodeCache(std::int16_t index) {
  static const std::string none;
  if (index >= kCodeCacheTables || index < -3) return none;
  std::string& cache = Cache(index);
  if (IsBuilt(index)) return cache;
  if (index < 0) BuildSpecialCaches();
  else BuildTableCache(index);
  return cache;
}

bool LookupCodeInCache(std::int16_t table, std::string_view code, std::string& description) {
  description.clear();
  if (table < 0 || table >= kCodeCacheTables) return false;
  const std::string& cache = GetCodeCache(table);
  const std::string pattern = " " + std::string(code) + "\t ";
  const std::int32_t at = FindLine(cache, pattern);
  if (at < 0) return false;
  const std::size_t start = static_cast<std::size_t>(at) + pattern.size();
  const std::size_t end = cache.find('\v', start);
  description = CutUTF8(cache.substr(start, end == std::string::npos ? std::string::npos : end - start), 255);
  return true;
}

void AppendToCodeCache(std::int16_t table, std::string_view line) {
  if (table < 0 || table >= kCodeCacheTables || line.empty()) return;
  std::string& cache = Cache(table);
  if (IsBuilt(table)) cache += line;
}

void RemoveFromCodeCache(std::string_view line, std::int16_t table) {
  if (table < 0 || table >= kCodeCacheTables) return;
  std::string& cache = Cache(table);
  const std::int32_t at = FindLine(cache, line);
  if (at >= 0) cache.erase(static_cast<std::size_t>(at), line.size());
}

void EmptyCodeCache(std::int16_t table) {
  if (table < 0 || table >= kCodeCacheTables) return;
  Cache(table).clear();
  sCaches.built[static_cast<std::size_t>(table)] = false;
}

bool IsCodeCacheBuilt(std::int16_t table) {
  if (table < 0 || table >= kCodeCacheTables) return false;
  Cache(table);
  return IsBuilt(table);
}

void ClearCodeCaches() {
  for (std::string& cache : sCaches.tables) cache.clear();
  for (std::string& cache : sCaches.special) cache.clear();
  sCaches.built = {};
  sCaches.specialBuilt = false;
}

void NotifyCodeCacheChange(std::int16_t table, std::string_view oldLine, std::string_view newLine) {
  if (table < 0 || table >= kCodeCacheTables) return;
  // The server advises its other clients; this one has patched its own cache already.
  if (OnServer()) SendCodeCacheChange(table, oldLine, newLine);
  else EmptyCodeCache(table);
}

const char* TransactionKindTag(std::string_view type) {
  const std::string_view two = type.substr(0, 2);
  if (two == "CI" || two == "CP" || two == "PO") return "t=ex";
  if (two == "JN") return "t=jn";
  return "t=in";
}

void AddToSpecialCache(std::string_view text, int n, const char* tag) {
  if (text.empty() || n < 0 || n > 2) return;
  if (n == 0 && text[0] >= '0' && text[0] <= '9') return;
  // The remembered texts are added to the built caches, which the build would replace.
  if (!sCaches.specialBuilt) GetCodeCache(static_cast<std::int16_t>(-n - 1));
  std::string& cache = Cache(static_cast<std::int16_t>(-n - 1));
  if (cache.empty()) cache = "\v";
  const std::string entry = " " + Clean(std::string(text), 1020) + "\t" + tag + "\v";
  TextSearchContext search;
  InitTextSearch(&search, entry.data(), static_cast<std::int32_t>(entry.size()), true);
  if (FindText(&search, cache.data(), static_cast<std::int32_t>(cache.size())) < 0) cache += entry;
}

void CListRecordServices::MakeCodeSummary(CRecord& record, StringPtr summary) {
  StringToPStr(MakeCodeSummaryLine(record), summary);
}

bool CListRecordServices::IsCodeCacheLoaded(std::int16_t table) { return IsCodeCacheBuilt(table); }

bool CListRecordServices::IsCodeCacheEmpty(std::int16_t table) {
  return table < 0 || table >= kCodeCacheTables || Cache(table).empty();
}

void CListRecordServices::AppendToCodeCache(std::int16_t table, ConstStr255Param summary) {
  ::AppendToCodeCache(table, PStrToString(summary));
}

void CListRecordServices::RemoveFromCodeCache(ConstStr255Param summary, std::int16_t table) {
  ::RemoveFromCodeCache(PStrToString(summary), table);
}

void CListRecordServices::EmptyCodeCache(std::int16_t table) { ::EmptyCodeCache(table); }

void CListRecordServices::ForgetDeletedInCodeCache(CSelection& selection, bool currentOnly) {
  const std::int16_t table = selection.TableNumber();
  if (!IsCodeCacheBuilt(table)) return;
  if (!currentOnly && selection.Count() != 1) return ::EmptyCodeCache(table);
  OwnedRecord record(NewRecordForTable(table));
  record->AttachSelection(&selection);
  const bool loaded = currentOnly ? record->ReadCurrent() == noErr : record->LoadAt(0);
  const std::string line = loaded ? MakeCodeSummaryLine(*record) : std::string();
  std::string& cache = Cache(table);
  const std::int32_t at = FindLine(cache, line);
  if (at < 0) return ::EmptyCodeCache(table);
  cache.erase(static_cast<std::size_t>(at), line.size());
}

void CListRecordServices::NoteCodeCacheChange(std::int16_t table, ConstStr255Param oldSummary,
                                              ConstStr255Param newSummary) {
  ::NotifyCodeCacheChange(table, PStrToString(oldSummary), PStrToString(newSummary));
}

void CListRecordServices::DocumentClosed() { ClearCodeCaches(); }

void InstallListServices() {
  SetDocumentRecordServices(&sServices);
  InstallCodeCacheLookup([](std::int16_t table, ConstStr255Param code, StringPtr summary) {
    std::string description;
    LookupCodeInCache(table, PStrToString(code), description);
    StringToPStr(description, summary);
  });
}
