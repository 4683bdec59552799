// The transaction importer's values of the map (transaction_importer.h): fixed values and
// the new records' folded ones, a cell's text stashed into its field (resolved once per
// text where the field allows), calculated expressions, and the mends that fit a text to
// its field.
#include "import/transaction_importer.h"

#include <cstring>

#include "foundation/pstring.h"
#include "import/import_fast_paths.h"
#include "import/transaction_fields.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/transaction.h"
#include "script/record_evaluation.h"
#include "script/parser.h"
#include "script/script_value.h"
#include "script/value_conversions.h"
#include "storage/schema.h"

namespace {

constexpr std::size_t kRecurrenceMax = 31;

}  // namespace

void CImportTrn::StashFixedValues() {
  const auto fitted = [this](const CMapEntry& entry, Str255& text) {
    text[0] = 0;
    if (entry.text) StringToPStr(*entry.text, text);
    FitToField(text, entry.table, entry.field);
  };
  if (!gFastPaths.import) {
    for (const CMapEntry& entry : mMap.entries) {
      if (entry.kind != kMapFixedValue) continue;
      Str255 text;
      fitted(entry, text);
      StashValue(entry, text);
    }
    return;
  }
  if (!mFixedReady) PrepareFixedValues();
  mGivenName.MarkAll(mFixedNameMarks);
  mAssigned.MarkAll(mFixedAssigned);
  for (std::size_t line = 0; line < mGivenDetail.size() && line < mFixedDetailGiven.size(); ++line)
    mGivenDetail[line] |= mFixedDetailGiven[line];
  CRecord& trans = Trans();
  for (SFixedValue& fixed : mFixedValues) {
    const CMapEntry& entry = *fixed.entry;
    if (!fixed.bytes.Resolved()) {
      if (fixed.fitEachTime) fitted(entry, fixed.text);
      StashValue(entry, fixed.text);
    } else if (entry.table == kTransactionTable) {
      fixed.bytes.Apply(trans);
    } else if (entry.table == kNameTable) {
      fixed.bytes.Apply(*mNameTemplate);
    } else {
      ForEachLineOf(EntryLine(entry), [&](std::int32_t position) { fixed.bytes.Apply(ReadLineAt(position)); });
    }
  }
}

void CImportTrn::PrepareFixedValues() {
  // A text is fitted to its field once a pass; a name code's fitting warns, so it is
  // fitted for every transaction.
  mFixedValues.clear();
  mFoldedValues.clear();
  mFixedNameMarks.Clear();
  mNameAsCleared.Clear();
  mNameSpansReady = false;
  mFixedAssigned.Clear();
  mFixedDetailGiven.assign(mGivenDetail.size(), {});
  for (const CMapEntry& entry : mMap.entries) {
    if (entry.kind != kMapFixedValue) continue;
    SFixedValue fixed;
    fixed.entry = &entry;
    fixed.fitEachTime = entry.table == kTransactionTable && entry.field == TransactionFields::NameCode;
    if (!fixed.fitEachTime) {
      fixed.text[0] = 0;
      if (entry.text) StringToPStr(*entry.text, fixed.text);
      FitToField(fixed.text, entry.table, entry.field);
    }
    // Marking only changes no record and reads nothing, so all are marked at once.
    if (!fixed.fitEachTime && entry.table == kNameTable && KeepsCleared(entry, fixed.text)) {
      mFixedNameMarks.Mark(entry.field);
      mNameAsCleared.Mark(entry.field);
      continue;
    }
    // StashValue does nothing with a line past the map's lines, or a field past
    // OriginalUnitCost or one its table does not have: such a value is left out.
    const CRecord* own = entry.table == kTransactionTable ? &Trans()
                         : entry.table == kNameTable      ? mNameTemplate.get()
                                                          : nullptr;
    if ((entry.table != kDetailTable && !own) || entry.field < kRecordHeaderFields ||
        (own && entry.field >= own->Table()->fieldCount) ||
        (entry.table == kDetailTable && (EntryLine(entry) > mHighestLine || entry.field > DetailFields::OriginalUnitCost)))
      continue;
    // StashValue stashes a recurrence and a line's description otherwise.
    const bool special = (entry.table == kTransactionTable && entry.field == TransactionFields::Recurring) ||
                         (entry.table == kDetailTable && entry.field == DetailFields::Description);
    if (!fixed.fitEachTime && !special && fixed.bytes.Resolve(entry.table, entry.field, fixed.text)) {
      if (entry.table == kTransactionTable) mFixedAssigned.Mark(entry.field);
      if (entry.table == kNameTable) mFixedNameMarks.Mark(entry.field);
      const std::size_t line = std::size_t(EntryLine(entry));
      if (entry.table == kDetailTable && line >= 1 && line < mFixedDetailGiven.size() && entry.field < 64)
        mFixedDetailGiven[line].set(std::size_t(entry.field));
      if (FoldsIntoNew(entry)) {
        if (entry.table == kNameTable) mNameAsCleared.Mark(entry.field);
        mFoldedValues.push_back(fixed);
        continue;
      }
    }
    mFixedValues.push_back(fixed);
  }
  mFixedReady = true;
}

