/*
 * Writes the rows of an analysis as tab-separated text or as lines of a CReport, in a list form
 * and in a table form whose lowest level runs across. Both make one pass over the rows, which must
 * come with equal keys together: values gather in the lowest level until FirstChangedLevel reports
 * a break, then the finished group is written and its sums move up. The sums number the levels
 * from 1, with 0 for the grand total, while settings.levels counts from 0. A table collects its
 * distinct keys before the walk, as they fix the columns.
 */
#include "books/analysis/analysis_output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "accounting/periods.h"
#include "accounting/tax_table.h"
#include "books/analysis/analysis_values.h"
#include "foundation/dates.h"
#include "foundation/money.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"
#include "reports/report_device.h"
#include "reports/report_ruler.h"
#include "storage/field_codec.h"

namespace {

constexpr std::size_t kMaxColumnKeys = 255;
constexpr std::size_t kTableHeadingMax = 19990;
constexpr std::int16_t kTotalStyle = 0x1;  // bold

std::string Number(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Replaces the last tab of a line by a line feed (a line without one gets a line feed).
void EndLine(std::string& line) {
  if (!line.empty() && line.back() == '\t')
    line.back() = '\n';
  else
    line += '\n';
}

enum class Basis { kDetails, kJobSheet, kLedger };
Basis BasisOf(std::uint32_t flags) {
  if (flags & kAnalysisBasisJobSheet) return Basis::kJobSheet;
  if (flags & kAnalysisBasisLedger) return Basis::kLedger;
  return Basis::kDetails;
}

bool IsMarginKind(Basis basis, std::int32_t kind) {
  return (basis == Basis::kDetails && kind == kValuePercentMargin) ||
         (basis == Basis::kJobSheet && kind == kJobValuePercentMargin);
}

// The stored value of a kind (0 for the computed ones and kinds beyond the list).
double RawValue(const AnalysisValues& values, std::int32_t kind) {
  // Kinds count from 1 and the values from 0, so kind 3 reads values[2]. The 0 for other kinds
  // lets margin columns be summed like the rest, as Cell works margins out from net and cost.
  return kind >= 1 && kind <= 10 ? values[std::size_t(kind - 1)] : 0;
}

// The sums of one level: one per column, and the Count, Net (Value) and ExtCostPrice (Cost)
// sums that averages and margins need.
struct LevelSums {
  std::vector<double> columns;
  double count = 0, net = 0, cost = 0;

  void Clear() {
    std::fill(columns.begin(), columns.end(), 0.0);
    count = net = cost = 0;
  }
  void Add(const LevelSums& other) {
    for (std::size_t c = 0; c < columns.size(); ++c) columns[c] += other.columns[c];
    count += other.count;
    net += other.net;
    cost += other.cost;
  }
};

// The per-level sums of a walk over the rows.
class CGroupSums {
 public:
  CGroupSums(const AnalysisSettings& settings, const AnalysisRows& rows)
      : mSettings(settings), mBasis(BasisOf(settings.flags)), mReader(settings, rows) {
    // One more than the levels, for the grand total at index 0; the lowest level is the last
    // entry. With no levels the two are the same entry, and each row goes straight into the grand
    // total.
    mLevels.resize(std::size_t(settings.levelCount + 1));
    for (LevelSums& level : mLevels) level.columns.assign(std::size_t(settings.columnCount), 0.0);
  }

  // Adds a row's values into the lowest level.
  void AddRow(std::int64_t row) {
    const AnalysisValues values = mReader.Values(row);
    LevelSums& lowest = mLevels.back();
    for (int c = 0; c < mSettings.columnCount; ++c) lowest.columns[std::size_t(c)] += RawValue(values, Kind(c));
    lowest.count += values[0];
    // Net and cost sit at other places in the job sheet values. They are summed even when no
    // column shows them, because a margin needs both.
    lowest.net += mBasis == Basis::kJobSheet ? values[3] : values[2];
    lowest.cost += mBasis == Basis::kJobSheet ? values[2] : values[7];
  }

  // Adds levels levelCount down to level into the level above each, then clears them.
  void RollUp(int level) {
    // Runs from the lowest level up, so each level is complete before it is added to the next:
    // with 3 levels and a break at 2, level 3 goes into 2 and then 2 into 1. The sums stay
    // readable afterwards, which the total lines rely on, until ClearFrom empties them.
    for (int l = mSettings.levelCount; l >= std::max(level, 1); --l) mLevels[std::size_t(l - 1)].Add(mLevels[std::size_t(l)]);
  }
  void ClearFrom(int level) {
    // Index 0 is never cleared, as the grand total runs over all rows.
    for (int l = std::max(level, 1); l <= mSettings.levelCount; ++l) mLevels[std::size_t(l)].Clear();
  }

  const LevelSums& Level(int level) const { return mLevels[std::size_t(level)]; }
  std::int32_t Kind(int column) const { return mSettings.columns[std::size_t(column)].kind; }

  // A cell's value: averages of UnitPrice and CostPrice (total lines: none), margins from
  // sums, every other kind its sum. False for a total line's average ("n/a").
  bool Cell(int level, int column, bool totalLine, double& value) const {
    const LevelSums& sums = Level(level);
    const std::int32_t kind = Kind(column);
    if (mBasis == Basis::kDetails && (kind == kValueUnitPrice || kind == kValueCostPrice)) {
      if (totalLine) return false;
      // Divides by the sum of the Count values, not by the number of rows: prices adding up to 30
      // with a count of 3 give 10.
      value = sums.columns[std::size_t(column)] / sums.count;
    } else if (IsMarginKind(mBasis, kind)) {
      // Taken from the sums, since margins of rows cannot be added or averaged: net 100 with cost
      // 50 and net 300 with cost 300 give (400 - 350) / 400 * 100 = 12.5, where the mean of 50 and
      // 0 would be 25.
      value = (sums.net - sums.cost) / sums.net * 100;
    } else {
      value = sums.columns[std::size_t(column)];
    }
    return true;
  }

  Basis BasisKind() const { return mBasis; }
  CAnalysisValueReader& Reader() { return mReader; }

 private:
  const AnalysisSettings& mSettings;
  Basis mBasis;
  CAnalysisValueReader mReader;
  std::vector<LevelSums> mLevels;
};

// The value cells of a level as text output writes them: "%1.f" counts, "%1.2f" others.
std::string TextCells(const CGroupSums& sums, const AnalysisSettings& settings, int level) {
  std::string cells;
  for (int c = 0; c < settings.columnCount; ++c) {
    double value = 0;
    sums.Cell(level, c, false, value);
    cells += Number(sums.Kind(c) == kValueCount ? "%1.f\t" : "%1.2f\t", value);
  }
  return cells;
}

// The value cells of a printed line: averages on total lines are "n/a".
std::string PrintedCells(const CGroupSums& sums, const AnalysisSettings& settings, int level, bool totalLine) {
  std::string cells;
  for (int c = 0; c < settings.columnCount; ++c) {
    double value = 0;
    if (!sums.Cell(level, c, totalLine, value))
      cells += "n/a\t";
    else
      cells += Number(sums.Kind(c) == kValueCount ? "%.0f\t" : "%.2f\t", value);
  }
  return cells;
}

// The key cells of a row for every level, each followed by a tab.
std::string KeyCells(const AnalysisSettings& settings, const AnalysisRows& rows, std::int64_t row, int firstShown) {
  std::string cells;
  const bool full = settings.flags & kAnalysisShowFullNames;
  for (int l = 0; l < settings.levelCount; ++l) {
    // firstShown counts from 1. A repeated key is left blank but keeps its tabs, two with a name
    // column, or the cells after it would move left: with firstShown 2 the first level is blank
    // and the second is written.
    if (l + 1 < firstShown) {
      cells += full && LevelHasNameColumn(settings.levels[l]) ? "\t\t" : "\t";
      continue;
    }
    cells += FormatAnalysisKey(settings, rows, l, row, true) + "\t";
  }
  return cells;
}

// The tab string between a total's label and its values: one tab per key cell, at most six.
std::string TabString(const AnalysisSettings& settings) {
  std::size_t tabs = 0;
  const bool full = settings.flags & kAnalysisShowFullNames;
  for (int l = 0; l < settings.levelCount; ++l) tabs += full && LevelHasNameColumn(settings.levels[l]) ? 2 : 1;
  return std::string(std::min<std::size_t>(tabs, 6), '\t');
}

// A column key's heading: the key's text (a period by name), with NamesInColumnHeadings its
// name after separator.
std::string ColumnKeyText(const AnalysisSettings& settings, const AnalysisRows& rows, std::int64_t row,
                          const char* separator) {
  const int last = settings.levelCount - 1;
  // A copy with full names off, because a name cell would bring its own tab into a heading that
  // has to fill one column.
  AnalysisSettings plain = settings;
  plain.flags &= ~std::uint32_t(kAnalysisShowFullNames);
  std::string text = FormatAnalysisKey(plain, rows, last, row, false);
  if (settings.flags & kAnalysisNamesInColumnHeadings) {
    std::string name = text;
    if (DescribeAnalysisKey(settings.levels[last].table, settings.levels[last].field, &name) && name != text)
      text += separator + name;
  }
  return text;
}

// The cells of one table row (one per column key, and the total) for the first column's kind.
struct TableCells {
  std::vector<double> values, net, cost;
  explicit TableCells(std::size_t n) : values(n, 0.0), net(n, 0.0), cost(n, 0.0) {}
  void Clear() {
    std::fill(values.begin(), values.end(), 0.0);
    std::fill(net.begin(), net.end(), 0.0);
    std::fill(cost.begin(), cost.end(), 0.0);
  }
  void Add(const TableCells& other) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      values[i] += other.values[i];
      net[i] += other.net[i];
      cost[i] += other.cost[i];
    }
  }
};

