// The transaction importer's column steps: what the reading of a line does with each
// column's empty cell, decided once a pass from the column's entry (transaction_importer.h).
// A wide file leaves most of its columns empty on every line; their steps are a mark or a
// copy of bytes instead of ReadCell's decisions and conversions, in the same column order.
// A filled cell whose text the scanner's delivery and FitToField would leave as it is (a
// plain text: no control byte, nothing to cut, upper-case or mend, well-formed UTF-8) is
// taken from the scanner's split line into its field's place, in one copy for a text and
// through the field's codec for any other kind; any other text is read by ReadCell. What the
// steps decide for a line depends only on the line's shape (which fields are empty, how many
// there are): the work done for a shape is kept as its plan, and the next lines of that shape
// have the plan's work done without the steps' tests.
#include <algorithm>
#include <array>
#include <cstring>

#include "foundation/short_move.h"
#include "import/import_fast_paths.h"
#include "import/transaction_fields.h"
#include "import/transaction_importer.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "storage/field_codec.h"
#include "storage/schema.h"
#include "storage/text_scanner.h"

namespace {

// Of each byte of a cell: whether the text stays plain with it.
constexpr std::uint8_t kPlainRefused = 0;  // the reading or the fitting may change the text
constexpr std::uint8_t kPlainByte = 1;
constexpr std::uint8_t kPlainInUTF8 = 2;  // a byte of a multi-byte sequence: plain on a UTF-8 line

using PlainBytes = std::array<std::uint8_t, 256>;

// The scanner's split leaves no control byte in a field but a line break's CR and GS, which
// the reading changes; a reference's at sign and control bytes are mended, a code is
// upper-cased too (seven-bit only), a line's or a name's code has its blanks mended.
constexpr PlainBytes MakePlainBytes(CImportTrn::ETextMend mend) {
  using EMend = CImportTrn::ETextMend;
  PlainBytes bytes{};
  for (unsigned c = 0; c < 256; ++c) {
    const bool code = mend == EMend::kCode || mend == EMend::kNameCode || mend == EMend::kLineCode;
    std::uint8_t kind = c < 32 ? kPlainRefused : c < 128 ? kPlainByte : kPlainInUTF8;
    if (c == '@' && mend != EMend::kNone) kind = kPlainRefused;
    if (code && (c >= 128 || (c >= 'a' && c <= 'z'))) kind = kPlainRefused;
    if (c == ' ' && (mend == EMend::kNameCode || mend == EMend::kLineCode)) kind = kPlainRefused;
    bytes[c] = kind;
  }
  return bytes;
}

constexpr PlainBytes kPlainText = MakePlainBytes(CImportTrn::ETextMend::kNone);
constexpr PlainBytes kPlainReference = MakePlainBytes(CImportTrn::ETextMend::kReference);
constexpr PlainBytes kPlainCode = MakePlainBytes(CImportTrn::ETextMend::kCode);
constexpr PlainBytes kPlainLineCode = MakePlainBytes(CImportTrn::ETextMend::kLineCode);

}  // namespace

// A line with no control byte in its fields, in UTF-8, leaves a text plain but for the
// printable bytes the step's mending changes: none for a plain text, the at sign for a
// reference (the step's plainLine); any other text is looked at byte by byte.
inline bool CImportTrn::PlainCellText(const SColumnStep& step, bool plainLine, std::string_view text, CTextScanner& scanner) {
  using EPlainLine = SColumnStep::EPlainLine;
  if (step.plainLine != EPlainLine::kByBytes && plainLine && scanner.LineIsUTF8())
    return step.plainLine == EPlainLine::kPlain || text.find('@') == std::string_view::npos;
  std::uint8_t kinds = kPlainByte;
  for (const char c : text) {
    const std::uint8_t kind = step.plainBytes[static_cast<unsigned char>(c)];
    if (kind == kPlainRefused) return false;
    kinds |= kind;
  }
  return !(kinds & kPlainInUTF8) || scanner.LineIsUTF8();
}

