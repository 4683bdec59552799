/*
 * Turns the records related to a source selection into rows of fixed-size binary keys, one key per
 * level, and then sorts and compares those rows. PrepareAnalysisLevels must run first, because the
 * key sizes it puts in AnalysisRows::forms govern how AnalysisLoad lays out and fills the key
 * arrays. AnalysisLoad hands the work to CAnalysisLoader, which finds the basis records of each
 * source record, drops those the settings exclude, and appends keys, slot and, for ledgers, period
 * under one row index. SortAnalysisRows then brings equal keys together, which FirstChangedLevel
 * needs in order to find group breaks by comparing neighbouring rows. The arrays may be longer
 * than AnalysisRows::count while loading, so count alone tells how many rows are valid.
 */
#include "books/analysis/analysis_rows.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>

#include "accounting/periods.h"
#include "accounting/record_rewrite.h"
#include "books/analysis/related_records.h"
#include "foundation/log.h"
#include "foundation/money.h"
#include "foundation/object.h"
#include "foundation/pstring.h"
#include "records/colour_labels.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/name_table.h"
#include "selection/compiled_expression.h"
#include "selection/record_field_names.h"
#include "selection/search_expression.h"
#include "storage/field_codec.h"

namespace {

constexpr std::int16_t kShortKeySize = 32;  // a Str31
constexpr std::size_t kShortKeyText = 31;
// Spare rows added at each enlargement, so that the Reserve(1) made before each row seldom has to
// reallocate the arrays.
constexpr std::int64_t kRowGrowth = 30000;

// The first two letters of a transaction type, a one-letter type padded with a space.
std::string TypeCode(const std::string& type) {
  // substr accepts a short or empty text, so the result has two characters in each case: "C" gives
  // "C " and an empty type gives two spaces. A longer type loses its tail, which is why
  // AddDetailRows also keeps the full text.
  std::string code = type.substr(0, 2);
  while (code.size() < 2) code += ' ';
  return code;
}

// rfind with position 0 can match at the start of the text and nowhere else, so the rest of a long
// text is not searched.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Writes a Pascal-style key: a length byte, the text, then zeros. Clearing first keeps bytes of an
// earlier, longer text out of the tail. The text is limited to size - 1 bytes to leave room for
// the length byte, so a 32-byte key holds 31. The size must be at least 1.
void PutTextKey(unsigned char* key, std::int16_t size, const std::string& text) {
  std::memset(key, 0, std::size_t(size));
  const std::string cut = CutUTF8(text, std::size_t(size - 1));
  key[0] = std::uint8_t(cut.size());
  std::memcpy(key + 1, cut.data(), cut.size());
}

std::string RecordText(CRecord& record, std::int16_t field) { return record.GetFieldString(field); }

// The loader of one run: the record objects it reads, the name space of calculated levels,
// and the rules of the basis.
class CAnalysisLoader {
 public:
  // Both arguments are kept by reference and must outlive the loader. The basis table is derived
  // once from the flags and stays fixed for the run.
  CAnalysisLoader(const AnalysisSettings& settings, AnalysisRows& rows)
      : mSettings(settings), mRows(rows), mBasis(AnalysisBasisTable(settings.flags)) {}

  bool Load(CSelection* source);

 private:
  bool Reserve(std::int64_t more);
  bool RelateBasis(CRecord& sourceRecord, CSelection& basis);
  bool AddDetailRows(CSelection& basis, CRecord& sourceRecord);
  bool AddJobSheetRows(CSelection& basis, CRecord& sourceRecord);
  bool AddLedgerRows(CSelection& basis, CRecord& sourceRecord);
  // The keys of the row at mRows.count for the records as they stand; false for a level
  // whose table the basis cannot reach.
  bool PutKeys(CRecord& basisRecord, CRecord& sourceRecord, CRecord* transaction, std::int16_t period);
  CRecord* LevelRecord(std::int16_t table, CRecord& basisRecord, CRecord& sourceRecord, CRecord* transaction);
  std::string Calculated(int level, CRecord& basisRecord, CRecord& sourceRecord, CRecord* transaction);
  bool InInterval(Date1904 date, std::int16_t period) const;
  bool Reaches(std::int16_t table, std::int16_t sourceTable) const;
  void StoreRow(std::int32_t slot, std::int16_t period);