// The text of a table's cells for one row of cells: counts "%1.lf", margins "-" for a zero
// Net, others "%1.2lf"; the row total unless NoGrandTotal.
std::string TableCellText(const AnalysisSettings& settings, const TableCells& cells) {
  const Basis basis = BasisOf(settings.flags);
  // A table shows the first value column only; with no columns it shows counts, which are written
  // without decimals.
  const std::int32_t kind = settings.columnCount > 0 ? settings.columns[0].kind : kValueCount;
  const bool margin = IsMarginKind(basis, kind);
  auto one = [&](double value, double net, double cost) {
    if (margin) return IsZeroAmount(net) ? std::string("-\t") : Number("%1.2lf\t", (net - cost) / net * 100);
    return Number(kind == kValueCount ? "%1.lf\t" : "%1.2lf\t", value);
  };
  std::string text;
  // The row total of a margin also comes from net and cost: cells of net 100, cost 50 and net 300,
  // cost 300 total 12.50.
  double total = 0, totalNet = 0, totalCost = 0;
  for (std::size_t i = 0; i < cells.values.size(); ++i) {
    text += one(cells.values[i], cells.net[i], cells.cost[i]);
    total += cells.values[i];
    totalNet += cells.net[i];
    totalCost += cells.cost[i];
  }
  if (!(settings.flags & kAnalysisNoGrandTotal)) text += one(total, totalNet, totalCost);
  return text;
}

