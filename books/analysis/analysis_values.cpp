/*
 * Computes the value columns of an analysis row from its basis record and turns level keys into
 * display text. The reader keeps one record object, loads the row's slot into it, takes the
 * figures from the detail or job sheet loader or from the ledger itself, then adjusts signs by the
 * income and outgoings flags. Index i of the values holds value kind i + 1, so the indexes must
 * stay in step with the basis's list of value names. Key formatting is a separate path: it starts
 * from the keys held in the rows and looks names up by code.
 */
#include "books/analysis/analysis_values.h"

#include <cmath>
#include <cstring>

#include "accounting/account_types.h"
#include "accounting/currency.h"
#include "accounting/periods.h"
#include "books/analysis/related_records.h"
#include "documents/global.h"
#include "foundation/log.h"
#include "foundation/object.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/table_lookup.h"

namespace {

constexpr std::uint16_t kForeignCurrencyLine = 0x100;
constexpr std::uint16_t kTaxInclusiveLine = 0x4;

// A sign of 0 counts as positive: (-5, 0) gives 5.
double WithSignOf(double magnitude, double sign) { return sign < 0 ? -std::abs(magnitude) : std::abs(magnitude); }

// Types are two characters packed high byte first, so "CI" is 0x4349.
bool IsPurchase(std::uint16_t type) { return type == ('C' << 8 | 'I') || type == ('C' << 8 | 'P'); }

bool IsPeriodLevel(const AnalysisLevel& level) {
  return (level.table == kTransactionTable && level.field == TransactionFields::Period) ||
         (level.table == kJobSheetTable && level.field == JobSheetFields::Period);
}

// The name each coded field describes: its table and the field holding the name.
struct NameSource {
  std::int16_t table;
  std::int16_t field;
};
// Writes source only when it returns true; callers pass it uninitialised and must not read it
// after false.
bool NameSourceOf(std::int16_t table, std::uint16_t field, NameSource& source) {
  const NameSource account{kAccountTable, AccountFields::Description};
  const NameSource department{kDepartmentTable, DepartmentFields::Description};
  const NameSource product{kProductTable, ProductFields::Description};
  const NameSource job{kJobTable, JobFields::Description};
  const NameSource name{kNameTable, NameFields::Name};
  switch (table) {
    case kAccountTable:
      if (field == AccountFields::Code) return source = account, true;
      if (field == AccountFields::Category) return source = {kGeneralTable, GeneralFields::Description}, true;
      return false;
    case kDepartmentTable: return field == DepartmentFields::Code && (source = department, true);
    case kNameTable: return field == NameFields::Code && (source = name, true);
    case kJobTable: return field == JobFields::Code && (source = job, true);
    case kProductTable: return field == ProductFields::Code && (source = product, true);
    case kTransactionTable: return field == TransactionFields::NameCode && (source = name, true);
    case kDetailTable:
      if (field == DetailFields::Account) return source = account, true;
      if (field == DetailFields::Dept) return source = department, true;
      if (field == DetailFields::StockCode) return source = product, true;
      if (field == DetailFields::JobCode) return source = job, true;
      return false;
    case kJobSheetTable:
      if (field == JobSheetFields::Job) return source = job, true;
      if (field == JobSheetFields::Resource) return source = product, true;
      if (field == JobSheetFields::CostCentre) return source = department, true;
      if (field == JobSheetFields::Account) return source = account, true;
      return false;
    default:
      return false;
  }
}

}  // namespace