  const AnalysisSettings& mSettings;
  AnalysisRows& mRows;
  // Decides which Add...Rows method runs, which tables a level can reach and whether rows carry a
  // period.
  const std::int16_t mBasis;
  CRelatedRecords mRelated;
  Owned<CSelection> mPreSelection;  // the filter's records, null without one
  // Calculated levels: one name space per load and one compiled expression per level.
  std::unique_ptr<CNameTable, NameTableDisposer> mNames[4];
  // Declared after mNames so that the expressions, which are built on mNames[3], are destroyed
  // before the name spaces. The array mNames is itself destroyed from its last element back, inner
  // name space before outer.
  std::unique_ptr<CompiledExpression> mExpressions[kAnalysisMaxLevels];
  // Table of the first calculated level that was evaluated; -1 until then.
  std::int16_t mCalculatedTable = -1;
  bool mNamesFailed = false;
};

// Makes room for more rows beyond count without changing count. Enlarging may move the arrays, so
// key pointers taken before a call must not be used after it.
bool CAnalysisLoader::Reserve(std::int64_t more) {
  const std::int64_t needed = mRows.count + more;
  // The length of slots stands for the capacity of all the parallel arrays.
  if (std::int64_t(mRows.slots.size()) >= needed) return true;
  // With no rows yet and 500 asked for, room is made for 30500; the next enlargement comes when
  // row 30501 is reserved.
  const std::int64_t capacity = needed + kRowGrowth;
  try {
    // Unused levels have a form size of 0, so their key arrays stay empty.
    for (int i = 0; i < kAnalysisMaxLevels; ++i) mRows.keys[i].resize(std::size_t(capacity * mRows.forms[i].size));
    mRows.slots.resize(std::size_t(capacity));
    // For the other bases periods stays empty, and SortAnalysisRows takes that emptiness as the
    // sign that there is nothing to carry over.
    if (mBasis == kLedgerTable) mRows.periods.resize(std::size_t(capacity));
  } catch (const std::bad_alloc&) {
    LogMessage("[ERROR] Sorry, there is not enough memory to complete this analysis.");
    return false;
  }
  return true;
}

// Completes the row whose keys PutKeys has just written at index count. Raising count last is what
// makes the row valid, so Reserve and PutKeys must have succeeded before.
void CAnalysisLoader::StoreRow(std::int32_t slot, std::int16_t period) {
  mRows.slots[std::size_t(mRows.count)] = slot;
  if (mBasis == kLedgerTable) mRows.periods[std::size_t(mRows.count)] = period;
  ++mRows.count;
}

// The tables whose records a row of the basis can name: the basis, the source, and the
// records their codes name.
bool CAnalysisLoader::Reaches(std::int16_t table, std::int16_t sourceTable) const {
  if (table == mBasis || table == sourceTable || table == kAccountTable || table == kDepartmentTable) return true;
  // A ledger record leads to its account and department and no further. A true result says that
  // the table can be reached, not that the related record exists; LevelRecord may still give null.
  if (mBasis == kLedgerTable) return false;
  return table == kNameTable || table == kProductTable || table == kJobTable ||
         (mBasis == kDetailTable && table == kTransactionTable);
}

// Both ends belong to the interval: periods 3 to 5 admit 3, 4 and 5. The no-interval flag wins
// over the date-range flag, and periods are compared when neither is set.
bool CAnalysisLoader::InInterval(Date1904 date, std::int16_t period) const {
  if (mSettings.flags & kAnalysisNoInterval) return true;
  if (mSettings.flags & kAnalysisUseDateRange) return date >= mSettings.fromDate && date <= mSettings.toDate;
  return period >= mSettings.fromPeriod && period <= mSettings.toPeriod;
}

// Selects in basis the basis records related to the source record (see the header of
// related_records.h for the searches).
bool CAnalysisLoader::RelateBasis(CRecord& sourceRecord, CSelection& basis) {
  const std::int16_t table = sourceRecord.TableNumber();
  // Transactions are related by sequence number, the other sources by the code in field 4, so no
  // code is read for a transaction.
  const std::string code = table == kTransactionTable ? std::string() : RecordText(sourceRecord, 4);
  const std::uint32_t sequence = RawField32(sourceRecord, 1);
  // The same selection object serves all source records of a load. Clearing it also means that a
  // table without a case below yields no rows rather than those of the previous source record.
  basis.Clear();
  if (mBasis == kDetailTable) {
    switch (table) {
      case kAccountTable: SearchAccountCode(basis, DetailFields::Account, code); break;
      case kDepartmentTable: SearchText(basis, kSearchNew, DetailFields::Dept, code); break;
      case kTransactionTable: basis.Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, sequence); break;
      case kNameTable: SelectLinesOfName(basis, code); break;
      case kProductTable: SearchText(basis, kSearchNew, DetailFields::StockCode, code); break;
      case kJobTable: SearchText(basis, kSearchNew, DetailFields::JobCode, code); break;
      default: break;
    }
  } else if (mBasis == kJobSheetTable) {
    switch (table) {
      case kAccountTable: SearchAccountCode(basis, JobSheetFields::Account, code); break;
      case kDepartmentTable: SearchText(basis, kSearchNew, JobSheetFields::CostCentre, code); break;
      case kNameTable: SelectItemsOfClient(basis, code); break;
      case kProductTable: SearchText(basis, kSearchNew, JobSheetFields::Resource, code); break;
      case kJobTable: SearchText(basis, kSearchNew, JobSheetFields::Job, code); break;
      // Source and basis are the same table here, so the record stands for itself and is added by
      // its slot, read from field 0, without a search.
      case kJobSheetTable: basis.AddRecordBySlot(std::int32_t(RawField32(sourceRecord, 0))); break;
      default: break;
    }
  } else if (mBasis == kLedgerTable) {
    switch (table) {
      case kAccountTable: SearchText(basis, kSearchNew, LedgerFields::AccountCode, code); break;
      case kDepartmentTable: SearchText(basis, kSearchNew, LedgerFields::Department, code); break;
      case kLedgerTable: basis.AddRecordBySlot(std::int32_t(RawField32(sourceRecord, 0))); break;
      default: break;
    }
  }
  // The filter was run once in Load over the basis table; here it narrows the related records of
  // this source record. Null means no filter.
  if (mPreSelection) basis.IntersectWith(mPreSelection.get());
  return true;
}