void CImportTrn::PrepareColumnSteps() {
  using EEmpty = SColumnStep::EEmpty;
  mColumnSteps.clear();
  bool nameColumns = false;
  for (std::int32_t column : mEntriesByKind.columns) {
    const CMapEntry& entry = mMap.entries[std::size_t(column - 1)];
    SColumnStep step;
    step.column = column;
    step.entry = &entry;
    step.mapLine = EntryLine(entry);
    if (entry.table == kTransactionTable) {
      const bool inRange = entry.field >= kRecordHeaderFields && entry.field < Trans().Table()->fieldCount;
      step.empty = EmptyCellKeepsCleared(entry) ? EEmpty::kMark : inRange ? EEmpty::kRead : EEmpty::kNone;
      // An empty cell read is stashed as its fitted text, empty, whose bytes are worked out
      // once (but a recurrence's, kept aside).
      Str255 fitted = {0};
      if (step.empty == EEmpty::kRead && entry.field != TransactionFields::Recurring) {
        FitToField(fitted, entry.table, entry.field);
        if (fitted[0] == 0 && EmptyTextBytes(entry).Resolved()) step.bytes = &EmptyTextBytes(entry);
      }
    } else if (entry.table == kDetailTable) {
      // ReadDetailCell's own limits; a description is read whole even when empty.
      const bool inRange = step.mapLine <= mHighestLine && entry.field >= kRecordHeaderFields &&
                           entry.field <= DetailFields::OriginalUnitCost;
      if (!inRange) {
        step.empty = EEmpty::kNone;
      } else if (entry.field != DetailFields::Description && EmptyTextBytes(entry).Resolved()) {
        step.empty = EEmpty::kLineBytes;
        step.bytes = &EmptyTextBytes(entry);
      }
    } else if (entry.table == kNameTable) {
      const bool inRange = entry.field >= kRecordHeaderFields && entry.field < mNameTemplate->Table()->fieldCount;
      step.empty = inRange ? EEmpty::kRead : EEmpty::kNone;
      nameColumns = nameColumns || inRange;
    } else {
      step.empty = EEmpty::kNone;
    }
    // A column that leads nowhere has no step.
    if (step.empty == EEmpty::kNone) continue;
    PrepareFilledStep(step);
    mColumnSteps.push_back(step);
  }
  // The runs of empty texts into one map line, from their last step back: a map wider than
  // the file's lines leaves whole runs beyond every line's cells. The runs of marks, whose
  // cells most lines leave empty.
  for (SLinePlan& plan : mLinePlans) plan.shape = {};
  mMarkRuns.assign(mColumnSteps.size(), {});
  mRunBytes.assign(mColumnSteps.size(), {});
  for (std::size_t i = mColumnSteps.size(); i-- > 0;) {
    SColumnStep& step = mColumnSteps[i];
    if (step.empty == EEmpty::kMark) {
      mMarkRuns[i].Mark(step.entry->field);
      step.runLast = step.column;
      if (i + 1 == mColumnSteps.size() || mColumnSteps[i + 1].empty != EEmpty::kMark || mColumnSteps[i + 1].run == 0xFFFF)
        continue;
      const SColumnStep& next = mColumnSteps[i + 1];
      step.run = std::uint16_t(next.run + 1);
      step.runLast = next.runLast;
      mMarkRuns[i].MarkAll(mMarkRuns[i + 1]);
      continue;
    }
    if (step.empty != EEmpty::kLineBytes) continue;
    step.runColumn = step.column;
    if (step.entry->field >= 0 && step.entry->field < 64) step.runGiven.set(std::size_t(step.entry->field));
    const SColumnStep* next = i + 1 < mColumnSteps.size() ? &mColumnSteps[i + 1] : nullptr;
    if (!next || next->empty != EEmpty::kLineBytes || next->mapLine != step.mapLine || next->run == 0xFFFF) continue;
    step.run = std::uint16_t(next->run + 1);
    step.runColumn = std::min(step.column, next->runColumn);
    step.runGiven |= next->runGiven;
  }

  const Str255 empty = {0};
  CStashedBytes currency;
  mNameKeepsCleared = !nameColumns && currency.Resolve(kNameTable, NameFields::Currency, empty) && currency.KeepsCleared();
  mColumnStepsReady = true;
}

