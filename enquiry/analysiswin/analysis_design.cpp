/*
 * Works out how an analysis is laid out, from its starting settings to the boxes of its diagram.
 * Settings belong to the caller and are passed in each time; the remembered dialog choice is the
 * one piece of state kept here. A choice becomes settings, the count functions then change how
 * many levels and columns are in use, and the button and diagram functions read the result. The
 * drawing, its size and the hit test rest on the same Geometry and the same test for a last level
 * running across, so a change to the layout has to be made in the boxes and the size together.
 */
#include "enquiry/analysiswin/analysis_design.h"

#include <algorithm>

#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "records/schema_tables.h"
#include "storage/schema.h"

namespace {

NewAnalysisChoice sChoice;
// Assigns a fresh choice, so a member added to NewAnalysisChoice is reset too as long as it has a
// default initialiser.
const ProcessStateReset kReset([] { sChoice = NewAnalysisChoice(); });

// Gives 0 for a name the table lacks. Since 0 also means "no field" in a level, a misspelt name
// leads to an empty level rather than an error.
std::uint16_t FieldOf(std::int16_t table, const char* name) {
  Str255 text;
  StringToPStr(name, text);
  const std::int16_t field = FindFieldIndex(table, text);
  return field > 0 ? std::uint16_t(field) : 0;
}

AnalysisLevel Level(std::int16_t table, const char* field) { return {table, FieldOf(table, field), {}, {}}; }

struct Geometry {
  int width, height, gap, tiny;
  explicit Geometry(double s) : width(int(100 * s)), height(int(18 * s)), gap(int(3 * s)), tiny(int(2 * s)) {}
};

}  // namespace

NewAnalysisChoice& RememberedNewAnalysisChoice() { return sChoice; }

std::string AnalysisTableName(std::int16_t table) {
  const SchemaDescriptor& schema = CurrentSchema();
  if (table < 0 || table >= schema.tableCount || !schema.tables[table].name) return {};
  return PStrToString(schema.tables[table].name);
}

std::string AnalysisBasisName(std::uint32_t flags) {
  // The ledger flag is tested first and so wins if both flags are set. DefaultNewLevel uses the
  // same order; the two must agree or a new level would not suit the basis shown.
  if (flags & kAnalysisBasisLedger) return "General Ledger";
  if (flags & kAnalysisBasisJobSheet) return "Job Sheet Items";
  return "Transaction Details";
}

AnalysisLevel DefaultNewLevel(std::uint32_t flags) {
  if (flags & kAnalysisBasisLedger) return Level(kLedgerTable, "AccountCode");
  if (flags & kAnalysisBasisJobSheet) return Level(kJobSheetTable, "Job");
  return Level(kTransactionTable, "Analysis");
}

AnalysisSettings NewAnalysisSettings(const NewAnalysisChoice& choice) {
  AnalysisSettings settings;
  InitAnalysisSettings(settings);
  settings.sourceTable = choice.sourceTable;
  settings.arrangement = kArrangementReport;
  settings.levelCount = 1;
  settings.columnCount = 2;
  settings.reportSettings = 0x2000;
  // A new analysis prints as a new report does: title, date and page numbers.
  settings.printTitle = settings.printDate = settings.printPageNumbers = true;
  // Assigned rather than added, so flags left by InitAnalysisSettings are dropped. The branches
  // below add theirs to this one.
  settings.flags = kAnalysisIncludeIncome;
  if (choice.sourceTable == kLedgerTable) {
    // Three levels are filled although one is in use. Raising the level count later finds these
    // fields in place, so SetAnalysisLevelCount leaves them alone.
    settings.levels = {Level(kLedgerTable, "AccountCode"), Level(kTransactionTable, "Period"), Level(kAccountTable, "Code")};
    settings.searchExpression = "Type = `IN` or Type = `SA`";
    settings.flags |= kAnalysisBasisLedger | kAnalysisIncludeOutgoings;
  } else if (choice.sourceTable == kJobSheetTable) {
    settings.levels = {Level(kJobSheetTable, "Job"), Level(kJobSheetTable, "CostCentre"),
                       Level(kJobSheetTable, "Resource")};
    settings.flags |= kAnalysisBasisJobSheet | kAnalysisNoInterval;
  } else {
    // Transactions start with their period; another source table starts with its own Code field.
    settings.levels = {choice.sourceTable == kTransactionTable ? Level(kTransactionTable, "Period")
                                                                : Level(choice.sourceTable, "Code"),
                       Level(kTransactionTable, "NameCode"), Level(kTransactionTable, "Analysis")};
    if (choice.sourceTable == kTransactionTable) settings.flags |= kAnalysisNoInterval;
  }
  // The columns not yet in use get a kind as well: the two in use start with kinds 2 and 3, the
  // next with 4.
  for (int n = 0; n < kAnalysisMaxColumns; ++n) settings.columns[std::size_t(n)] = {n + 2, {}};
  // The levels and columns were assigned with empty texts above, so these two calls must follow
  // the assignments for the titles to come from the fields and kinds.
  SetAnalysisLevelField(settings, -1, 0, 0);
  SetAnalysisColumnKind(settings, -1, 0);
  return settings;
}