// Finds the record that supplies a level's value for the current row. The pointer is borrowed: it
// is one of the arguments or comes from mRelated, so the caller must not delete it. Null means
// that the row leads to no such record.
CRecord* CAnalysisLoader::LevelRecord(std::int16_t table, CRecord& basisRecord, CRecord& sourceRecord,
                                      CRecord* transaction) {
  // Tested first, so a level on the source table reads the very record being analysed instead of
  // fetching it through a code on the basis record.
  if (table == sourceRecord.TableNumber()) return &sourceRecord;
  if (table == mBasis) return &basisRecord;
  if (mBasis == kDetailTable) {
    auto& line = static_cast<CDetail&>(basisRecord);
    Str255 text;
    switch (table) {
      case kTransactionTable: return transaction;
      case kAccountTable: return mRelated.Fetch(kAccountTable, PStrToString(line.GetAccountCode(text)));
      case kDepartmentTable: return mRelated.Fetch(kDepartmentTable, RecordText(line, DetailFields::Dept));
      // A line is taken to its name through the transaction, whose NameCode is used.
      case kNameTable:
        return transaction ? mRelated.Fetch(kNameTable, RecordText(*transaction, TransactionFields::NameCode))
                           : nullptr;
      case kProductTable: return mRelated.Fetch(kProductTable, RecordText(line, DetailFields::StockCode));
      case kJobTable: return mRelated.Fetch(kJobTable, RecordText(line, DetailFields::JobCode));
      default: return nullptr;
    }
  }
  if (mBasis == kJobSheetTable) {
    switch (table) {
      case kAccountTable: return mRelated.Fetch(kAccountTable, RecordText(basisRecord, JobSheetFields::Account));
      case kDepartmentTable:
        return mRelated.Fetch(kDepartmentTable, RecordText(basisRecord, JobSheetFields::CostCentre));
      case kNameTable: {
        // A job sheet item reaches its client in two steps: its job code finds the job, and the
        // job's Client field finds the name. A missing job gives null.
        CRecord* job = mRelated.Fetch(kJobTable, RecordText(basisRecord, JobSheetFields::Job));
        return job ? mRelated.Fetch(kNameTable, RecordText(*job, JobFields::Client)) : nullptr;
      }
      case kProductTable: return mRelated.Fetch(kProductTable, RecordText(basisRecord, JobSheetFields::Resource));
      case kJobTable: return mRelated.Fetch(kJobTable, RecordText(basisRecord, JobSheetFields::Job));
      default: return nullptr;
    }
  }
  if (mBasis == kLedgerTable) {
    switch (table) {
      case kAccountTable: return mRelated.Fetch(kAccountTable, RecordText(basisRecord, LedgerFields::AccountCode));
      case kDepartmentTable:
        return mRelated.Fetch(kDepartmentTable, RecordText(basisRecord, LedgerFields::Department));
      default: return nullptr;
    }
  }
  return nullptr;
}