void CImportTrn::PrepareFilledStep(SColumnStep& step) {
  using EMend = ETextMend;
  const CMapEntry& entry = *step.entry;
  step.target = entry.table == kTransactionTable ? SColumnStep::ETarget::kTransaction
                : entry.table == kNameTable      ? SColumnStep::ETarget::kName
                                                 : SColumnStep::ETarget::kLine;
  // The record whose class says whether its Stash of the field is the codec's scan alone:
  // the transaction, the name template, or a line like those the reading makes.
  OwnedRecord probe;
  CRecord* record = entry.table == kTransactionTable ? &Trans() : entry.table == kNameTable ? mNameTemplate.get() : nullptr;
  // A description (the transaction's, or a line's of one value) is read whole, up to the
  // long-text limit, without its line feeds, which a plain text does not have.
  if ((entry.table == kTransactionTable && entry.field == TransactionFields::Description) ||
      (entry.table == kDetailTable && entry.field == DetailFields::Description)) {
    step.filled = SColumnStep::EFilled::kLongText;
    step.longest = kLongFieldMax;
    step.plainBytes = kPlainText.data();
    step.plainLine = SColumnStep::EPlainLine::kPlain;
    return;
  }
  if (entry.table == kDetailTable) {
    if (!mDetails.selection || !mDetails.selection->ScansFieldText()) return;
    probe = NewRecordOnSelection(kDetailTable);
    record = probe.get();
  }
  // A recurrence is kept aside, not stored.
  if (!record || (entry.table == kTransactionTable && entry.field == TransactionFields::Recurring)) return;
  const bool scans = record->StashesAsScanned(entry.field);
  const TableDescriptor* table = entry.table == kDetailTable ? mDetails.selection->Table() : record->Table();
  if (!table || entry.field >= table->fieldCount) return;
  const FieldDescriptor& def = table->fields[entry.field];
  // FitToField cuts by the schema's field: it must be the field the text is stored into.
  const TableDescriptor* schema = SchemaTable(entry.table);
  if (!schema || entry.field >= schema->fieldCount || schema->fields[entry.field].type != def.type ||
      schema->fields[entry.field].length != def.length || schema->fields[entry.field].flags != def.flags)
    return;
  const EMend mend = TextMendOf(entry.table, entry.field);
  if (mend == EMend::kPricing) return;
  if (def.type == kTextField) {
    // The fitting cuts a text to one byte less than its field (but the texts that keep their
    // line breaks); the scan copies it whole.
    if (CRecord::IsLongTextField(def) || def.length < 2) return;
    const bool uncut = entry.table == kTransactionTable && KeepsCarriageReturns(entry.field);
    step.filled = scans ? SColumnStep::EFilled::kText : SColumnStep::EFilled::kStash;
    step.longest = std::uint16_t(uncut ? 255 : std::min(def.length - 1, 255));
  } else {
    // A two-letter code is cut to two bytes; the reading delivers at most 255.
    step.filled = scans ? SColumnStep::EFilled::kScan : SColumnStep::EFilled::kStash;
    step.longest = def.type == kTwoCharField ? 2 : 255;
  }
  if (mend == EMend::kNameCode) step.longest = std::uint16_t(std::min<std::size_t>(step.longest, TransactionTextMax::NameCode));
  step.field = &def;
  step.place = def.offset - kRecordHeaderBytes;
  step.plainBytes = mend == EMend::kNone        ? kPlainText.data()
                    : mend == EMend::kReference ? kPlainReference.data()
                    : mend == EMend::kCode      ? kPlainCode.data()
                                                : kPlainLineCode.data();
  step.plainLine = mend == EMend::kNone        ? SColumnStep::EPlainLine::kPlain
                   : mend == EMend::kReference ? SColumnStep::EPlainLine::kPlainWithoutAt
                                               : SColumnStep::EPlainLine::kByBytes;
  // A date or an amount of the setting's plain shapes is scanned by a scan made for them,
  // where every byte those shapes hold is plain here.
  if (step.filled != SColumnStep::EFilled::kScan) return;
  step.scan = CDisplayScan::For(def);
  if (!step.scan.TakesOnly([&step](unsigned char c) { return step.plainBytes[c] == kPlainByte; })) step.scan = {};
}

CDetail& CImportTrn::ValueLine(SValueLine& found, std::int16_t mapLine) {
  const std::uint32_t key = (std::uint32_t(std::uint16_t(mapLine)) << 16) | ((mSubLineBase + 1) & 0xFFFF);
  if (!found.line || key != found.key) found = {key, &LineFor(mapLine, mSubLineBase + 1)};
  return *found.line;
}