// A count out of range is clamped, not refused. Lowering it leaves the dropped levels' settings in
// place, so raising it again brings them back.
bool SetAnalysisLevelCount(AnalysisSettings& settings, int count) {
  count = std::clamp(count, 0, kAnalysisMaxLevels);
  if (count == settings.levelCount) return false;
  // Testing for growth first keeps count - 1 from being -1 when count is 0. The last new level
  // decides for the rest: going from 1 to 3 with the third empty, levels 2 and 3 both take the
  // default. A calculated level has field 0 but an expression, so it counts as filled.
  if (count > settings.levelCount && settings.levels[std::size_t(count - 1)].field == 0 &&
      settings.levels[std::size_t(count - 1)].expression.empty()) {
    for (int n = settings.levelCount; n < count; ++n) settings.levels[std::size_t(n)] = DefaultNewLevel(settings.flags);
    SetAnalysisLevelField(settings, -1, 0, 0);
  }
  settings.levelCount = std::int16_t(count);
  return true;
}

bool ChangeAnalysisColumnCount(AnalysisSettings& settings, int delta) {
  const int count = settings.columnCount + delta;
  // Refused rather than clamped: from 10 columns, +1 returns false and the settings stay as they
  // were.
  if (count < 1 || count > kAnalysisMostColumns) return false;
  if (count > settings.columnCount && settings.columns[std::size_t(count - 1)].kind == 0) {
    for (int n = settings.columnCount; n < count; ++n) settings.columns[std::size_t(n)] = {2, "Qty"};
  }
  settings.columnCount = std::int16_t(count);
  return true;
}

// Three levels become two for a chart, and none becomes one for a table. It returns the count
// without storing it, so the caller has to apply it.
int LevelsForArrangement(std::int16_t arrangement, int levels) {
  if (arrangement == kArrangementTable) return std::max(levels, 1);
  if (arrangement == kArrangementChart) return std::min(levels, 2);
  return levels;
}

AnalysisButtonStates AnalysisButtons(const AnalysisSettings& settings) {
  AnalysisButtonStates states;
  const int levels = settings.levelCount, columns = settings.columnCount;
  states.table = levels >= 1;
  states.chart = levels == 1 || levels == 2;
  states.grandTotalAndBreaks = levels > 1 && settings.arrangement == kArrangementReport;
  // With the last level running across there are no value columns in the diagram to add or remove.
  // A chart of one level still has them, so with 2 columns both buttons are allowed.
  const bool fixedColumns = settings.arrangement == kArrangementTable ||
                            (settings.arrangement == kArrangementChart && levels == 2);
  states.addColumn = !fixedColumns && columns < kAnalysisMostColumns;
  states.removeColumn = !fixedColumns && columns > 1;
  states.totalOnly = settings.arrangement != kArrangementTable && settings.arrangement != kArrangementChart;
  states.threeLevels = settings.arrangement != kArrangementChart;
  return states;
}

bool AnalysisLastLevelAcross(const AnalysisSettings& settings) {
  return settings.levelCount > 0 && (settings.arrangement == kArrangementTable ||
                                     (settings.arrangement == kArrangementChart && settings.levelCount == 2));
}

std::string AnalysisLevelLabel(const AnalysisLevel& level, bool withTable) {
  // Field 0 marks a calculated level, which has no field name to show.
  if (level.field == 0) return level.expression;
  const std::string field = AnalysisFieldName(level.table, level.field);
  if (!withTable) return field;
  const SchemaDescriptor& schema = CurrentSchema();
  const std::string table = level.table >= 0 && level.table < schema.tableCount && schema.tables[level.table].name
                                ? PStrToString(schema.tables[level.table].name)
                                : std::string();
  return table.empty() ? field : table + "." + field;
}