// A calculated level's text against the records of the row: the basis, the source, the
// transaction (or the ledger's account) and the record of the first calculated level's
// table; "ERROR" for a result that is not text or an expression that does not compile.
std::string CAnalysisLoader::Calculated(int level, CRecord& basisRecord, CRecord& sourceRecord,
                                        CRecord* transaction) {
  const AnalysisLevel& settings = mSettings.levels[level];
  if (!mNames[0] && !mNamesFailed) {
    // Inner tables shadow outer ones: the basis record first, then the source, the
    // transaction or account, and the first calculated level's table.
    mCalculatedTable = settings.table;
    CRecord* outer = LevelRecord(settings.table, basisRecord, sourceRecord, transaction);
    // Ledger rows are passed a null transaction, so the account takes its place in the chain.
    CRecord* parent = mBasis == kLedgerTable ? LevelRecord(kAccountTable, basisRecord, sourceRecord, transaction)
                                             : transaction;
    // Ordered from outermost to innermost. Each name space gets the one before it as parent, and
    // expressions are compiled against the last.
    CRecord* chain[4] = {outer, parent, &sourceRecord, &basisRecord};
    CNameTable* above = gNameTable;
    for (int i = 0; i < 4; ++i) {
      mNames[i].reset(new CNameTable(above, "analysis"));
      // A missing record, or one equal to its neighbour, adds no fields, but its name space is
      // still created so that the chain stays four deep. If the first calculated level is on the
      // transaction table, for example, the first two entries are the same record and its fields
      // are added once.
      if (chain[i] && (i == 0 || chain[i] != chain[i - 1])) AddRecordFields(mNames[i].get(), chain[i], false);
      above = mNames[i].get();
    }
  }
  if (!mNames[3]) return "ERROR";
  // The first calculated level's record follows the row (its fields were bound to the
  // record object the related-record cache keeps for that table).
  if (mCalculatedTable >= 0) LevelRecord(mCalculatedTable, basisRecord, sourceRecord, transaction);
  // Compiled at the level's first row and reused for later ones, so a bad expression is logged
  // once per load and not once per row.
  if (!mExpressions[level]) {
    mExpressions[level] = std::make_unique<CompiledExpression>(mNames[3].get());
    if (!mExpressions[level]->Compile(settings.expression.c_str())) {
      LogMessage("[ERROR] bad analysis expression: %s", settings.expression.c_str());
    }
  }
  ScriptValue& value = mExpressions[level]->Evaluate();
  // The text is copied before Release, since value is a reference into the expression's result. A
  // number is not converted: it gives "ERROR".
  std::string text = value.kind == kValueText ? std::string(value.Text()) : "ERROR";
  mExpressions[level]->Release();
  return CutUTF8(text, kShortKeyText);
}