// Converts a line only if multi-currency is on, the line is flagged foreign and its transaction is
// given; otherwise the amounts are taken as stored. Kind 11, the percent margin, is not worked out
// here.
AnalysisValues LoadDetailValues(CRecord& line, CRecord* transaction, bool multiCurrency) {
  AnalysisValues v{};
  const std::uint16_t flags = RawField16(line, DetailFields::Flags);
  const double gross = line.GetNumber(DetailFields::Gross);
  const double quantity = line.GetNumber(DetailFields::StockQty);
  const double storedUnit = line.GetNumber(DetailFields::UnitPrice);
  double rate = 1;
  const bool foreign = multiCurrency && (flags & kForeignCurrencyLine) && transaction;
  if (foreign) {
    rate = transaction->GetNumber(TransactionFields::ExchangeRate);
    const bool posted = transaction->GetFieldString(TransactionFields::Status).rfind('P', 0) == 0;
    // An unposted transaction may not have a rate yet, so the currency's rate for its period
    // stands in.
    if (!posted && RatesEqual(rate, 0)) {
      Str255 currency;
      StringToPStr(transaction->GetFieldString(TransactionFields::Currency), currency);
      rate = GetCurrencyRateForPeriod(currency, std::int16_t(RawField16(*transaction, TransactionFields::Period)));
    }
    // The rate is a divisor below, so a zero is logged and replaced by 1.
    if (RatesEqual(rate, 0)) {
      LogMessage("[ERROR] transaction %d has zero exchange rate", int(RawField32(line, DetailFields::ParentSeq)));
      rate = 1;
    }
  }
  v[0] = 1;
  v[1] = quantity;
  if (!foreign) {
    // Debit less credit gives the size, gross gives the sign: a credit of 100 with gross 110
    // yields 100, not -100.
    v[2] = WithSignOf(line.GetNumber(DetailFields::Debit) - line.GetNumber(DetailFields::Credit), gross);
    v[3] = line.GetNumber(DetailFields::Tax);
    v[4] = gross;
    v[5] = storedUnit;
    v[6] = line.GetNumber(DetailFields::CostPrice);
  } else {
    v[2] = WithSignOf(line.GetNumber(DetailFields::BaseCurrencyNet), gross);
    v[4] = gross / rate;
    // Tax is the remainder, so net and tax add up to the converted gross. Gross 120 at rate 1.5 is
    // 80; with a base net of 70 the tax is 10. Needs v[2] and v[4] set first.
    v[3] = v[4] - v[2];
    v[5] = storedUnit / rate;
    v[6] = line.GetNumber(DetailFields::CostPrice);
    // Only purchase lines have their cost price divided by the rate; for other types it is used as
    // stored.
    if (IsPurchase(RawField16(line, DetailFields::TransactionType))) v[6] /= rate;
  }
  // Takes the tax out of the unit price by the ratio of net to gross: net 100, gross 110 and price
  // 11 give 10. A zero gross would divide by zero, so the price then stays.
  if ((flags & kTaxInclusiveLine) && v[4] != 0) v[5] = v[2] / v[4] * v[5];
  v[7] = v[6] * quantity;
  v[8] = v[2] - v[7];
  // The discount is a percentage: 10 on 4 units at 25 gives 10.
  v[9] = line.GetNumber(DetailFields::Discount) / 100 * quantity * storedUnit;
  return v;
}

// A "BU" item is a budget: it fills only budget and variance and is not counted. Variance adds up
// to actual less budget, so a budget of 500 and a cost of 300 give -200. Percent margin stays 0.
AnalysisValues LoadJobSheetValues(CRecord& item) {
  AnalysisValues v{};
  const double cost = item.GetNumber(JobSheetFields::CostPrice);
  if (item.GetFieldString(JobSheetFields::Status) == "BU") {
    v[6] = cost;
    v[7] = -cost;
    return v;
  }
  const double value = item.GetNumber(JobSheetFields::SellPrice);
  v[0] = 1;
  v[1] = item.GetNumber(JobSheetFields::Qty);
  v[2] = cost;
  v[3] = value;
  v[4] = value - cost;
  v[7] = cost;
  return v;
}

// Holds references to the settings and rows, so both must outlive the reader. The constructor
// fills the members by position, so their order matters.
struct CAnalysisValueReader::State {
  const AnalysisSettings& settings;
  const AnalysisRows& rows;
  std::int16_t basis;
  bool multiCurrency;
  // Declared before the record attached to it, so the record is destroyed first.
  Owned<CSelection> selection;
  Owned<CRecord> record;
  // The slot now in record: -1 before the first load, -2 after a failed read.
  std::int32_t loadedSlot = -1;
  CRelatedRecords related;
};

// The basis is fixed here, while Values reads the flags afresh on each call; a change of basis
// needs a new reader.
CAnalysisValueReader::CAnalysisValueReader(const AnalysisSettings& settings, const AnalysisRows& rows)
    : mState(new State{settings, rows, AnalysisBasisTable(settings.flags),
                       gGlobal->Boolean(kBooleanMultiCurrencyEnabled), nullptr, nullptr}) {
  mState->selection.reset(NewSelection(mState->basis));
  mState->record.reset(NewRecordForTable(mState->basis));
  mState->record->AttachSelection(mState->selection.get());
}

CAnalysisValueReader::~CAnalysisValueReader() = default;

