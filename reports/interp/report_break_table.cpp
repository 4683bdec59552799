// Break tables and sub-summaries: the break keys of ledgers, their descriptions, the
// heading style of group levels, the Sort popup's one-click choices, and the two passes of
// CRGTerp::RunSubSummary with the table's headings, subtotals and details.
#include "reports/interp/report_break_table.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "accounting/account_types.h"
#include "foundation/pstring.h"
#include "platform/tsv_table.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "reports/interp/data/sub_summary_choices_table.h"
#include "reports/interp/report_interpreter.h"
#include "reports/interp/report_record_search.h"
#include "reports/report_device.h"
#include "reports/report_ruler.h"
#include "storage/schema.h"

using reports_interp_data::kSubSummaryChoicesTable;

namespace {

// Groups ledgers by giving each a key of fixed-width level texts, sorting the keys and watching
// where neighbours differ. RunSubSummary drives both passes: the first filters ledgers and
// collects keys, the second adds each ledger's values to the deepest level of a CBreakTable and
// prints a group's line only once the group has ended. Each subtotal is added to the level above
// and then cleared, so levels must be closed from the deepest outwards. Heading and subtotal
// formulas read the table through mBreakTable, so the table records its current level and group
// before evaluating them.
constexpr std::size_t kMaxBreakKey = 255;

// A negative length counts as 0 and a long one as 255, so the code that offsets, cuts and pads by
// level length agrees on one width.
std::size_t LevelLength(const SubSummaryLevel& level) {
  return level.length < 0 ? 0 : std::min<std::size_t>(std::size_t(level.length), kMaxBreakKey);
}

// Adds up the widths before the level: with widths 7, 3 and 2, level 2 starts at byte 10. The
// level may be one past the last, which gives the width of the whole key.
std::size_t LevelOffset(const SubSummarySpec& spec, int level) {
  std::size_t offset = 0;
  for (int l = 0; l < level; ++l) offset += LevelLength(spec.levels[std::size_t(l)]);
  return offset;
}

// Only a to z change, so the bytes of multi-byte UTF-8 characters pass through and the result does
// not depend on the locale.
char FoldAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// -1, 0 or 1 as a is before, equal to or after b with ASCII letters folded.
int CompareFolded(const std::string& a, const std::string& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Compared as unsigned bytes, non-ASCII characters sort after ASCII ones even where char is
    // signed.
    const unsigned char x = static_cast<unsigned char>(FoldAscii(a[i]));
    const unsigned char y = static_cast<unsigned char>(FoldAscii(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  // The shared bytes match, so the shorter text comes first: "AB" is before "abc".
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}


// The name field of the first record of the table whose code field begins with prefix.
std::string FirstNameWithPrefix(std::int16_t table, std::int16_t codeField, std::int16_t nameField,
                                const std::string& prefix) {
  Owned<CSelection> selection(NewSelection(table));
  if (!selection) return {};
  Owned<CRecord> record(NewRecordForTable(table));
  record->AttachSelection(selection.get());
  if (SearchFieldText(*selection, kSearchNew, codeField, prefix + "@") != noErr || selection->Count() == 0)
    return {};
  // Sorting makes record 0 the lowest matching code: prefix 40 with codes 4010 and 4000 gives the
  // name of 4000.
  selection->SortByField(1, int(codeField), kDirectionAscending);
  return record->LoadAt(0) ? RecordFieldText(*record, nameField) : std::string();
}

std::string SchemaName(ConstStr255Param name) { return name ? PStrToString(name) : std::string(); }

}  // namespace

// ---- Break keys ----

// The field's text, empty for a field the record's table does not have (a damaged file).
static std::string LevelFieldText(CRecord& record, std::int16_t field) {
  return field >= 0 && field < record.Table()->fieldCount ? RecordFieldText(record, field) : std::string();
}

std::string BreakKeyFieldText(const SubSummarySpec& spec, int level, CRecord& ledger, CRecord& account) {
  const SubSummaryLevel& l = spec.levels[std::size_t(level)];
  std::string text;
  if (l.table == kBreakAccountTable) {
    // The ledger carries its account code, so a level on that field needs no search; other account
    // fields cost one search per ledger and level.
    text = RecordFieldText(ledger, LedgerFields::AccountCode);
    if (l.field != AccountFields::Code) {
      Str255 code = {0};
      StringToPStr(text, code);
      CSelection* accounts = account.Selection();
      // Cleared before the search, so a ledger whose account is not found gets an all-blank level
      // text instead of its account code.
      text.clear();
      if (accounts->Search(kSearchNew, AccountFields::Code, kRelationEqual, std::intptr_t(code)) == noErr &&
          accounts->Count() > 0 && account.LoadAt(0))
        text = LevelFieldText(account, l.field);
    }
  } else {
    text = LevelFieldText(ledger, l.field);
  }
  const std::size_t length = LevelLength(l);
  text = CutUTF8(text, length);
  // Padding keeps each level at its fixed offset: "AB" at length 4 becomes "AB" and two blanks.
  // The cut above keeps the subtraction from wrapping below zero.
  text.append(length - text.size(), ' ');
  return text;
}

std::string CBreakInfo::LevelText(const SubSummarySpec& spec, int level) const {
  const std::size_t offset = LevelOffset(spec, level);
  // Keys are cut at 255 bytes, so a deep level can start past the end of the key; it then has no
  // text.
  if (offset >= key.size()) return {};
  std::string text = key.substr(offset, LevelLength(spec.levels[std::size_t(level)]));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Zero means the same group down to this level; the other results say only that the keys differ,
// not which sorts first. With lengths 1 and 2, keys A10 and A20 give 0 at level 0 and 1 at level
// 1.
std::int32_t CBreakInfo::CompareUpTo(const SubSummarySpec& spec, int level, const CBreakInfo& other) const {
  const std::size_t n = LevelOffset(spec, level + 1);
  const std::string mine = CutUTF8(key, n), theirs = CutUTF8(other.key, n);
  if (CompareFolded(mine, theirs) == 0) return 0;
  if (mine.size() < theirs.size() && CompareFolded(mine, theirs.substr(0, mine.size())) == 0) return 0xFF01;
  return 1;
}

std::string BreakKeyDescription(const std::string& text, const SubSummaryLevel& level) {
  // Every code begins with an empty prefix, so without this test a blank group would take the name
  // of an unrelated record.
  if (text.empty()) return text;
  std::string found;
  if (level.table == kBreakAccountTable) {
    switch (level.field) {
      case AccountFields::Code:
        found = FirstNameWithPrefix(kAccountTable, AccountFields::Code, AccountFields::Description, text);
        break;
      case AccountFields::Group:
        // Codes in the general table carry a leading letter for their kind: S for groups, C for
        // categories, D for classifications. Group 12 is therefore searched as S12.
        found = FirstNameWithPrefix(kGeneralTable, GeneralFields::Code, GeneralFields::Description, "S" + text);
        break;
      case AccountFields::Category:
        found = FirstNameWithPrefix(kGeneralTable, GeneralFields::Code, GeneralFields::Description, "C" + text);
        break;
      default:
        break;
    }
  } else if (level.table == kBreakLedgerTable) {
    switch (level.field) {
      case LedgerFields::Department:
        found = FirstNameWithPrefix(kDepartmentTable, DepartmentFields::Code, DepartmentFields::Description, text);
        break;
      case LedgerFields::Category:
        found = FirstNameWithPrefix(kGeneralTable, GeneralFields::Code, GeneralFields::Description, "C" + text);
        break;
      case LedgerFields::Classification:
        found = FirstNameWithPrefix(kGeneralTable, GeneralFields::Code, GeneralFields::Description, "D" + text);
        break;
      case LedgerFields::Type: {
        Str255 name = {0};
        // LevelText strips trailing blanks, so a type of one letter and a blank arrives as one
        // character and gets its blank back here.
        const char second = text.size() > 1 ? text[1] : ' ';
        AccountTypeName(TwoCharCode(text[0], second), name);
        found = PStrToString(name);
        break;
      }
      default:
        break;
    }
  }
  return found.empty() ? text : found;
}

void SetBreakHeadingStyle(CRepRuler& ruler, int depth) {
  if (depth < 1 || depth > 4) return;
  static constexpr std::int16_t kLineFlags[] = {0, 0, kTabUnderline, kTabShaded, kTabShaded | kTabBoxed};
  static constexpr RepColour kLightGrey{232, 232, 232, 0};
  if (depth >= 2) ruler.rulerFlags = kLineFlags[depth];
  for (CRepTab& tab : ruler.tabs) {
    tab.style = 0x1;  // bold
    // The column's wrap bit survives while its other flags are replaced. At depth 4 the tabs are
    // only shaded; the box is set in the ruler's own flags.
    if (depth >= 2) tab.flags = std::int16_t((depth == 2 ? kTabUnderline : kTabShaded) | (tab.flags & kTabWrap));
    if (depth >= 3) {
      tab.textColour = kRepBlack;
      tab.ruleColour = kRepBlack;
      tab.backColour = kLightGrey;
    }
  }
}

bool BuildSubSummaryFromChoice(std::int32_t item, SubSummarySpec& spec) {
  const TsvTable& t = kSubSummaryChoicesTable;
  for (std::size_t row = 0; row < t.rows; ++row) {
    // A table row holds two item numbers, one for condensing and one for subtotalling by the same
    // field, so either can select it.
    const bool condense = std::atoi(t.Cell(row, t.Column("condense"))) == item;
    const bool subtotal = std::atoi(t.Cell(row, t.Column("subtotal"))) == item;
    if (!condense && !subtotal) continue;
    const SubSummaryLevel level{std::int16_t(std::atoi(t.Cell(row, t.Column("table")))),
                                std::int16_t(std::atoi(t.Cell(row, t.Column("field")))),
                                std::int16_t(std::atoi(t.Cell(row, t.Column("length")))), "=SubSummaryScopeDesc",
                                "=`Subtotal for ` + SubSummaryScopeDesc"};
    spec.levelCount = condense ? 1 : 2;
    spec.levels[0] = level;
    // Subtotalling puts the chosen field above a second level of account codes, 7 bytes wide;
    // condensing leaves the chosen field as the only level.
    if (subtotal) spec.levels[1] = {kBreakAccountTable, AccountFields::Code, 7, level.headingExpression, level.subtotalExpression};
    return true;
  }
  return false;
}

// ---- The break table ----

CBreakTable::CBreakTable(const SubSummarySpec& spec, CRGTerp& terp) : mSpec(spec), mTerp(terp) {
  // Every possible level gets its accumulators, not just those in use, with the interpreter's
  // column types so that lines add up column by column.
  const std::vector<std::int32_t> types = terp.ColumnTypes();
  for (std::size_t l = 0; l < kMaxSubSummaryLevels; ++l) {
    mSub[l].reset(new CAccumulator());
    mSub[l]->Init(" sub", types);
    mAdjSub[l].reset(new CAccumulator());
    mAdjSub[l]->Init(" adjsub", types);
  }
}

std::string CBreakTable::ScopeCode() const {
  if (mLevel < 0 || !mBreakLevel) return {};
  return mBreakLevel->LevelText(mSpec, mLevel);
}

std::string CBreakTable::ScopeDescription() const {
  if (mLevel < 0) return {};
  return BreakKeyDescription(ScopeCode(), mSpec.levels[std::size_t(mLevel)]);
}

// With three levels the outermost heading (mLevel 0) gives 2 and the next one 1. TotalLevel counts
// alike and gives 3 for the grand totals, where mLevel is -1.
std::int32_t CBreakTable::HeadingLevel() const { return mPrintingHeading ? mSpec.levelCount - mLevel - 1 : 0; }

std::int32_t CBreakTable::TotalLevel() const { return mPrintingTotal ? mSpec.levelCount - mLevel - 1 : 0; }

void CBreakTable::PrintHeading(int level) {
  mPrintingHeading = true;
  mLevel = level - 1;
  // The level and group must be set before the expression is evaluated, because its scope
  // variables read them.
  mBreakLevel = mGroupStart[std::size_t(level - 1)];
  std::string text;
  mTerp.EvaluateText(mSpec.levels[std::size_t(level - 1)].headingExpression, text, nullptr);
  CRepRuler& ruler = mTerp.mFullWidthRuler;
  mTerp.SetupFullWidthRuler();
  mTerp.mReport->SetRuler(&ruler);
  SetBreakHeadingStyle(ruler, mSpec.levelCount - level);
  mTerp.mReport->PutLine(text + "\n");
  // The full-width ruler is shared with other lines, so the underline, shading and box are taken
  // off again once the heading is out.
  ruler.rulerFlags = 0;
  for (CRepTab& tab : ruler.tabs) tab.flags = std::int16_t(tab.flags & kTabWrap);
  if (level < mSpec.levelCount - 1) mTerp.mReport->NewLine();
  // Marks the heading as printed; it stays away until PrintSubtotal closes the group and
  // RunSubSummary notes a new start.
  mGroupStart[std::size_t(level - 1)] = nullptr;
  mBreakLevel = nullptr;
  mPrintingHeading = false;
}

// Closes one group. The deepest level prints its single line with code and description; a higher
// level prints summed columns and a blank line. Of three levels, only level 1 evaluates its
// subtotal expression, while level 2 shows its figures without a label.
void CBreakTable::PrintSubtotal(int level, const CBreakInfo& last) {
  const int count = mSpec.levelCount;
  const std::size_t index = std::size_t(level - 1);
  const SubSummaryLevel& spec = mSpec.levels[index];
  CReport& report = *mTerp.mReport;
  mLevel = level - 1;
  mBreakLevel = &last;
  mPrintingTotal = true;
  mTerp.SetupColumnRuler();
  report.SetRuler(&mTerp.mColumnRuler);
  if (level == count) {
    const std::string code = last.LevelText(mSpec, level - 1);
    const std::string description = BreakKeyDescription(code, spec);
    const std::int32_t tab = mTerp.PrintTotalsLine(*mAdjSub[index], code, description);
    const std::int32_t kind = report.outputKind;
    if (tab != -1 && (kind == kReportPreview || kind == kReportPDF || kind == kReportXMLSpool) && gCurrentSchema &&
        spec.table >= 0 && spec.table < gCurrentSchema->tableCount) {
      const TableDescriptor& table = gCurrentSchema->tables[spec.table];
      const std::string field =
          spec.field >= 0 && spec.field < table.fieldCount ? SchemaName(table.fields[spec.field].name) : std::string();
      // The link selects the records whose field begins with the group's code; for code 4000 its
      // condition ends in =`4000@`.
      report.PutLink("[" + SchemaName(table.name) + ":" + field + "=`" + code + "@`]", tab, tab);
    }
  } else {
    std::string label;
    if (level < count - 1) mTerp.EvaluateText(spec.subtotalExpression, label, nullptr);
    const std::int16_t word = level == count - 1 ? 0x88 : 0x8C;
    CRepRuler copy = mTerp.mColumnRuler;
    copy.rulerFlags = word;
    for (CRepTab& tab : copy.tabs)
      if (tab.numberFormat != -1) tab.flags = std::int16_t(word | (tab.flags & kTabWrap));
    report.SetRuler(&copy);
    bool numeric = false;
    for (const CRGColumn& column : mTerp.Columns()) numeric = numeric || (mTerp.ColumnIsNumeric(column) && column.format != -1);
    if (numeric) mTerp.PrintTotalsLine(*mAdjSub[index], "", label);
    // The styled copy lives only in this block, so the report gets a lasting ruler back before the
    // block ends.
    report.SetRuler(&mTerp.mColumnRuler);
    mTerp.SetupFullWidthRuler();
    report.SetRuler(&mTerp.mFullWidthRuler);
    report.NewLine();
  }
  // Groups of 10 and 20 leave 30 in the level above. The addition must precede the clearing, and
  // clearing lets the next group start from zero.
  if (level > 1) {
    mSub[index - 1]->Add(*mSub[index]);
    mAdjSub[index - 1]->Add(*mAdjSub[index]);
  }
  mSub[index]->Clear();
  mAdjSub[index]->Clear();
  mPrintingTotal = false;
  mBreakLevel = nullptr;
}

// ---- RunSubSummary ----

bool CRGTerp::RunSubSummary(const SubSummarySpec& given) {
  CSelection& ledgers = *mLedger->Selection();
  if (ledgers.Count() == 0) return true;
  SubSummarySpec spec = given;
  // The level count indexes fixed arrays and count - 1 must be a valid level, so it is held
  // between 1 and the maximum.
  spec.levelCount = std::int16_t(std::clamp<int>(spec.levelCount, 1, kMaxSubSummaryLevels));
  const int count = spec.levelCount;
  const CRGPart& part = *mCurrentPart;
  StartAccountColumns(part);

  CBreakTable table(spec, *this);
  // Drops the interpreter's pointer on every way out, including an abort. Declared after the
  // table, it runs before the table is destroyed.
  struct ResetOnExit {
    CBreakTable*& slot;
    ~ResetOnExit() { slot = nullptr; }
  } reset{mBreakTable};
  mBreakTable = &table;

  // First pass: a break key for every ledger that is to be listed.
  Owned<CRecord> lookup(NewRecordForTable(kAccountTable));
  lookup->AttachSelection(NewSelection(kAccountTable));
  lookup->ownsSelection = 1;
  const SubSummaryLevel& deepest = spec.levels[std::size_t(count - 1)];
  const bool floating = part.partKind == kPartAccountsOfType && (part.partFlags & kPartFloating) &&
                        deepest.table == kBreakAccountTable && deepest.field == AccountFields::Code &&
                        deepest.length == 7;
  auto& ledger = static_cast<CLedger&>(*mLedger);
  for (std::int32_t i = 0; i < ledgers.Count(); ++i) {
    if (!mLedger->LoadAt(i)) continue;
    mLine->Clear();
    mAdj->Clear();
    ComputeLineValues(ledger, false, false);
    if (floating && !BelongsToFloatingPart()) continue;
    if ((options & kOptOmitZero) && LineIsZero()) continue;
    CBreakInfo entry;
    // An index into the ledger selection, not a record number, so the selection must keep its
    // order until AddDetail has loaded the entry.
    entry.position = i;
    entry.ledgerCode = RecordFieldText(*mLedger, LedgerFields::Concat);
    for (int l = 0; l < count; ++l) entry.key += BreakKeyFieldText(spec, l, *mLedger, *lookup);
    entry.key = CutUTF8(entry.key, kMaxBreakKey);
    table.mEntries.push_back(std::move(entry));
  }
  // Folding letters as CompareUpTo does keeps the members of a group adjacent; ledgers with equal
  // keys stay in selection order.
  std::stable_sort(table.mEntries.begin(), table.mEntries.end(),
                   [](const CBreakInfo& a, const CBreakInfo& b) { return CompareFolded(a.key, b.key) < 0; });

  // Second pass: headings where groups start, details, subtotals where they end.
  const std::vector<CBreakInfo>& entries = table.mEntries;
  if (!entries.empty())
    for (int l = 0; l < count - 1; ++l) table.mGroupStart[std::size_t(l)] = &entries.front();
  // With two one-byte levels and keys A1, A2, B1: heading A, line A1 once A2 arrives, line A2 and
  // subtotal A once B1 arrives, then after the loop heading B, line B1 and subtotal B.
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const CBreakInfo& entry = entries[k];
    mAdj->Clear();
    mLine->Clear();
    // A heading may wait for the turn after its group began, since the group's first line is
    // printed only when a later key or the end of the list closes it.
    for (int l = 1; l <= count - 1; ++l)
      if (table.mGroupStart[std::size_t(l - 1)]) table.PrintHeading(l);
    if (k > 0) {
      // Going outwards lets each finished total reach the level above before that one prints. The
      // comparison covers all shallower levels too, so a new outer group also closes inner groups
      // whose own text repeats.
      for (int i = count; i >= 1; --i) {
        if (entry.CompareUpTo(spec, i - 1, entries[k - 1]) == 0) continue;
        table.PrintSubtotal(i, entries[k - 1]);
        table.mGroupStart[std::size_t(i - 1)] = &entry;
      }
    }
    table.AddDetail(entry);
    if (!LineAbortCheck()) return false;
  }

  for (int l = 1; l <= count - 1; ++l)
    if (table.mGroupStart[std::size_t(l - 1)]) table.PrintHeading(l);
  if (!entries.empty())
    for (int i = count; i >= 1; --i) table.PrintSubtotal(i, entries.back());
  mAccount->Selection()->Clear();
  mReport->ReleaseRulers();

  if (part.partFlags & (kPartTotalsAtBottom | kPartSummaryOnly)) {
    SetupFullWidthRuler();
    mReport->SetRuler(&mFullWidthRuler);
    if (count > 1) mReport->NewLine();
    std::int16_t word = 0;
    if (part.partFlags & kPartTotalsAtBottom)
      word = count == 1 ? 0x88 : 0xB0;
    else if (count == 1)
      word = 0x88;
    // Level -1 makes the scope code and description empty, so total texts do not name the last
    // group.
    table.mLevel = -1;
    table.mPrintingTotal = true;
    PrintPartTotals(word);
    table.mPrintingTotal = false;
  }
  if (part.partFlags & (kPartRunningHeader | kPartRunningSubHeader))
    mReport->pageStartCallback = [this](CReport&) { PageHeadingCallback(); };
  return !stopRequested;
}

// Reloads the ledger and recomputes its values without printing them. mAdj is not cleared here;
// RunSubSummary does that at the start of each turn.
bool CBreakTable::AddDetail(const CBreakInfo& entry) {
  CRGTerp& terp = mTerp;
  if (!terp.mLedger->LoadAt(entry.position)) return false;
  terp.mLine->Clear();
  terp.ComputeLineValues(static_cast<CLedger&>(*terp.mLedger), true, true);
  if (terp.FloatingRuleApplies()) terp.BelongsToFloatingPart();
  const std::size_t deepest = std::size_t(mSpec.levelCount - 1);
  mSub[deepest]->Add(*terp.mLine);
  mAdjSub[deepest]->Add(*terp.mAdj);
  terp.mSys->Add(*terp.mAdj);
  terp.AccumulateLine();
  return true;
}