std::vector<AnalysisDiagramBox> AnalysisDiagram(const AnalysisSettings& settings, double scale, bool withTable) {
  const Geometry g(scale);
  std::vector<AnalysisDiagramBox> boxes;
  const bool across = AnalysisLastLevelAcross(settings);
  // When the last level runs across, it is left out of the levels that divide the rows and is laid
  // out on its own further down.
  const int down = across ? settings.levelCount - 1 : settings.levelCount;
  // Running across needs a second line above the rows for the last level's two boxes: at scale 1
  // the rows start at 38 instead of 20.
  const int top = across ? 2 * g.height + g.tiny : g.height + g.tiny;
  const auto levelLabel = [&](int i) { return AnalysisLevelLabel(settings.levels[std::size_t(i)], withTable); };
  for (int i = 0; i < down; ++i) {
    const int x = i * g.width;
    boxes.push_back({AnalysisDiagramBox::kLevelTitle, i, {x, 0, x + g.width, g.height}, false,
                     settings.levels[std::size_t(i)].title});
    // Each level doubles the boxes and halves their height, so the columns end at the same line.
    // With three levels down at scale 1 there are 2 boxes of 72, 4 of 36 and 8 of 18, each column
    // 144 high.
    const int count = 1 << (i + 1), each = g.height * (1 << (down - i - 1));
    // The first box is the one that opens the field popup; the rest are shaded and of kind kOther.
    for (int n = 0; n < count; ++n)
      boxes.push_back({n == 0 ? AnalysisDiagramBox::kLevelField : AnalysisDiagramBox::kOther, i,
                       {x, top + n * each, x + g.width, top + (n + 1) * each}, n > 0, levelLabel(i)});
  }
  if (across) {
    const int i = settings.levelCount - 1, x = down * g.width;
    boxes.push_back({AnalysisDiagramBox::kLevelTitle, i, {x, 0, x + 2 * g.width, g.height}, false,
                     settings.levels[std::size_t(i)].title});
    for (int n = 0; n < 2; ++n)
      boxes.push_back({n == 0 ? AnalysisDiagramBox::kLevelField : AnalysisDiagramBox::kOther, i,
                       {x + n * g.width, g.height + g.tiny, x + (n + 1) * g.width, 2 * g.height + g.tiny}, n > 0,
                       levelLabel(i)});
    return boxes;
  }
  // One row for each box of the last level, so 8 for three levels. Without levels the shift gives
  // 1, and a value column still has its first box.
  const int left = settings.levelCount * g.width + g.gap, rows = 1 << settings.levelCount;
  for (int c = 0; c < settings.columnCount; ++c) {
    const AnalysisColumn& column = settings.columns[std::size_t(c)];
    const int x = left + c * g.width;
    boxes.push_back({AnalysisDiagramBox::kColumnTitle, c, {x, 0, x + g.width, g.height}, false, column.title});
    const std::string kind = AnalysisValueKindName(settings.flags, column.kind);
    for (int n = 0; n < rows; ++n)
      boxes.push_back({n == 0 ? AnalysisDiagramBox::kColumnKind : AnalysisDiagramBox::kOther, c,
                       {x, top + n * g.height, x + g.width, top + (n + 1) * g.height}, n > 0 && column.kind != 0, kind});
  }
  return boxes;
}

// Must agree with the boxes of AnalysisDiagram. At scale 1, three levels and two columns give 503
// by 164: five widths and the gap, then title, tiny space and eight rows. A table of two levels
// gives 303 by 74.
Point AnalysisDiagramSize(const AnalysisSettings& settings, double scale) {
  const Geometry g(scale);
  if (AnalysisLastLevelAcross(settings))
    return {g.width * (settings.levelCount + 1) + g.gap, g.height * (1 << (settings.levelCount - 1)) + g.tiny + 2 * g.height};
  return {g.width * (settings.columnCount + settings.levelCount) + g.gap, g.height + g.tiny + g.height * (1 << settings.levelCount)};
}

AnalysisDiagramBox AnalysisDiagramHit(const AnalysisSettings& settings, double scale, Point point) {
  for (const AnalysisDiagramBox& box : AnalysisDiagram(settings, scale)) {
    // Right and bottom edges are outside a box, so a point on a shared edge belongs to one box,
    // the one to its right or below.
    if (point.x < box.box.left || point.x >= box.box.right || point.y < box.box.top || point.y >= box.box.bottom)
      continue;
    return box;
  }
  // A miss has kind kOther and index 0, so callers must look at the kind before using the index.
  return {};
}