// The row indexes the slots without a range check, so it must be valid.
AnalysisValues CAnalysisValueReader::Values(std::int64_t row) {
  State& s = *mState;
  const std::int32_t slot = s.rows.slots[std::size_t(row)];
  // Successive rows on the same slot reuse the loaded record.
  if (slot != s.loadedSlot) {
    s.selection->Clear();
    s.selection->AddRecordBySlot(slot);
    s.loadedSlot = s.record->ReadCurrent() == noErr ? slot : -2;
  }
  // A failed read yields zeros, count included, and the next call for that slot tries again.
  if (s.loadedSlot != slot) return AnalysisValues{};
  CRecord& record = *s.record;
  const std::uint32_t flags = s.settings.flags;
  AnalysisValues v{};
  if (s.basis == kDetailTable) {
    CRecord* transaction = nullptr;
    if (s.multiCurrency && (RawField16(record, DetailFields::Flags) & kForeignCurrencyLine))
      transaction = s.related.FetchTransaction(RawField32(record, DetailFields::ParentSeq));
    v = LoadDetailValues(record, transaction, s.multiCurrency);
    // With income and outgoings together, purchases count against sales: a purchase of net 100
    // becomes -100. The count stays 1, and cost, margin and discount are cleared.
    if ((flags & kAnalysisIncludeIncome) && (flags & kAnalysisIncludeOutgoings) &&
        IsPurchase(RawField16(record, DetailFields::TransactionType))) {
      for (int i : {1, 2, 3, 4, 5}) v[i] = -v[i];
      for (int i : {6, 7, 8, 9}) v[i] = 0;
    }
  } else if (s.basis == kJobSheetTable) {
    v = LoadJobSheetValues(record);
    // Here the income flag alone flips the signs, so a cost of 50 becomes -50; both margins are
    // cleared.
    if (flags & kAnalysisIncludeIncome) {
      for (int i : {1, 2, 3, 6, 7}) v[i] = -v[i];
      v[4] = v[5] = 0;
    }
  } else if (s.basis == kLedgerTable) {
    auto& ledger = static_cast<CLedger&>(record);
    // The period belongs to the row, not the record, so rows sharing a slot can still give
    // different figures.
    const std::int16_t period = s.rows.periods[std::size_t(row)];
    v[0] = 1;
    v[1] = ledger.RActual(period);
    v[2] = ledger.RBudget(period, false);
    v[3] = ledger.RBudget(period, true);
    v[4] = ledger.RBalance(period);
    if (flags & kAnalysisIncludeIncome)
      for (int i : {1, 2, 3, 4}) v[i] = -v[i];
  }
  return v;
}

bool LevelHasNameColumn(const AnalysisLevel& level) {
  NameSource source;
  return level.field != 0 && NameSourceOf(level.table, level.field, source) &&
         !(level.table == kAccountTable && level.field == AccountFields::Type);
}

// Returns true if the field has a separate name to show beside its code. Type fields return false,
// as their text is replaced in place. A null key only asks the question.
bool DescribeAnalysisKey(std::int16_t table, std::uint16_t field, std::string* key) {
  if (table == kTransactionTable && field == TransactionFields::Type) {
    if (key && *key == "In") *key = "Income";
    if (key && *key == "Out") *key = "Expenses";
    return false;
  }
  if (table == kAccountTable && field == AccountFields::Type) {
    if (key && key->size() == 2) {
      Str255 name;
      AccountTypeName(std::uint16_t(std::uint8_t((*key)[0]) << 8 | std::uint8_t((*key)[1])), name);
      if (name[0]) *key = PStrToString(name);
    }
    return false;
  }
  NameSource source;
  if (!NameSourceOf(table, field, source)) return false;
  if (!key || key->empty()) return true;
  std::string code = *key;
  // Category records are looked up with a "C" before the code: "10" becomes "C10".
  if (table == kAccountTable && field == AccountFields::Category) code = "C" + code;
  Str255 lookup;
  StringToPStr(code, lookup);
  // Receives a length byte followed by the text. Zero filling makes the name empty if the lookup
  // writes nothing.
  unsigned char buffer[1030] = {0};
  LookupRecordByCode(source.table, source.field, lookup, buffer, sizeof buffer - 1);
  std::string name(reinterpret_cast<const char*>(buffer + 1), buffer[0]);
  if (name.empty()) return true;  // no record: the key stays
  // A tab inside a name would split the cell, since tabs separate code and name in the output.
  for (char& c : name)
    if (std::uint8_t(c) < 0x20) c = ' ';
  *key = name;
  return true;
}

// The level counts from 0 here, unlike in SetAnalysisLevelField.
std::string FormatAnalysisKey(const AnalysisSettings& settings, const AnalysisRows& rows, int level,
                              std::int64_t row, bool withName) {
  const AnalysisLevel& definition = settings.levels[level];
  std::string text;
  // Unless the key is held as text, it is a 16-bit period number; copying the bytes avoids any
  // need for alignment. With no periods installed the text is empty.
  if (IsPeriodLevel(definition) && rows.forms[level].descriptor.type != kTextField) {
    std::int16_t period = 0;
    std::memcpy(&period, rows.Key(level, row), sizeof period);
    Str255 name = {0};
    if (const CPeriods* periods = CPeriods::Installed()) periods->GetPeriodAndYearName(period, name);
    text = PStrToString(name);
  } else {
    text = AnalysisKeyText(rows, level, row);
  }
  // Anything but "IN", even an empty key, reads as outgoings.
  if (definition.table == kJobSheetTable && definition.field == JobSheetFields::Type)
    return text == "IN" ? "Income" : "Outgoings";
  const bool full = settings.flags & kAnalysisShowFullNames;
  const bool typeLevel = definition.table == kTransactionTable && definition.field == TransactionFields::Type;
  // Transaction types are described even without the full names flag; calculated levels and
  // colours keep their plain text.
  if (definition.field == 0 || rows.forms[level].colour || (!full && !typeLevel)) return text;
  std::string described = text;
  const bool named = DescribeAnalysisKey(definition.table, definition.field, &described);
  // Gives two cells, such as "200", tab, "Sales". If no record is found the code fills both, so
  // the number of cells stays the same.
  if (named && withName && full) return text + "\t" + described;
  return described;
}
