// The local engine's search by expression (CFilesystemSelection::SearchWithExpression): the
// expression is read once into a tree against the fields of a record of the source table
// (and, for lines searched for their transactions, of the line's transaction) and
// evaluated for each source record in turn; the walk stops after the time limit and answers
// where to continue. A text beginning "#fulltext1" searches each record's full text.
#include <chrono>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "foundation/byte_order.h"
#include "foundation/log.h"
#include "foundation/object.h"
#include "foundation/pstring.h"
#include "foundation/text_search.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "script/value_conversions.h"
#include "selection/local_selection.h"
#include "selection/record_field_names.h"
#include "storage/record_file.h"

namespace {

constexpr std::size_t kFullTextPrefix = 10;     // "#fulltext1"
constexpr std::size_t kFullTextPatternMax = 31;
constexpr std::int16_t kParentLinkField = 4;    // Detail.ParentSeq
constexpr std::int16_t kSequenceNumberField = 1;

// The expression as one tree, evaluated again per record. Owns its parser and names.
class CompiledSearch {
 public:
  explicit CompiledSearch(CNameTable* names) : mNames(names) { mParser.mBuildTree = true; }
  ~CompiledSearch() {
    mParser.mOperandFloor = 0;
    mRoot.Clear();
    mParser.ReleaseOperands();
  }
  bool Compile(const char* text) {
    if (!mParser.ParseExpression(text, mRoot, mNames) || mRoot.IsError()) return false;
    mParser.mBuildTree = false;
    mParser.mOperandFloor = mParser.mOperandCount;
    return true;
  }
  // 1 true, 0 false, -1 an error.
  int Evaluate() {
    mParser.mError = kScriptNoError;
    ScriptValue* value = mParser.EvaluateNode(&mRoot);
    int result = -1;
    if (value && !value->IsError() && mParser.mError == kScriptNoError) {
      ValueToNumber(*value);
      if (value->kind == kValueNumber) result = (value->payload.number != 0 || std::isnan(value->payload.number)) ? 1 : 0;
    }
    mParser.ReleaseOperands();
    return result;
  }

 private:
  CParser mParser;
  CNameTable* mNames;
  ScriptValue mRoot;
};

// Whether the record's full text holds the pattern, letter case of ASCII ignored.
bool FullTextMatches(CRecord& record, const TextSearchContext& search) {
  const std::string text = record.AsText(true);
  return FindText(&search, text.data(), std::int32_t(text.size())) >= 0;
}

}  // namespace

std::int32_t CFilesystemSelection::SearchWithExpression(CSelection* source, const char* text, std::int32_t first,
                                                        std::int32_t timeLimit) {
  if (!source || !text) return -2;
  const auto start = std::chrono::steady_clock::now();
  const std::int16_t S = source->TableNumber();
  const bool sameTable = S == tableNumber;
  const bool parentSearch = tableNumber == kTransactionTable && S == kDetailTable;
  if (!sameTable && !parentSearch) return -1;

  // The line's transaction, for lines searched for their transactions and for line searches
  // that name transaction fields; its names lie outside the source's, which win a clash.
  const bool lineSearch = parentSearch || S == kDetailTable;
  Owned<CSelection> parents;
  Owned<CRecord> parent;
  OwnedNames parentNames(new CNameTable(gNameTable, "parent"));
  if (lineSearch) {
    parents.reset(NewSelection(kTransactionTable));
    parent.reset(NewRecordForTable(kTransactionTable));
    parent->AttachSelection(parents.get());
    AddRecordFields(parentNames.get(), parent.get(), false);
  }
  Owned<CRecord> record(NewRecordForTable(S));
  record->AttachSelection(source);
  OwnedNames names(new CNameTable(parentNames.get(), "fields"));
  AddRecordFields(names.get(), record.get(), false);

  const bool fullText = std::strncmp(text, "#fulltext1", kFullTextPrefix) == 0;
  TextSearchContext pattern{};
  std::string patternText;
  CompiledSearch search(names.get());
  if (fullText) {
    patternText.assign(text + std::min(std::strlen(text), kFullTextPrefix + 1));
    patternText.resize(UTF8CutLength(reinterpret_cast<const unsigned char*>(patternText.data()),
                                     std::min(patternText.size(), kFullTextPatternMax)));
    InitTextSearch(&pattern, patternText.data(), std::int32_t(patternText.size()), true);
  } else if (!search.Compile(text)) {
    LogMessage("[ERROR] bad search %s", text);
    return -2;
  }
  const bool readParents = parentSearch || (lineSearch && parentNames->mReferenced);

  std::uint32_t parentSequence = 0;
  bool parentLoaded = false;
  std::int32_t index = first < 0 ? 0 : first;
  std::int32_t answer = -1;
  for (; index < source->Count(); ++index) {
    if (index > first && timeLimit > 0 &&
        std::chrono::steady_clock::now() - start > std::chrono::milliseconds(timeLimit)) {
      answer = index;
      break;
    }
    if (!record->LoadAt(index)) continue;
    const std::uint32_t slot = source->CurrentSlot();
    const std::uint32_t address = static_cast<CFilesystemSelection*>(source)->file->CurrentRecordAddress();
    if (readParents) {
      unsigned char link[4] = {};
      record->GetRawField(kParentLinkField, link);
      const std::uint32_t sequence = ReadLittle32(link);
      if (!parentLoaded || sequence != parentSequence) {
        parentSequence = sequence;
        parents->Search(kSearchNew, kSequenceNumberField, kRelationEqual, std::intptr_t(sequence));
        parentLoaded = parents->Count() > 0 && parent->LoadAt(0);
      }
      if (!parentLoaded) continue;
    }
    const int verdict = fullText ? int(FullTextMatches(*record, pattern)) : search.Evaluate();
    if (verdict < 0) {
      LogMessage("[ERROR] bad search %s", text);
      answer = -2;
      break;
    }
    if (verdict == 0) continue;
    if (parentSearch) {
      parents->GoToFirst();
      AppendSlot(std::int32_t(parents->CurrentSlot()), file->CurrentRecordAddress());
    } else {
      AppendSlot(std::int32_t(slot), address);
    }
  }
  return answer;
}