bool CAnalysisLoader::PutKeys(CRecord& basisRecord, CRecord& sourceRecord, CRecord* transaction,
                              std::int16_t period) {
  // With both directions included, a transaction type level is reduced to "In" and "Out";
  // otherwise the two-letter codes are kept.
  const bool both = (mSettings.flags & kAnalysisIncludeIncome) && (mSettings.flags & kAnalysisIncludeOutgoings);
  for (int i = 0; i < mSettings.levelCount; ++i) {
    const AnalysisLevel& level = mSettings.levels[i];
    const AnalysisLevelForm& form = mRows.forms[i];
    // Keys of one level lie end to end, so with a 32-byte key row 3 starts at byte 96. Reserve
    // must already have made room for the row at count.
    unsigned char* key = mRows.keys[i].data() + mRows.count * form.size;
    std::memset(key, 0, std::size_t(form.size));
    if (form.calculated) {
      PutTextKey(key, form.size, Calculated(i, basisRecord, sourceRecord, transaction));
      continue;
    }
    // A ledger row has no transaction, so a level on the transaction period takes the period the
    // row was made for. This must come before the Reaches test, which would refuse the table.
    if (mBasis == kLedgerTable && level.table == kTransactionTable && level.field == TransactionFields::Period) {
      std::memcpy(key, &period, sizeof period);
      continue;
    }
    if (mBasis == kDetailTable && level.table == kTransactionTable && level.field == TransactionFields::Type &&
        transaction) {
      const std::string code = TypeCode(RecordText(*transaction, TransactionFields::Type));
      const bool out = code == "CI" || code == "CP";
      // With both set, CI and CP give "Out" and CR and DI give "In"; another code stays as it is.
      // With income alone, DI remains "DI".
      PutTextKey(key, form.size, both && (out || code == "CR" || code == "DI") ? (out ? "Out" : "In") : code);
      continue;
    }
    // The code comes from GetAccountCode, as in LevelRecord, so that the key and the account
    // fetched for the same line agree.
    if (mBasis == kDetailTable && level.table == kDetailTable && level.field == DetailFields::Account) {
      Str255 account;
      PutTextKey(key, form.size, PStrToString(static_cast<CDetail&>(basisRecord).GetAccountCode(account)));
      continue;
    }
    // An unreachable table is an error in the settings and ends the whole load, unlike a related
    // record that is merely absent, which gives an empty key or "-".
    if (!Reaches(level.table, sourceRecord.TableNumber())) {
      LogMessage("[ERROR] AnalysisLoad: file %d/%d", int(level.table), int(level.field));
      return false;
    }
    CRecord* record = LevelRecord(level.table, basisRecord, sourceRecord, transaction);
    if (!record) {
      if (mBasis == kLedgerTable) PutTextKey(key, form.size, "-");
      continue;  // a related record that does not exist: an empty key
    }
    // The label text is stored instead of the colour number, so rows sort and group by label; two
    // colours with the same label fall into one group. The default label is used when the document
    // supplies none.
    if (form.colour) {
      Str255 label;
      const std::int16_t colour = std::int16_t(RawField16(*record, std::int16_t(level.field)));
      if (!DocumentColourLabel(level.table, colour, label))
        StringToPStr(DefaultColourLabel(colour), label);
      PutTextKey(key, form.size, PStrToString(label));
    } else if (form.longText) {
      Str255 text;
      record->GetShortFieldText(std::int16_t(level.field), text, kShortKeyText);
      PutTextKey(key, form.size, PStrToString(text));
    } else {
      unsigned char raw[kLongTextChunk + 1] = {0};
      record->GetRawField(std::int16_t(level.field), raw);
      // The copy is bounded by the key and by the buffer. The buffer starts zeroed, so a field
      // shorter than its key leaves zeros behind it.
      std::memcpy(key, raw, std::size_t(std::min<std::int16_t>(form.size, kLongTextChunk)));
      // As stored, "EX" would sort before "IN"; rewritten as "OU" it sorts after. When the job
      // sheet is itself the source, the stored code is kept.
      if (level.table == kJobSheetTable && sourceRecord.TableNumber() != kJobSheetTable &&
          level.field == JobSheetFields::Type && std::memcmp(key, "EX", 2) == 0) {
        // Outgoing items sort after incoming ones.
        key[0] = 'O';
        key[1] = 'U';
      }
    }
    // For text keys the first byte is the length, so 0 means an empty text. Ledger rows show "-"
    // for it, the same as for a missing record.
    if (mBasis == kLedgerTable && form.descriptor.type == kTextField && key[0] == 0) PutTextKey(key, form.size, "-");
  }
  return true;
}

// Adds one row per accepted detail line. Type, status, date and period are judged on the parent
// transaction, while the slot stored is that of the line. False ends the load; a skipped line does
// not.
bool CAnalysisLoader::AddDetailRows(CSelection& basis, CRecord& sourceRecord) {
  Owned<CRecord> line(NewRecordForTable(kDetailTable));
  line->AttachSelection(&basis);
  const bool transactionSource = sourceRecord.TableNumber() == kTransactionTable;
  const std::uint32_t flags = mSettings.flags;
  for (std::int32_t i = 0; i < basis.Count(); ++i) {
    if (!line->LoadAt(i)) {
      LogMessage("[ERROR] skipped deleted detail record");
      continue;
    }
    if (RawField16(*line, DetailFields::Flags) & 0x8000) continue;
    // When transactions are the source, the parent is already loaded and need not be fetched for
    // each line.
    CRecord* transaction = transactionSource ? &sourceRecord
                                             : mRelated.FetchTransaction(RawField32(*line, DetailFields::ParentSeq));
    if (!transaction) continue;
    const std::string type = RecordText(*transaction, TransactionFields::Type);
    const std::string code = TypeCode(type);
    if (code == "JN") continue;
    // These tests are left out for a transaction source: there the selection decides which types
    // take part, and Load has already applied the posted test.
    if (!transactionSource) {
      const std::string status = RecordText(*transaction, TransactionFields::Status);
      if (!(flags & kAnalysisIncludeUnposted) && !StartsWith(status, "P")) continue;
      if ((code == "CR" || code == "DI") && !(flags & kAnalysisIncludeIncome)) continue;
      if ((code == "CP" || code == "CI") && !(flags & kAnalysisIncludeOutgoings)) continue;
      if (code == "PO" || code == "QU" || code == "SO") continue;
    }
    // Uses the full type, since TypeCode hides a third letter: a plain "CP" passes, while "CP"
    // followed by another letter is skipped. This holds for transaction sources too.
    if (type.size() >= 3 && (code == "CP" || code == "CR")) continue;
    const Date1904 date = RawField32(*transaction, TransactionFields::TransDate);
    const auto period = std::int16_t(RawField16(*transaction, TransactionFields::Period));
    if (!InInterval(date, period)) continue;
    // Order matters: Reserve may move the arrays, PutKeys writes into them at count, and StoreRow
    // then raises count.
    if (!Reserve(1)) return false;
    if (!PutKeys(*line, sourceRecord, transaction, period)) return false;
    StoreRow(std::int32_t(RawField32(*line, 0)), period);
  }
  return true;
}

