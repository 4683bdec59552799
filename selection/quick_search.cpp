/*
 * Runs a text search as a resumable state machine: QuickSearchState carries the phase and position
 * from one QuickSearchStep call to the next, and the matches gather in the caller's target
 * selection. The key searches all happen in the first call, driven by a per-table list of fields
 * that is built once. Later calls each run one timed full-text slice. Key searches and joins can
 * bring in records from outside the source, so target is intersected with it after them.
 */
#include "selection/quick_search.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "foundation/failure.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "platform/tsv_table.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "selection/data/quick_search_fields_table.h"
#include "storage/schema.h"

using selection_data::kQuickSearchFieldsTable;

namespace {

// A wildcard ending a text matches every text that begins with what comes before it.
constexpr char kWildcard = '@';
// Text fields this long or shorter are compared whole, longer ones by their beginning.
constexpr std::int16_t kWholeTextLength = 5;

// Field indexes of one table and the numbers of its companion tables. A companion's searched
// fields come from its own entry, not from here.
struct QuickFields {
  std::vector<std::int16_t> fields;
  std::vector<std::int16_t> companions;
};

// A cell of "-" gives no parts, and empty parts are dropped: "a,,b" gives a and b. The end of the
// text counts as a comma, which moves start past the size and ends the loop.
std::vector<std::string> SplitCommas(const char* cell) {
  std::vector<std::string> parts;
  std::string text = cell;
  if (text == "-") return parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    if (comma > start) parts.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return parts;
}

// The table's row of the data file, its field names looked up in the schema once.
const QuickFields& FieldsOf(std::int16_t table) {
  // Indexed by table number; a table without a row keeps an empty entry. Since every row is
  // resolved here, a field name unknown to the schema fails the first lookup of whichever table is
  // asked for.
  static const std::vector<QuickFields> tables = [] {
    std::vector<QuickFields> all(static_cast<std::size_t>(kCurrentTableCount));
    const TsvTable& data = kQuickSearchFieldsTable;
    for (std::size_t row = 0; row < data.rows; ++row) {
      const int number = std::atoi(data.Cell(row, data.Column("table")));
      if (number < 0 || number >= kCurrentTableCount) continue;
      QuickFields& entry = all[std::size_t(number)];
      for (const std::string& name : SplitCommas(data.Cell(row, data.Column("fields")))) {
        Str255 text;
        StringToPStr(name, text);
        const std::int16_t field = FindFieldIndex(std::int16_t(number), text);
        if (field < 0) BV_FAIL("quick search field");
        entry.fields.push_back(field);
      }
      for (const std::string& companion : SplitCommas(data.Cell(row, data.Column("companions"))))
        entry.companions.push_back(std::int16_t(std::atoi(companion.c_str())));
    }
    return all;
  }();
  static const QuickFields none;
  return table >= 0 && table < kCurrentTableCount ? tables[std::size_t(table)] : none;
}

// Decides both the doubled total and whether the second full-text pass runs, so the two stay in
// step.
bool HasSubRecordPass(std::int16_t table) {
  return table == kTransactionTable || table == kNameTable || table == kProductTable;
}

const FieldDescriptor* Field(const CSelection& selection, std::int16_t field) {
  const TableDescriptor* table = selection.Table();
  return table && field >= 0 && field < table->fieldCount ? &table->fields[field] : nullptr;
}

// Adds to target the records whose field holds what the text means to that field.
void SearchOwnField(CSelection& target, const QuickSearchState& state, std::int16_t field) {
  const FieldDescriptor* def = Field(target, field);
  if (!def) return;
  if (def->type == kDateField) {
    if (!QuickSearchLooksLikeDate(state.text)) return;
    Str255 text;
    StringToPStr(state.text, text);
    const Date1904 date = StartNumFormatter().ParseDate(text);
    if (date != 0) target.Search(kSearchAdd, field, kRelationEqual, std::intptr_t(date));
    return;
  }
  // Period is matched by the number resolved beforehand, never by the typed text.
  if (target.TableNumber() == kTransactionTable && field == TransactionFields::Period) {
    if (state.period != 0) target.Search(kSearchAdd, field, kRelationEqual, std::intptr_t(state.period));
    return;
  }
  // A text of more than length - 1 bytes is not looked up: a field of length 6 takes up to 5.
  // "CHQ10" becomes "CHQ10@" in a field of length 10, while in one of length 4 "DI" stays whole
  // and so does not find "DII".
  if (def->type != kTextField || std::size_t(def->length - 1) < state.text.size()) return;
  Str255 value;
  StringToPStr(def->length <= kWholeTextLength ? state.text : state.text + kWildcard, value);
  target.Search(kSearchAdd, field, kRelationEqual, std::intptr_t(value));
}

// The companion's records whose field begins with the text; their parents are added to
// target, kept within the source. Whether any was found.
bool SearchCompanionField(CSelection& target, const QuickSearchState& state, std::int16_t table, std::int16_t field) {
  std::unique_ptr<CSelection, ObjectDisposer> companion(NewSelection(table));
  const FieldDescriptor* def = Field(*companion, field);
  if (!def || def->type != kTextField) return false;
  std::string pattern = state.text + kWildcard;
  // An account code of a line carries its department: "4000" finds "4000-" and "4000-WHOL".
  if (table == kDetailTable && field == DetailFields::Account && state.text.find_first_of("-@") == std::string::npos)
    pattern = state.text + "-" + kWildcard;
  if (pattern.size() > 255) return false;
  Str255 value;
  StringToPStr(pattern, value);
  companion->Search(kSearchNew, field, kRelationEqual, std::intptr_t(value));
  if (companion->Count() == 0) return false;
  target.Join(companion.get(), false, -1, -1);
  // target was within the source before the join, so this removes only parents the join brought in
  // from outside. The answer is true even when none of them remains.
  target.IntersectWith(state.source);
  return true;
}

// One slice of a full-text pass from the position; false when the pass is over.
bool FullTextSlice(CSelection& target, QuickSearchState& state, const char* prefix, bool& failed) {
  // Returns with position at the next record to examine. From 400 in a source of 1000, an answer
  // of 650 adds 250 to done; an answer of -1 adds the remaining 600 and resets position to 0 for
  // the next pass. Other negative answers set failed, as false alone also means a normal end.
  std::string expression = prefix;
  // A space before the text matches it at the beginning of a word of the record's text.
  if (!state.text.empty() && static_cast<unsigned char>(state.text[0]) < 0x80) expression += ' ';
  // The cast above matters where char is signed: a UTF-8 lead byte such as 0xC3 would be negative,
  // pass as below 0x80 and get the space.
  expression += state.text;
  const std::int32_t from = state.position;
  const std::int32_t next = target.SearchWithExpression(state.source, expression.c_str(), from, kQuickSearchSliceMs);
  if (next == -1) {
    state.done += state.source->Count() - from;
    state.position = 0;
    return false;
  }
  if (next < 0) {
    failed = true;
    return false;
  }
  state.done += next - from;
  state.position = next;
  return true;
}

// Returns false so that QuickSearchStep can return its result directly.
bool Finish(QuickSearchState& state) {
  state.phase = kQuickFinished;
  state.percent = 100;
  return false;
}

}  // namespace