// Walks the rows of a table: calls line(keyCells, cells, level) for each row of cells, the
// level being that of the break (for printed totals). False when the across keys are too
// many.
template <class LineFunction>
bool WalkTable(const AnalysisSettings& settings, const AnalysisRows& rows, std::vector<std::int64_t>& keyRows,
               LineFunction line) {
  std::optional<std::vector<std::int64_t>> keys = CollectColumnKeys(settings, rows);
  if (!keys) return false;
  keyRows = *keys;
  // Callers turn away a levelCount below 1, so last is a valid level. upper is the number of
  // levels down the side, 0 in a one-level table.
  const int last = settings.levelCount;  // 1-based number of the across level
  const int upper = last - 1;
  CGroupSums sums(settings, rows);
  const Basis basis = BasisOf(settings.flags);
  const std::int32_t kind = settings.columnCount > 0 ? settings.columns[0].kind : kValueCount;
  // Cells of each upper level (index 0 the grand total).
  std::vector<TableCells> levels(std::size_t(std::max(upper, 0) + 1), TableCells(keyRows.size()));
  int shownFrom = 1;
  for (std::int64_t r = 0; r < rows.count; ++r) {
    // The across key's index among the distinct keys.
    auto found = std::lower_bound(keyRows.begin(), keyRows.end(), r, [&](std::int64_t keyRow, std::int64_t row) {
      return schm_cmp(rows.forms[std::size_t(last - 1)].descriptor, rows.Key(last - 1, keyRow),
                      rows.Key(last - 1, row), 0, true) < 0;
    });
    // The keys are in the order of this same comparison, as the binary search needs. Every row's
    // key was collected, so the search ends on the entry that equals it.
    const std::size_t index = std::size_t(found - keyRows.begin());
    const AnalysisValues values = sums.Reader().Values(r);
    TableCells& cells = levels.back();
    if (index < keyRows.size()) {
      cells.values[index] += RawValue(values, kind);
      cells.net[index] += basis == Basis::kJobSheet ? values[3] : values[2];
      cells.cost[index] += basis == Basis::kJobSheet ? values[2] : values[7];
    }
    const int changed = FirstChangedLevel(settings, rows, r);
    const bool lastRow = r + 1 == rows.count;
    // A change in the across key alone stays on the same table row, as only the column differs.
    // The last row closes every level, whatever FirstChangedLevel says.
    if (!lastRow && (changed == 0 || changed == last)) continue;
    const int breakLevel = lastRow ? 1 : changed;
    for (int l = upper; l >= 1 && l >= breakLevel; --l) {
      // Only the lowest side level gets key cells; the levels above pass an empty string, by which
      // the callers tell a total from a row. With two side levels and a break at 1, level 2 is
      // written and added upward first, so level 1 then includes it.
      if (l == upper) line(KeyCells(settings, rows, r, shownFrom), levels[std::size_t(l)], l, r);
      else line(std::string(), levels[std::size_t(l)], l, r);
      levels[std::size_t(l - 1)].Add(levels[std::size_t(l)]);
      levels[std::size_t(l)].Clear();
    }
    // On the next table row, keys above the level that broke are left blank.
    shownFrom = breakLevel;
  }
  // Called whatever kAnalysisNoGrandTotal says; the callers decide whether to write the line.
  if (rows.count > 0) line(std::string(), levels[0], 0, rows.count - 1);
  return true;
}