// Adds one row per accepted job sheet item. Unlike detail lines, items carry their own type,
// status, date and period, so no parent is consulted, and the tests also apply when the job sheet
// is the source.
bool CAnalysisLoader::AddJobSheetRows(CSelection& basis, CRecord& sourceRecord) {
  Owned<CRecord> item(NewRecordForTable(kJobSheetTable));
  item->AttachSelection(&basis);
  const std::uint32_t flags = mSettings.flags;
  for (std::int32_t i = 0; i < basis.Count(); ++i) {
    if (!item->LoadAt(i)) continue;
    const std::string type = RecordText(*item, JobSheetFields::Type);
    const std::string status = RecordText(*item, JobSheetFields::Status);
    // Each flag rules out one exact value, so an item whose type is neither "IN" nor "EX" passes
    // both type tests.
    if (!(flags & kAnalysisIncludeIncome) && type == "IN") continue;
    if (!(flags & kAnalysisIncludeOutgoings) && type == "EX") continue;
    if (!(flags & kAnalysisIncludeUnbilled) && status == "PE") continue;
    if (!(flags & kAnalysisIncludeProcessed) && status == "PR") continue;
    const auto period = std::int16_t(RawField16(*item, JobSheetFields::Period));
    if (!InInterval(RawField32(*item, JobSheetFields::Date), period)) continue;
    if (!Reserve(1)) return false;
    if (!PutKeys(*item, sourceRecord, nullptr, period)) return false;
    StoreRow(std::int32_t(RawField32(*item, 0)), period);
  }
  return true;
}

// Adds one row per ledger record and period, so a record over periods 3 to 5 gives three rows with
// the same slot, told apart by their period. Without installed periods there is no way to step
// through the interval, and the load fails.
bool CAnalysisLoader::AddLedgerRows(CSelection& basis, CRecord& sourceRecord) {
  const CPeriods* periods = CPeriods::Installed();
  if (!periods) return false;
  Owned<CRecord> record(NewRecordForTable(kLedgerTable));
  record->AttachSelection(&basis);
  auto& ledger = static_cast<CLedger&>(*record);
  // Notes which amounts the chosen columns show, so that a ledger counts as empty when those
  // amounts are nil, whatever its other amounts may be.
  bool movement = false, budgetA = false, budgetB = false;
  for (int c = 0; c < mSettings.columnCount; ++c) {
    const std::int32_t kind = mSettings.columns[c].kind;
    movement |= kind == 2 || kind == 5;
    budgetA |= kind == 3;
    budgetB |= kind == 4;
  }
  // When no column is of kinds 2 to 5 there is nothing to test, and records are kept even if the
  // flag for empty ledgers is off.
  const bool testEmpty = !(mSettings.flags & kAnalysisIncludeEmptyLedgers) && (movement || budgetA || budgetB);
  const std::int16_t from = mSettings.fromPeriod, to = mSettings.toPeriod;
  for (std::int32_t i = 0; i < basis.Count(); ++i) {
    if (!record->LoadAt(i)) {
      LogMessage("[ERROR] skipped deleted detail record");
      continue;
    }
    if (testEmpty) {
      bool empty = true;
      // Stops at the first period with an amount. One such period keeps the record for the whole
      // interval, including its nil periods.
      for (std::int16_t p = from; empty && p > 0 && p <= to; p = periods->AddPeriods(p, 1)) {
        // Actuals and balances within the tolerance count as nil; budgets are compared with
        // exactly zero.
        if ((movement && (std::abs(ledger.RActual(p)) > kMoneyTolerance || std::abs(ledger.RBalance(p)) > kMoneyTolerance)) ||
            (budgetA && ledger.RBudget(p, false) != 0) || (budgetB && ledger.RBudget(p, true) != 0))
          empty = false;
      }
      if (empty) continue;
    }
    // Every period of the interval, wrapping into the next year; a from after to adds none.
    for (std::int16_t p = from; p > 0 && p <= to; p = periods->AddPeriods(p, 1)) {
      if (!Reserve(1)) return false;
      if (!PutKeys(*record, sourceRecord, nullptr, p)) return false;
      StoreRow(std::int32_t(RawField32(*record, 0)), p);
    }
  }
  return true;
}