QuickSearchState::QuickSearchState(const std::string& typed, CSelection* copy, std::int16_t namedPeriod)
    : source(copy), period(namedPeriod) {
  // With 30 letters and a two-byte character, a cut at 31 would split that character, so the text
  // keeps 30 bytes.
  const std::size_t cut = std::min(typed.size(), kQuickSearchTextMax);
  text = typed.substr(0, UTF8CutLength(reinterpret_cast<const unsigned char*>(typed.data()), cut));
}

QuickSearchState::~QuickSearchState() {
  if (source) source->Dispose();
}

// Checks the form only: "99/99/99" passes, and it is left to ParseDate to answer 0 for what is no
// date. "1/2/24" has four digits and fails; "01/2/24" has five and passes.
bool QuickSearchLooksLikeDate(const std::string& text) {
  if (text.size() < 6 || text.size() > 10) return false;
  int digits = 0, separators = 0;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c == '-' || c == '.' || c == '/') {
      ++separators;
    } else {
      return false;
    }
  }
  return separators == 2 && digits > 4;
}

// The phases up to the companions are separate ifs, so one call falls through them all. A null
// source finishes at once, and calls after the end keep answering false.
bool QuickSearchStep(CSelection& target, QuickSearchState& state) {
  if (!state.source || state.phase >= kQuickFinished) return Finish(state);
  const std::int16_t table = state.source->TableNumber();
  const QuickFields& quick = FieldsOf(table);
  if (state.phase == kQuickStart) {
    state.phase = kQuickOwnFields;
    state.position = 0;
    // Counted once, since each full-text pass covers the whole source; the percentage relies on
    // the source keeping its count.
    state.total = state.source->Count() * (HasSubRecordPass(table) ? 2 : 1);
    state.done = 0;
  }
  if (state.phase == kQuickOwnFields) {
    for (; state.position < std::int32_t(quick.fields.size()); ++state.position)
      SearchOwnField(target, state, quick.fields[std::size_t(state.position)]);
    state.phase = kQuickCompanions;
    state.position = 0;
    target.IntersectWith(state.source);
  }
  if (state.phase == kQuickCompanions) {
    for (const std::int16_t companion : quick.companions)
      for (const std::int16_t field : FieldsOf(companion).fields)
        if (SearchCompanionField(target, state, companion, field)) state.relatedFound = true;
    state.phase = kQuickFullText;
    state.position = 0;
    target.Tabularise();
    // With companions the call ends here; the full-text pass starts on the next one.
    if (!quick.companions.empty()) {
      // Returning here lets the caller show the key matches before the slower passes start.
      state.percent = 0;
      return true;
    }
  }
  bool failed = false;
  if (state.phase == kQuickFullText) {
    // When this pass ends, only the phase changes; the else below leaves the second pass to the
    // next call.
    if (!FullTextSlice(target, state, "#fulltext1:", failed)) {
      if (failed) return Finish(state);
      state.phase = kQuickSubRecordText;
    }
  } else if (state.phase == kQuickSubRecordText) {
    if (!HasSubRecordPass(table)) {
      state.done += state.source->Count() - state.position;
      return Finish(state);
    }
    // The end of the pass and a failure finish the search alike, so failed is not looked at.
    if (!FullTextSlice(target, state, "#fulltext2:", failed)) return Finish(state);
  }
  // An empty source would divide by zero. For 600 transactions the total is 1200, so the first
  // pass ends at 50 percent.
  state.percent = state.total > 0 ? float(state.done) * 100.0f / float(state.total) : 0.0f;
  return true;
}