bool CImportTrn::FoldsIntoNew(const CMapEntry& entry) const {
  // The reading stashes the transaction's currency into the name; with a key column the
  // calculations before the fixed values run as the lines are read.
  if (entry.table != kNameTable && entry.table != kDetailTable) return false;
  if (entry.table == kNameTable && entry.field == NameFields::Currency) return false;
  if (mMap.keyField != 0 && !mEntriesByKind.before.empty()) return false;
  for (const CMapEntry& other : mMap.entries) {
    if (&other == &entry || other.table != entry.table || other.field != entry.field) continue;
    if (entry.table != kDetailTable || other.kind != kMapFixedValue || EntryLine(other) == EntryLine(entry)) return false;
  }
  return true;
}

void CImportTrn::ApplyFolded(CRecord& record, std::int16_t table, std::int16_t mapLine) const {
  for (const SFixedValue& fixed : mFoldedValues)
    if (fixed.entry->table == table && (table != kDetailTable || EntryLine(*fixed.entry) == mapLine))
      fixed.bytes.Apply(record);
}

bool CImportTrn::KeepsCleared(const CMapEntry& entry, ConstStr255Param text) const {
  // The name template is cleared for every transaction and then takes only its columns,
  // the transaction's currency and the map's other entries before the fixed values; the
  // transaction takes its Type and Contra placeholders before its columns.
  if (entry.table == kNameTable ? entry.field == NameFields::Currency
                                : entry.table != kTransactionTable || entry.field == TransactionFields::Type ||
                                      entry.field == TransactionFields::Contra ||
                                      entry.field == TransactionFields::Recurring)
    return false;
  for (const CMapEntry& other : mMap.entries)
    if (&other != &entry && other.table == entry.table && other.field == entry.field) return false;
  CStashedBytes bytes;
  return bytes.Resolve(entry.table, entry.field, text) && bytes.KeepsCleared();
}

void CImportTrn::StashValue(const CMapEntry& entry, ConstStr255Param text) {
  if (entry.table == kTransactionTable) {
    if (entry.field < kRecordHeaderFields || entry.field >= Trans().Table()->fieldCount) return;
    if (entry.field == TransactionFields::Recurring)
      mRecurrence = CutUTF8(PStrToString(text), kRecurrenceMax);
    else if (!StashResolved(entry, text, Trans()))
      Trans().Stash(entry.field, text);
    NoteAssigned(entry.field);
  } else if (entry.table == kDetailTable) {
    const std::int16_t mapLine = EntryLine(entry);
    if (mapLine > mHighestLine || entry.field < kRecordHeaderFields || entry.field > DetailFields::OriginalUnitCost) return;
    ForEachLineOf(mapLine, [&](std::int32_t position) {
      CDetail& line = ReadLineAt(position);
      if (entry.field == DetailFields::Description)
        line.SetTextFromString(entry.field, PStrToString(text), kLongFieldMax);
      else if (!StashResolved(entry, text, line))
        line.Stash(entry.field, text);
    });
    NoteDetailGiven(mapLine, entry.field);
  } else if (entry.table == kNameTable) {
    if (entry.field < kRecordHeaderFields || entry.field >= mNameTemplate->Table()->fieldCount) return;
    if (!StashResolved(entry, text, *mNameTemplate)) mNameTemplate->Stash(entry.field, text);
    mGivenName.Mark(entry.field);
  }
}