// Runs the load over the source records in selection order. False means the settings do not fit or
// a row could not be added; rows stored before that remain in mRows.
bool CAnalysisLoader::Load(CSelection* source) {
  const std::int16_t sourceTable = mSettings.sourceTable;
  if (!IsAnalysisSourceTable(sourceTable) || !source || source->TableNumber() != sourceTable) {
    LogMessage("[ERROR] bad source file for analysis");
    return false;
  }
  if (mBasis == kOffLedgerTable) return true;  // off-ledger records relate to nothing
  Owned<CSelection> basis(NewSelection(mBasis));
  // The size of the basis table is a first estimate. A basis record can give several rows, through
  // several source records or periods, so each row still reserves its own place.
  if (!basis || !Reserve(basis->TableRecordCount())) return false;
  if (!mSettings.filterExpression.empty()) {
    mPreSelection.reset(NewSelection(mBasis));
    if (!RunSearchExpression(mSettings.filterExpression.c_str(), mPreSelection.get(), false, true, nullptr, false)) {
      LogMessage("[ERROR] error in analysis filter");
      mPreSelection.reset();
    }
  }
  Owned<CRecord> sourceRecord(NewRecordForTable(sourceTable));
  sourceRecord->AttachSelection(source);
  // AddDetailRows makes no status test for a transaction source, so unposted transactions are left
  // out here.
  const bool postedOnly = sourceTable == kTransactionTable && !(mSettings.flags & kAnalysisIncludeUnposted);
  for (std::int32_t i = 0; i < source->Count(); ++i) {
    if (!sourceRecord->LoadAt(i)) continue;
    if (postedOnly && !StartsWith(RecordText(*sourceRecord, TransactionFields::Status), "P")) continue;
    // Basis records are not remembered between source records: one related to two of them gives a
    // row for each.
    RelateBasis(*sourceRecord, *basis);
    bool ok = true;
    if (mBasis == kDetailTable)
      ok = AddDetailRows(*basis, *sourceRecord);
    else if (mBasis == kJobSheetTable)
      ok = AddJobSheetRows(*basis, *sourceRecord);
    else
      ok = AddLedgerRows(*basis, *sourceRecord);
    if (!ok) return false;
  }
  return true;
}

}  // namespace

// Settles how each level's key is stored and empties the rows of any earlier load. All possible
// levels are visited, so that unused ones get size 0 and take no storage.
void PrepareAnalysisLevels(const AnalysisSettings& settings, AnalysisRows& rows) {
  const SchemaDescriptor& schema = CurrentSchema();
  for (int i = 0; i < kAnalysisMaxLevels; ++i) {
    AnalysisLevelForm form;
    const AnalysisLevel& level = settings.levels[i];
    FieldDescriptor text;
    text.type = kTextField;
    text.length = kShortKeySize;
    // The table number is checked before it indexes the schema; the order of these conditions must
    // stay.
    const bool known = level.table >= 0 && level.table < schema.tableCount &&
                       level.field < std::uint16_t(schema.tables[level.table].fieldCount);
    if (i >= settings.levelCount) {
      form.descriptor = text;
      form.size = 0;
    } else if (level.field == 0 || !known) {
      form.calculated = true;
      form.descriptor = text;
      form.size = kShortKeySize;
    } else if (schema.tables[level.table].colourField == std::int16_t(level.field)) {
      form.colour = true;
      form.descriptor = text;
      form.size = kShortKeySize;
    } else {
      form.descriptor = schema.tables[level.table].fields[level.field];
      // The schema's offset is the field's place inside a record, but a key starts at the
      // beginning of its own slot.
      form.descriptor.offset = 0;
      form.size = form.descriptor.length;
      if (form.descriptor.IsLongText()) {
        form.longText = true;
        form.descriptor = text;
        form.size = kShortKeySize;
      } else if (form.descriptor.type == kTextField && form.size < kShortKeySize) {
        // Texts that a row rewrites ("In", "Out", "-") fit in every key.
        form.size = kShortKeySize;
        // The descriptor is widened together with the size, since it is what later compares and
        // prints the key. A 6-byte text field thus gets a 32-byte key.
        form.descriptor.length = kShortKeySize;
      }
    }
    rows.forms[i] = form;
    rows.keys[i].clear();
  }
  rows.count = 0;
  rows.slots.clear();
  rows.periods.clear();
}