// The key cells of a table line: every upper level's key (not the across level's).
std::string UpperKeyCells(const AnalysisSettings& settings, const std::string& allCells) {
  // KeyCells wrote one group of cells per level; the across level's is the last group.
  const bool full = settings.flags & kAnalysisShowFullNames;
  const int last = settings.levelCount - 1;
  const std::size_t lastTabs = full && LevelHasNameColumn(settings.levels[std::size_t(last)]) ? 2 : 1;
  std::string cells = allCells;
  // Each turn drops a tab and the text before it: North, tab, A1, tab becomes North, tab. The only
  // key of a one-level table leaves an empty string.
  for (std::size_t t = 0; t < lastTabs && !cells.empty(); ++t) {
    cells.pop_back();
    const std::size_t tab = cells.rfind('\t');
    cells.erase(tab == std::string::npos ? 0 : tab + 1);
  }
  return cells;
}

}  // namespace

// Callers add the tab that ends the heading. In a report of two or more levels the upper titles
// are left out, because AnalysisPrint puts them into its summary lines; the extra tab keeps a
// place for the name column.
std::string LevelHeading(const AnalysisSettings& settings, int level) {
  std::string heading;
  if (!(settings.arrangement == kArrangementReport && settings.levelCount > 1 && level + 1 < settings.levelCount))
    heading = settings.levels[std::size_t(level)].title;
  if ((settings.flags & kAnalysisShowFullNames) && LevelHasNameColumn(settings.levels[std::size_t(level)]))
    heading += "\t";
  return heading;
}