CImportTrn::SResolvedStash& CImportTrn::ResolvedStashOf(const CMapEntry& entry) {
  if (mResolvedStashes.size() != mMap.entries.size()) SizeResolvedStashes();
  return mResolvedStashes[std::size_t(&entry - mMap.entries.data())];
}

[[gnu::cold]] void CImportTrn::SizeResolvedStashes() { mResolvedStashes.assign(mMap.entries.size(), {}); }

bool CImportTrn::EmptyCellKeepsCleared(const CMapEntry& entry) {
  if (!gFastPaths.import) return false;
  SResolvedStash& resolved = ResolvedStashOf(entry);
  if (resolved.emptyKeepsCleared < 0) {
    Str255 text = {0};
    FitToField(text, entry.table, entry.field);
    resolved.emptyKeepsCleared = text[0] == 0 && KeepsCleared(entry, text) ? 1 : 0;
  }
  return resolved.emptyKeepsCleared == 1;
}

bool CImportTrn::StashResolved(const CMapEntry& entry, ConstStr255Param text, CRecord& record) {
  // A fixed value, or an empty cell of a column: the same text into the same field each
  // time, its bytes worked out once a pass. A column's other texts: those it repeats.
  if (!gFastPaths.import) return false;
  const CMapEntry* first = mMap.entries.data();
  if (&entry < first || &entry >= first + mMap.entries.size()) return false;
  SResolvedStash& resolved = ResolvedStashOf(entry);
  if (entry.kind != kMapFixedValue && text[0] != 0) return resolved.repeated.Apply(entry.table, entry.field, text, record);
  const CStashedBytes& bytes = ResolvedBytes(resolved, entry, text);
  if (!bytes.Resolved()) return false;
  bytes.Apply(record);
  return true;
}

const CStashedBytes& CImportTrn::ResolvedBytes(SResolvedStash& resolved, const CMapEntry& entry, ConstStr255Param text) {
  if (!resolved.tried || std::memcmp(resolved.text, text, std::size_t(text[0]) + 1) != 0) {
    std::memcpy(resolved.text, text, std::size_t(text[0]) + 1);
    resolved.bytes.Resolve(entry.table, entry.field, text);
    resolved.tried = true;
  }
  return resolved.bytes;
}

bool CImportTrn::StashExpression(std::int16_t table, std::int16_t field, std::int16_t line,
                                 const std::string& expression) {
  SavedFlagRestorer noSideEffects;
  // The expression's value as text, with the detail line its Detail.* names read.
  const auto evaluate = [&](CDetail* current, std::string& text) {
    mCurrentLine = current;
    CParser parser;
    ScriptValue value;
    const bool evaluated = EvaluateCalculated(parser, expression, value);
    mCurrentLine = nullptr;
    if (!evaluated) return false;
    ValueToText(parser.Modes(), value, kFormatDefault, 0);
    text = value.IsText() ? std::string(value.Text()) : std::string();
    value.Clear();
    parser.ReleaseOperands();
    return true;
  };
  const auto fitted = [&](const std::string& text, Str255 stored) {
    StringToPStr(text, stored);
    FitToField(stored, table, field);
  };
  if (table == kDetailTable) {
    // Each line of the entry's map line evaluates it with itself current (with a key
    // column, the line just read alone).
    const std::int16_t mapLine = std::int16_t(line == 0 ? 1 : line);
    if (mapLine > mHighestLine || field < kRecordHeaderFields || field > DetailFields::OriginalUnitCost) return true;
    std::vector<std::int32_t> positions;
    if (mMap.keyField != 0) {
      if (LineCount() > 0) positions.push_back(LineCount());
    } else {
      positions = LinesOf(mapLine);
    }
    for (const std::int32_t position : positions) {
      CDetail& current = Line(position);
      std::string text;
      if (!evaluate(&current, text)) return false;
      if (field == DetailFields::Description) {
        current.SetTextFromString(field, text, kLongFieldMax);
      } else {
        Str255 stored;
        fitted(text, stored);
        current.Stash(field, stored);
      }
    }
    NoteDetailGiven(mapLine, field);
    return true;
  }
  std::string text;
  if (!evaluate(LineCount() > 0 ? &Line(LineCount()) : nullptr, text)) return false;
  if (table == kTransactionTable && field == TransactionFields::Description) {
    Trans().SetTextFromString(field, text, kLongFieldMax);
    NoteAssigned(field);
    return true;
  }
  Str255 stored;
  fitted(text, stored);
  StashValue(CMapEntry{table, field, line, kMapFixedValue, 0, std::nullopt}, stored);
  return true;
}