void CImportTrn::ApplyRunBeyondLine(std::size_t first, SValueLine& found) {
  const SColumnStep* steps = &mColumnSteps[first];
  // The run's bytes merged in the steps' order when first applied: of all the steps that
  // start a run, lines reach beyond their cells at one or two.
  CMergedBytes& merged = mRunBytes[first];
  if (merged.Copies() == 0)
    for (std::uint16_t k = 0; k < steps->run; ++k) merged.Add(*steps[k].bytes);
  merged.Apply(ValueLine(found, steps->mapLine));
  // The marks NoteDetailGiven makes of each, at once.
  if (steps->mapLine >= 1 && std::size_t(steps->mapLine) < mGivenDetail.size())
    mGivenDetail[std::size_t(steps->mapLine)] |= steps->runGiven;
  mLineValues = std::max(mLineValues, 1u);
}

bool CImportTrn::ReadPlainCell(const SColumnStep& step, const CTextScanner::SSplitFields& fields, SValueLine& found) {
  using ETarget = SColumnStep::ETarget;
  const std::string_view text = fields.plain ? fields.PlainField(step.column) : Scanner()->SplitField(step.column);
  if (text.empty() || text.size() > step.longest) return false;
  // A date or an amount its step's scan takes: its bytes are plain, its value made aside
  // until its record is known.
  unsigned char value[8];
  const bool scanned = step.scan.Specialised() && step.scan.Scan(text, value);
  if (!scanned && !PlainCellText(step, fields.plain, text, *Scanner())) return false;
  CRecord* record = nullptr;
  if (step.target == ETarget::kTransaction) {
    record = &Trans();
  } else if (step.target == ETarget::kName) {
    record = mNameTemplate.get();
  } else {
    // One value: the line of the cell's first value, unless the lines are at their limit.
    if (mSubLineBase + 1 >= std::uint32_t(kSubLineLimit)) return false;
    record = &ValueLine(found, step.mapLine);
  }
  if (scanned) {
    MoveShortBytes(record->RecordData() + step.place, value, std::size_t(step.field->length));
  } else if (step.filled == SColumnStep::EFilled::kText) {
    unsigned char* place = record->RecordData() + step.place;
    place[0] = static_cast<unsigned char>(text.size());
    MoveShortBytes(place + 1, text.data(), text.size());
  } else {
    StorePlainText(step, text, *record);
  }
  const std::int16_t field = step.entry->field;
  if (step.target == ETarget::kTransaction) {
    NoteAssigned(field);
  } else if (step.target == ETarget::kName) {
    mGivenName.Mark(field);
  } else {
    NoteDetailGiven(step.mapLine, field);
    mLineValues = std::max(mLineValues, 1u);
  }
  return true;
}

void CImportTrn::StorePlainText(const SColumnStep& step, std::string_view text, CRecord& record) {
  const CMapEntry& entry = *step.entry;
  if (step.filled == SColumnStep::EFilled::kLongText) {
    record.SetTextFromString(entry.field, std::string(text), kLongFieldMax);
    return;
  }
  Str255 given;
  given[0] = static_cast<unsigned char>(text.size());
  std::memcpy(given + 1, text.data(), text.size());
  if (step.filled == SColumnStep::EFilled::kScan)
    schm_scan(*step.field, given, record.RecordData() + step.place);
  else if (entry.table == kNameTable || !StashResolved(entry, given, record))
    record.Stash(entry.field, given);
}

const CStashedBytes& CImportTrn::EmptyTextBytes(const CMapEntry& entry) {
  const Str255 empty = {0};
  return ResolvedBytes(ResolvedStashOf(entry), entry, empty);
}

bool CImportTrn::ShapeOf(const CTextScanner::SSplitFields& fields, bool belowLimit, SLineShape& shape) const {
  if (fields.count > 64) return false;
  shape = {fields.EmptyBits(), fields.count, mFirstLine, belowLimit};
  return true;
}