// Returns row numbers, not keys: for each distinct key of the lowest level the first row that has
// it, in key order. No list comes back when there are too many keys; without levels the list is
// empty.
std::optional<std::vector<std::int64_t>> CollectColumnKeys(const AnalysisSettings& settings,
                                                           const AnalysisRows& rows) {
  std::vector<std::int64_t> keys;
  if (settings.levelCount < 1) return keys;
  const int last = settings.levelCount - 1;
  const FieldDescriptor& descriptor = rows.forms[std::size_t(last)].descriptor;
  auto less = [&](std::int64_t a, std::int64_t b) {
    return schm_cmp(descriptor, rows.Key(last, a), rows.Key(last, b), 0, true) < 0;
  };
  for (std::int64_t r = 0; r < rows.count; ++r) {
    auto at = std::lower_bound(keys.begin(), keys.end(), r, less);
    if (at != keys.end() && !less(r, *at)) continue;
    // Tested only for a new key, so exactly 255 distinct keys are accepted, however many rows
    // repeat them, and the 256th gives up.
    if (keys.size() == kMaxColumnKeys) return std::nullopt;
    keys.insert(at, r);
  }
  return keys;
}

std::string AnalysisOutput(const AnalysisSettings& settings, const AnalysisRows& rows) {
  std::string text;
  for (int l = 0; l < settings.levelCount; ++l) text += LevelHeading(settings, l) + "\t";
  for (int c = 0; c < settings.columnCount; ++c) text += settings.columns[std::size_t(c)].title + "\t";
  EndLine(text);
  CGroupSums sums(settings, rows);
  const int lowest = settings.levelCount;
  for (std::int64_t r = 0; r < rows.count; ++r) {
    // Added before the break test, as the row belongs to the group that ends with it.
    sums.AddRow(r);
    const int changed = FirstChangedLevel(settings, rows, r);
    if (changed == 0) continue;
    // All keys are written on each line, unlike in print, so that a line can be read on its own.
    std::string line = KeyCells(settings, rows, r, 1) + TextCells(sums, settings, lowest);
    EndLine(line);
    text += line;
    sums.RollUp(changed);
    sums.ClearFrom(changed);
  }
  return text;
}

// Builds the body first, because the walk also delivers the key rows that the heading needs.
// Without levels nothing can run across and the list form is used; too many keys give an empty
// string.
std::string AnalysisOutput_T(const AnalysisSettings& settings, const AnalysisRows& rows) {
  if (settings.levelCount < 1) return AnalysisOutput(settings, rows);
  std::vector<std::int64_t> keyRows;
  std::string body;
  const bool ok = WalkTable(settings, rows, keyRows, [&](const std::string& keys, const TableCells& cells, int level,
                                                         std::int64_t) {
    // Text lists the rows of the lowest upper level only (a one-level table: its one row).
    if (level == 0 ? settings.levelCount != 1 : keys.empty()) return;
    std::string line = UpperKeyCells(settings, keys) + TableCellText(settings, cells);
    EndLine(line);
    body += line;
  });
  if (!ok) return {};
  std::string heading;
  const bool full = settings.flags & kAnalysisShowFullNames;
  for (int l = 0; l + 1 < settings.levelCount; ++l) {
    heading += settings.levels[std::size_t(l)].title + "\t";
    if (full && LevelHasNameColumn(settings.levels[std::size_t(l)])) heading += "\t";
  }
  for (std::int64_t keyRow : keyRows) {
    const std::string cell = ColumnKeyText(settings, rows, keyRow, "\xC2\xA0") + "\t";
    if (heading.size() + cell.size() >= kTableHeadingMax) break;
    heading += cell;
  }
  if (!(settings.flags & kAnalysisNoGrandTotal)) heading += "Total\n";
  EndLine(heading);
  // After Total, EndLine finds a line feed instead of a tab and adds a second one, which is taken
  // off here. Without the total column the last tab has become the line feed.
  if (heading.size() >= 2 && heading.compare(heading.size() - 2, 2, "\n\n") == 0) heading.pop_back();
  return heading + body;
}