// The loader lives for this call alone, so its related records and compiled expressions go when it
// returns; the rows keep just keys, slots and periods. Rows are appended at count, which
// PrepareAnalysisLevels has set to 0.
bool AnalysisLoad(const AnalysisSettings& settings, CSelection* source, AnalysisRows& rows, bool quiet) {
  (void)quiet;  // runs of this program show no progress window
  CAnalysisLoader loader(settings, rows);
  return loader.Load(source);
}

// Compares level by level, the first level weighing most, and returns at the first difference.
// Zero means that all keys are equal, or that there are no levels.
int CompareAnalysisRows(const AnalysisSettings& settings, const AnalysisRows& rows, std::int64_t a,
                        std::int64_t b) {
  for (int i = 0; i < settings.levelCount; ++i) {
    const int order = schm_cmp(rows.forms[i].descriptor, rows.Key(i, a), rows.Key(i, b), 0, true);
    if (order != 0) return order;
  }
  return 0;
}

// Sorts row numbers rather than rows, then copies the parallel arrays in that order so that they
// stay in step. The sort is stable: rows with equal keys keep their loading order. A second copy
// of the rows exists until the end.
void SortAnalysisRows(const AnalysisSettings& settings, AnalysisRows& rows) {
  const int levels = settings.levelCount;
  std::vector<std::int64_t> order(std::size_t(rows.count));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::int64_t a, std::int64_t b) {
    return CompareAnalysisRows(settings, rows, a, b) < 0;
  });
  AnalysisRows sorted;
  sorted.forms = rows.forms;
  sorted.count = rows.count;
  // Sized to count exactly, so the spare room left by Reserve is dropped.
  for (int i = 0; i < levels; ++i) sorted.keys[i].resize(std::size_t(rows.count * rows.forms[i].size));
  sorted.slots.resize(std::size_t(rows.count));
  if (!rows.periods.empty()) sorted.periods.resize(std::size_t(rows.count));
  for (std::int64_t r = 0; r < rows.count; ++r) {
    // With order {2, 0, 1}, new row 0 is filled from old row 2.
    const std::int64_t from = order[std::size_t(r)];
    for (int i = 0; i < levels; ++i)
      std::memcpy(sorted.keys[i].data() + r * rows.forms[i].size, rows.Key(i, from), std::size_t(rows.forms[i].size));
    sorted.slots[std::size_t(r)] = rows.slots[std::size_t(from)];
    if (!rows.periods.empty()) sorted.periods[std::size_t(r)] = rows.periods[std::size_t(from)];
  }
  rows = std::move(sorted);
}

// Returns the one-based number of the highest level that differs between this row and the next, or
// 0 within a group. With two levels and rows A/x, A/y, B/y, the results are 2, 1 and 1. The last
// row gives 1, so that the groups of all levels close there.
int FirstChangedLevel(const AnalysisSettings& settings, const AnalysisRows& rows, std::int64_t row) {
  if (row + 1 >= rows.count) return 1;
  for (int i = 0; i < settings.levelCount; ++i)
    if (schm_cmp(rows.forms[i].descriptor, rows.Key(i, row), rows.Key(i, row + 1), 0, true) != 0) return i + 1;
  return 0;
}

// Text keys, which include calculated, colour and shortened long texts, are read by their length
// byte, so the zero padding is not returned. Other types are formatted from their binary form by
// schm_print.
std::string AnalysisKeyText(const AnalysisRows& rows, int level, std::int64_t row) {
  const AnalysisLevelForm& form = rows.forms[level];
  const unsigned char* key = rows.Key(level, row);
  if (form.descriptor.type == kTextField) return std::string(reinterpret_cast<const char*>(key + 1), key[0]);
  Str255 text = {0};
  schm_print(form.descriptor, text, key);
  return PStrToString(text);
}