CImportTrn::ETextMend CImportTrn::TextMendOf(std::int16_t table, std::int16_t field) {
  if (table == kTransactionTable) {
    if (field == TransactionFields::OurRef || field == TransactionFields::TheirRef) return ETextMend::kReference;
    if (field == TransactionFields::Type || field == TransactionFields::Contra) return ETextMend::kCode;
    if (field == TransactionFields::NameCode) return ETextMend::kNameCode;
  } else if (table == kDetailTable) {
    if (field == DetailFields::Account || field == DetailFields::Dept || field == DetailFields::TaxCode ||
        field == DetailFields::StockCode || field == DetailFields::JobCode)
      return ETextMend::kLineCode;
  } else if (table == kNameTable && field == NameFields::ProductPricing) {
    return ETextMend::kPricing;
  }
  return ETextMend::kNone;
}

void CImportTrn::FitToField(StringPtr text, std::int16_t table, std::int16_t field) {
  if (gFastPaths.import && text[0] == 0) return;  // nothing to cut, upper-case or mend
  const bool longText = (table == kTransactionTable &&
                         (field == TransactionFields::Description || KeepsCarriageReturns(field))) ||
                        (table == kDetailTable && field == DetailFields::Description);
  if (!longText) CImport::FitToField(text, table, field);
  // Only references, codes and the price code are mended: other fields keep the cut text,
  // and no string is made for them.
  using EMend = ETextMend;
  const EMend mend = TextMendOf(table, field);
  if (mend == EMend::kNone) return;
  // A code of printable ASCII without lower case, blanks or '@' (most) is left as it is by every mend.
  if (gFastPaths.import && (mend != EMend::kNameCode || text[0] <= TransactionTextMax::NameCode) &&
      std::all_of(text + 1, text + 1 + text[0], [](unsigned char c) {
        return c > ' ' && c < 0x7F && c != '@' && !(c >= 'a' && c <= 'z');
      }))
    return;
  std::string value = PStrToString(text);
  auto controlsToUnderscore = [&value]() {
    for (char& c : value)
      if (c == '@' || static_cast<unsigned char>(c) < 32) c = '_';
  };
  auto blanksToUnderscore = [&value]() {
    bool changed = false;
    for (char& c : value)
      if (c == ' ' || c == '@') {
        c = '_';
        changed = true;
      }
    return changed;
  };
  if (mend == EMend::kReference) {
    controlsToUnderscore();
  } else if (mend == EMend::kCode) {
    controlsToUnderscore();
    value = UpperText(value);
  } else if (mend == EMend::kNameCode) {
    if (value.size() > TransactionTextMax::NameCode) {
      value = CutUTF8(value, TransactionTextMax::NameCode);
      if (mPass == 0) Warn(kMsgTrnCodeTooLong);
    }
    if (blanksToUnderscore()) Warn(kMsgTrnCodeHadBlanks);
    controlsToUnderscore();
    value = UpperText(value);
  } else if (mend == EMend::kLineCode) {
    value = UpperText(value);
    blanksToUnderscore();
  } else {
    value = UpperText(value);
  }
  StringToPStr(value, text);
}