void PrintAnalysisHeading(const AnalysisSettings& settings, CReport& report, const std::string& title) {
  report.PrintLine("%s", TaxDocumentSettings().CompanyName().c_str());
  // With this flag the title goes too, since it shares the line with the interval.
  if (!(settings.flags & kAnalysisNoInterval)) {
    // Start empty, so the line still prints, without names, when no periods are installed.
    Str255 from = {0}, to = {0};
    if (settings.flags & kAnalysisUseDateRange) {
      FormatShortDate(settings.fromDate, from);
      FormatShortDate(settings.toDate, to);
    } else if (const CPeriods* periods = CPeriods::Installed()) {
      periods->GetPeriodAndYearName(settings.fromPeriod, from);
      periods->GetPeriodAndYearName(settings.toPeriod, to);
    }
    report.PrintLine("%s for period %s to %s", title.c_str(), PStrToString(from).c_str(), PStrToString(to).c_str());
  }
  report.PutLine("\n");
}

namespace {

// The line ruler of a printed analysis: key cells (a name cell twice as wide), then the
// value cells right-aligned.
std::unique_ptr<CRepRuler> LineRuler(const AnalysisSettings& settings, std::size_t valueCells) {
  // Counts levels and value cells but not name cells: 2 levels with 3 values make 5 and a width of
  // 100, one more value gives 80.
  const std::size_t n = std::size_t(settings.levelCount) + valueCells;
  const std::int16_t width = n <= 2 ? 160 : n == 3 ? 120 : n <= 5 ? 100 : 80;
  auto ruler = std::make_unique<CRepRuler>();
  const bool full = settings.flags & kAnalysisShowFullNames;
  const int keyLevels = settings.arrangement == kArrangementTable ? settings.levelCount - 1 : settings.levelCount;
  for (int l = 0; l < keyLevels; ++l) {
    CRepTab key;
    key.width = width;
    ruler->AddTab(key);
    if (full && LevelHasNameColumn(settings.levels[std::size_t(l)])) {
      key.width = std::int16_t(width * 2);
      ruler->AddTab(key);
    }
  }
  for (std::size_t c = 0; c < valueCells; ++c) {
    CRepTab value;
    value.width = width;
    value.alignment = 'R';
    ruler->AddTab(value);
  }
  if (ruler->tabs.empty()) {
    CRepTab empty;
    empty.width = width;
    ruler->AddTab(empty);
  }
  return ruler;
}

std::string HeadingLine(const AnalysisSettings& settings) {
  std::string heading;
  for (int l = 0; l < settings.levelCount; ++l) heading += LevelHeading(settings, l) + "\t";
  for (int c = 0; c < settings.columnCount; ++c) heading += settings.columns[std::size_t(c)].title + "\t";
  EndLine(heading);
  return heading;
}

}  // namespace

bool AnalysisPrint(const AnalysisSettings& settings, const AnalysisRows& rows, CReport& report) {
  std::unique_ptr<CRepRuler> ruler = LineRuler(settings, std::size_t(settings.columnCount));
  CRepRuler total = *ruler;
  for (std::size_t t = std::size_t(settings.levelCount); t < total.tabs.size(); ++t) total.tabs[t].style = kTotalStyle;
  report.SetRuler(ruler.get());
  const bool reportStyle = settings.arrangement == kArrangementReport && settings.levelCount >= 2;
  const std::string heading = HeadingLine(settings);
  if (!reportStyle) report.PutLine(heading);
  CGroupSums sums(settings, rows);
  const int lowest = settings.levelCount;
  const std::string tabs = TabString(settings);
  int shownFrom = 1;
  for (std::int64_t r = 0; r < rows.count; ++r) {
    sums.AddRow(r);
    const int changed = FirstChangedLevel(settings, rows, r);
    if (changed == 0) continue;
    // shownFrom is the level of the last break. In a report of 3 levels, a break at 3 goes on
    // under the same heading, while a break at 2 or 1 starts a new summary.
    if (reportStyle && shownFrom <= lowest - 1) {
      // A new summary heading for each upper level that changed.
      for (int l = std::max(shownFrom, 1); l < lowest && l <= 2; ++l) {
        const AnalysisLevel& level = settings.levels[std::size_t(l - 1)];
        if (l == 1 && r > 0 && (settings.flags & kAnalysisPageBreaks)) report.NewPage();
        report.PrintLine("Summary for %s%s%s", level.title.c_str(), level.title.empty() ? "" : " = ",
                         FormatAnalysisKey(settings, rows, l - 1, r, false).c_str());
      }
      report.PutLine(heading);
    }
    std::string line = KeyCells(settings, rows, r, shownFrom) + PrintedCells(sums, settings, lowest, false);
    EndLine(line);
    report.PutLine(line);
    // The order matters: roll up, print the totals, then clear. The upper sums include the line
    // just printed only after RollUp, and ClearFrom must wait until they have been printed.
    sums.RollUp(changed);
    report.SetRuler(&total);
    // From the inside out: with 3 levels and a break at 1, the total of level 2 comes before that
    // of level 1. The lowest level has none, as its line is its own total.
    for (int l = lowest - 1; l >= changed && l >= 1; --l) {
      const AnalysisLevel& level = settings.levels[std::size_t(l - 1)];
      const std::string key = FormatAnalysisKey(settings, rows, l - 1, r, false);
      std::string totalLine = reportStyle ? "total for " + key
                                          : "total for " + level.title + (level.title.empty() ? "" : " = ") + key;
      totalLine += tabs + PrintedCells(sums, settings, l, true);
      EndLine(totalLine);
      report.PutLine(totalLine);
      report.PutLine("\n");
    }
    report.SetRuler(ruler.get());
    sums.ClearFrom(changed);
    shownFrom = changed;
  }
  if (!(settings.flags & kAnalysisNoGrandTotal)) {
    report.SetRuler(&total);
    std::string grand = std::string(settings.levelCount > 0 ? "TOTAL" : "") + tabs + PrintedCells(sums, settings, 0, true);
    EndLine(grand);
    report.PutLine(grand);
  }
  // Both rulers are local to this function, so the report must not keep a pointer to one.
  report.SetRuler(nullptr);
  return true;
}