inline void CImportTrn::DoColumnWork(SColumnWork work, const CTextScanner::SSplitFields& fields, SValueLine& found) {
  const SColumnStep& step = mColumnSteps[work.step];
  switch (work.work) {
    case EColumnWork::kMarkRun:
      mAssigned.MarkAll(mMarkRuns[work.step]);
      return;
    case EColumnWork::kMarkEmpty:
      NoteAssigned(step.entry->field);
      return;
    case EColumnWork::kRunBeyond:
      ApplyRunBeyondLine(work.step, found);
      return;
    case EColumnWork::kEmptyLineBytes:
      step.bytes->Apply(ValueLine(found, step.mapLine));
      NoteDetailGiven(step.mapLine, step.entry->field);
      mLineValues = std::max(mLineValues, 1u);
      return;
    case EColumnWork::kEmptyTransBytes:
      step.bytes->Apply(Trans());
      NoteAssigned(step.entry->field);
      return;
    case EColumnWork::kCell:
      if (step.filled != SColumnStep::EFilled::kRead && ReadPlainCell(step, fields, found)) return;
      ReadCell(step.column, *step.entry);
      return;
  }
}

void CImportTrn::ReadColumns() {
  using EEmpty = SColumnStep::EEmpty;
  if (!mColumnStepsReady) PrepareColumnSteps();
  // The line's fields, split once: reading a cell changes neither the line nor its split.
  const CTextScanner::SSplitFields fields = Scanner()->SplitFields();
  // The line of the cells' first value, found once for the cells that reach it.
  SValueLine found;
  // A line of a shape met before: its plan's work. Otherwise the plan of its shape made as
  // the steps decide, the shape set once the work is all done (a cell whose reading throws
  // leaves no plan).
  const bool belowLimit = mSubLineBase + 1 < std::uint32_t(kSubLineLimit);
  SLineShape shape;
  SLinePlan* plan = nullptr;
  if (ShapeOf(fields, belowLimit, shape)) {
    for (SLinePlan& kept : mLinePlans) {
      if (!(kept.shape == shape)) continue;
      for (const SColumnWork work : kept.works) DoColumnWork(work, fields, found);
      return;
    }
    plan = &mLinePlans[mNextLinePlan];
    mNextLinePlan = (mNextLinePlan + 1) % kLinePlans;
    plan->shape = {};
    plan->works.clear();
  }
  const auto work = [&](EColumnWork what, std::size_t step) {
    const SColumnWork done{what, std::uint32_t(step)};
    if (plan) plan->works.push_back(done);
    DoColumnWork(done, fields, found);
  };
  for (std::size_t i = 0; i < mColumnSteps.size(); ++i) {
    if (mColumnSteps[i].empty == EEmpty::kMark && mFirstLine) {
      // The run's cells tested in one walk: its marks made at once when all are empty, else
      // those before its first filled cell, which is read. On a plain line the run is seen
      // all empty without the walk when every field from its first column to its last is
      // empty (a column between two of its steps has no step).
      const SColumnStep& first = mColumnSteps[i];
      std::size_t empties = fields.plain && fields.PlainFieldsEmpty(first.column, first.runLast) ? first.run : 0;
      while (empties < first.run && fields.Empty(mColumnSteps[i + empties].column)) ++empties;
      if (empties == first.run) {
        work(EColumnWork::kMarkRun, i);
        i += first.run - 1;
        continue;
      }
      for (std::size_t k = 0; k < empties; ++k) work(EColumnWork::kMarkEmpty, i + k);
      i += empties;
    }
    const SColumnStep& step = mColumnSteps[i];
    if (step.empty == EEmpty::kLineBytes && belowLimit) {
      if (step.run > 1 && step.runColumn > fields.count) {
        work(EColumnWork::kRunBeyond, i);
        i += step.run - 1;
        continue;
      }
      if (fields.Empty(step.column)) {
        work(EColumnWork::kEmptyLineBytes, i);
        continue;
      }
    }
    if (step.empty == EEmpty::kRead && step.bytes && fields.Empty(step.column)) {
      work(EColumnWork::kEmptyTransBytes, i);
      continue;
    }
    work(EColumnWork::kCell, i);
  }
  if (plan) plan->shape = shape;
}

bool CImportTrn::StashNameCurrency() {
  // An empty currency, which changes nothing in a template no column filled, is not stashed
  // on a transaction's first line; a gathered transaction's later lines find the template
  // as the earlier lines and their calculations left it.
  CTransaction& trans = Trans();
  if (gFastPaths.import && mColumnStepsReady && mNameKeepsCleared && mFirstLine &&
      !trans.Field(TransactionFields::Currency).IsLongText()) {
    Str255 text = {0};
    if (trans.ShortFieldText(TransactionFields::Currency, text)[0] == 0) return true;
  }
  StashText(*mNameTemplate, NameFields::Currency, Text(trans, TransactionFields::Currency));
  return false;
}