bool AnalysisPrint_T(const AnalysisSettings& settings, const AnalysisRows& rows, CReport& report) {
  if (settings.levelCount < 1) return AnalysisPrint(settings, rows, report);
  // Collected here as well as in WalkTable, as the ruler needs a tab for each key and one for the
  // row total before the walk begins. Too many keys end the function before anything is printed.
  std::optional<std::vector<std::int64_t>> keys = CollectColumnKeys(settings, rows);
  if (!keys) return false;
  std::unique_ptr<CRepRuler> ruler = LineRuler(settings, keys->size() + 1);
  CRepRuler total = *ruler;
  for (CRepTab& tab : total.tabs) tab.style = kTotalStyle;
  report.SetRuler(&total);
  std::string heading;
  for (int l = 0; l + 1 < settings.levelCount; ++l) heading += settings.levels[std::size_t(l)].title + "\t";
  for (std::int64_t keyRow : *keys) heading += ColumnKeyText(settings, rows, keyRow, " ") + "\t";
  heading += "Total\n";
  report.PutLine(heading);
  report.SetRuler(ruler.get());
  // The ruler and the heading always have a Total column, so each line needs its row total too.
  // The flag is therefore taken out for the walk and the cells, and only the test below on the
  // original settings keeps the closing line away.
  AnalysisSettings withTotals = settings;
  withTotals.flags &= ~std::uint32_t(kAnalysisNoGrandTotal);
  std::vector<std::int64_t> keyRows;
  const int upper = settings.levelCount - 1;
  WalkTable(withTotals, rows, keyRows, [&](const std::string& keyCells, const TableCells& cells, int level,
                                          std::int64_t) {
    if (level == 0 && (settings.flags & kAnalysisNoGrandTotal)) return;
    std::string line;
    if (level == upper && !keyCells.empty()) {
      line = UpperKeyCells(settings, keyCells);
    } else {
      report.SetRuler(&total);
      // Comes to one tab per side level: with 3 levels, level 0 gives TOTAL and 2 tabs, level 1
      // just the 2 tabs, and a one-level table none.
      line = (level == 0 && upper > 0 ? "TOTAL" : "") + std::string(std::size_t(std::max(upper, 1) - 1), '\t') +
             (upper > 0 ? "\t" : "");
    }
    line += TableCellText(withTotals, cells);
    EndLine(line);
    report.PutLine(line);
    report.SetRuler(ruler.get());
  });
  report.SetRuler(nullptr);
  return true;
}
