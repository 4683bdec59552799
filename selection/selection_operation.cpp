/*
 * Runs the postfix selection language. ApplySelectionOperation takes tokens off a copy of the text
 * and hands each to an OperationRun, which holds the current selection, a stack of pushed ones and
 * a link field waiting for the next join. A bracketed token can start a selection or join the
 * current one into another table; FindStep then chooses the steps and JoinAlongPath carries them
 * out. Selections are owned by hand, and the run's destructor disposes of those it still holds at
 * the end.
 */
#include "selection/selection_operation.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/digest.h"
#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/object.h"
#include "foundation/pstring.h"
#include "platform/tsv_table.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/table_lookup.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/script_value.h"
#include "selection/data/relation_paths_table.h"
#include "selection/search_expression.h"
#include "storage/schema.h"

using selection_data::kRelationPathsTable;

// Byte 0 of a Pascal string is its length, so names of unequal length are rejected before
// PStrCompare. Unnamed tables are passed over, and the lowest matching index wins.
std::int16_t SchemaTable(const std::string& text) {
  Str255 name;
  CToPStr(text.substr(0, 255).c_str(), name);
  const SchemaDescriptor& schema = CurrentSchema();
  for (std::int16_t t = 0; t < schema.tableCount; ++t) {
    ConstStr255Param tableName = schema.tables[t].name;
    if (tableName && tableName[0] == name[0] && PStrCompare(tableName, name) == 0) return t;
  }
  return -1;
}

namespace {

constexpr std::size_t kMaxStack = 5;
constexpr std::size_t kMaxFilePart = 31;
constexpr std::size_t kCachedNameLength = 31;
constexpr std::int16_t kSequenceNumberField = 1;
constexpr std::int16_t kLastHeaderField = 3;  // fields 0-3 stand for the SequenceNumber

std::string Cut(const std::string& text, std::size_t limit) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  return text.substr(0, UTF8CutLength(bytes, std::min(text.size(), limit)));
}

void ToPascal(const std::string& text, Str255 out) { CToPStr(Cut(text, 255).c_str(), out); }


// "Table.Field" of the path data: the table by name, the field by the part after the point
// or, for tables whose field names carry the table's name, by the whole text.
void ResolveTableField(const std::string& text, std::int16_t& table, std::int16_t& field) {
  // For "A.f" the field is sought as "f", then as "A.f". Text without a point is looked up whole
  // as a table, leaves field at -1 and so fails.
  const std::size_t dot = text.find('.');
  table = SchemaTable(text.substr(0, dot));
  field = -1;
  if (table >= 0 && dot != std::string::npos) {
    Str255 name;
    ToPascal(text.substr(dot + 1), name);
    field = FindFieldIndexIn(CurrentSchema(), table, name);
    if (field < 0) {
      ToPascal(text, name);
      field = FindFieldIndexIn(CurrentSchema(), table, name);
    }
  }
  if (table < 0 || field < 0) BV_FAIL(("relation paths: unknown field " + text).c_str());
}

std::vector<RelatedFindPath> ReadRelationPaths() {
  const TsvTable& table = kRelationPathsTable;
  std::vector<RelatedFindPath> paths;
  for (std::size_t row = 0; row < table.rows; ++row) {
    RelatedFindPath path;
    path.source = SchemaTable(table.Cell(row, 0));
    if (path.source < 0) BV_FAIL(("relation paths: unknown table " + std::string(table.Cell(row, 0))).c_str());
    path.title = table.Cell(row, 1);
    path.condition = std::int16_t(std::strtol(table.Cell(row, 3), nullptr, 0));
    path.command = std::int32_t(std::strtol(table.Cell(row, 4), nullptr, 10));
    path.view = std::int32_t(std::strtol(table.Cell(row, 5), nullptr, 10));
    const std::string steps = table.Cell(row, 2);
    // Steps are written "A.f>B.g;B.h>C.k". After the last one at moves past the end and the loop
    // stops; an empty cell gives a path without steps.
    for (std::size_t at = 0; at < steps.size();) {
      std::size_t end = steps.find(';', at);
      if (end == std::string::npos) end = steps.size();
      const std::string step = steps.substr(at, end - at);
      const std::size_t arrow = step.find('>');
      if (arrow == std::string::npos) BV_FAIL(("relation paths: bad step " + step).c_str());
      std::int16_t fromTable = 0;
      RelatedFindStep s;
      ResolveTableField(step.substr(0, arrow), fromTable, s.fromField);
      ResolveTableField(step.substr(arrow + 1), s.toTable, s.toField);
      path.steps.push_back(s);
      at = end + 1;
    }
    paths.push_back(std::move(path));
  }
  return paths;
}

// The table that precedes step k of a path.
std::int16_t TableBefore(const RelatedFindPath& path, std::size_t k) {
  return k == 0 ? path.source : path.steps[k - 1].toTable;
}

std::string TableName(std::int16_t table) {
  const TableDescriptor& descriptor = CurrentSchema().tables[table];
  return descriptor.name ? PStrToString(descriptor.name) : std::to_string(table);
}

// The selection a selection variable of names holds, or null.
CSelection* SelectionVariable(CNameTable* names, const std::string& name) {
  if (!names || name.empty()) return nullptr;
  Str255 pname;
  ToPascal(name, pname);
  CIdentifier* identifier = CNameTable::Lookup(names, pname, kWholeChain);
  if (!identifier || identifier->mValue.kind != kValueSelection) return nullptr;
  return identifier->mValue.payload.selection;
}

// The working state of one ApplySelectionOperation.
class OperationRun {
 public:
  explicit OperationRun(CNameTable* names) : mNames(names) {}
  ~OperationRun() {
    // Runs on the failure returns too. TakeCurrent clears mCurrent beforehand, which keeps the
    // returned selection out of this.
    for (CSelection* s : mStack) s->Dispose();
    if (mCurrent) mCurrent->Dispose();
  }
  OperationRun(const OperationRun&) = delete;
  OperationRun& operator=(const OperationRun&) = delete;

  // kStop ends the run but still hands back the current selection, while kFail makes the whole
  // operation return null.
  enum class Outcome { kGoOn, kStop, kFail };

  Outcome Push();
  Outcome Combine(bool intersect);
  Outcome Bracketed(const std::string& token);
  CSelection* TakeCurrent() {
    CSelection* s = mCurrent;
    mCurrent = nullptr;
    return s;
  }

 private:
  Outcome Invert();
  void SetCurrent(CSelection* s) {
    if (mCurrent && mCurrent != s) mCurrent->Dispose();
    mCurrent = s;
  }
  // Applies the search text to a selection: a cached result, a selection variable (new
  // selections only) or a search. False after logging a failed search.
  bool ApplySearch(CSelection* selection, const std::string& search, bool constrict);
  bool FindStep(std::int16_t table, std::int16_t linkField, std::vector<RelatedFindStep>& steps);

  CNameTable* mNames;
  CSelection* mCurrent = nullptr;
  std::vector<CSelection*> mStack;
  // Link field named by an earlier bracket, the from-field of the next join. Index 0 counts as a
  // field, so -1 means none.
  std::int16_t mPendingLink = -1;
  std::string mLastSearch;
};

OperationRun::Outcome OperationRun::Push() {
  // A push leaves nothing current, so the next bracket starts afresh. With nothing current or a
  // full stack, "^" caches instead: in "[A:s]^^" the first moves the result to the stack and the
  // second stores a copy under the cached name of "s".
  if (mStack.size() < kMaxStack && mCurrent) {
    mStack.push_back(mCurrent);
    mCurrent = nullptr;
    return Outcome::kGoOn;
  }
  if (!mNames) {
    LogMessage("[ERROR] bad selection operation");
    return Outcome::kStop;
  }
  if (!mLastSearch.empty() && !mStack.empty()) {
    Str255 name;
    ToPascal(CachedSearchName(mLastSearch), name);
    // A clone, because Combine or the destructor will dispose of the stacked selection while the
    // name table still refers to this one.
    CVariable* cached = NewIdentifier(name, kValueSelection, static_cast<void*>(mStack.back()->Clone()));
    mNames->Insert(cached);
  }
  return Outcome::kGoOn;
}

OperationRun::Outcome OperationRun::Combine(bool intersect) {
  if (!mCurrent) {
    LogMessage(intersect ? "[ERROR] no selection for intersection" : "[ERROR] no selection for union");
    return Outcome::kFail;
  }
  // Record sets of different tables can't be merged. The current selection survives as the result,
  // so "[A:x]*" logs an error and still returns A's records.
  if (mStack.empty() || mStack.back()->TableNumber() != mCurrent->TableNumber()) {
    LogMessage("[ERROR] bad selection operation");
    return Outcome::kStop;
  }
  CSelection* top = mStack.back();
  mStack.pop_back();
  if (intersect)
    mCurrent->IntersectWith(top);
  else
    mCurrent->UnionWith(top);
  top->Dispose();
  return Outcome::kGoOn;
}

OperationRun::Outcome OperationRun::Invert() {
  if (!mCurrent) {
    LogMessage("[ERROR] no selection to invert");
    return Outcome::kFail;
  }
  // The whole table minus the current records: of records 1 to 5 with 2 and 4 selected, 1, 3 and 5
  // remain. SetCurrent comes last because it disposes of the selection being subtracted.
  CSelection* inverse = NewSelection(mCurrent->TableNumber());
  inverse->SelectAll();
  inverse->Subtract(mCurrent);
  SetCurrent(inverse);
  return Outcome::kGoOn;
}

bool OperationRun::ApplySearch(CSelection* selection, const std::string& search, bool constrict) {
  // The order matters: a cached result spares the search, then a selection variable of the same
  // table may stand in for it, and other text is run as a search expression. A cache hit returns
  // before mLastSearch is set.
  if (CSelection* cached = FindCachedSelection(mNames, search)) {
    if (constrict)
      selection->IntersectWith(cached);
    else
      selection->UseSelection(cached, false);
    return true;
  }
  CSelection* variable = constrict ? nullptr : SelectionVariable(mNames, search);
  if (variable && variable->TableNumber() == selection->TableNumber()) {
    selection->UseSelection(variable, false);
  } else if (!RunSearchExpression(search.c_str(), selection, false, true, mNames, constrict)) {
    LogMessage("[ERROR] error in search %s", search.c_str());
    return false;
  }
  mLastSearch = search;
  return true;
}

// Needs a current selection. Two link fields make a direct step without the paths, one picks a
// single step of a path, and none takes a whole path. Where several fit, the first in data order
// wins.
bool OperationRun::FindStep(std::int16_t table, std::int16_t linkField, std::vector<RelatedFindStep>& steps) {
  const std::int16_t current = mCurrent->TableNumber();
  if (mPendingLink >= 0 && linkField >= 0) {
    steps.push_back({mPendingLink, table, linkField});
    return true;
  }
  const std::vector<RelatedFindPath>& paths = RelationPaths();
  if (mPendingLink >= 0 || linkField >= 0) {
    for (const RelatedFindPath& path : paths) {
      for (std::size_t k = 0; k < path.steps.size(); ++k) {
        const RelatedFindStep& s = path.steps[k];
        if (TableBefore(path, k) != current || s.toTable != table) continue;
        // Just one link is set here, so one half can match: the bracket's link against the
        // to-field, or the pending link against the from-field.
        if ((linkField >= 0 && s.toField == linkField) || (mPendingLink >= 0 && s.fromField == mPendingLink)) {
          steps.push_back(s);
          return true;
        }
      }
    }
    return false;
  }
  for (const RelatedFindPath& path : paths) {
    // Only the last table counts: a path from A through B to C serves a jump to C but not to B.
    if (path.source == current && !path.steps.empty() && path.steps.back().toTable == table) {
      steps = path.steps;
      return true;
    }
  }
  return false;
}

OperationRun::Outcome OperationRun::Bracketed(const std::string& token) {
  // The file part before the first ":" at positions 1 to 31, the search after it.
  std::string filePart = Cut(token, kMaxFilePart);
  std::string search;
  // Only a first colon at index 1 to 31 separates: "A.f:x:y" gives the file part "A.f" and the
  // search "x:y". Otherwise the search stays empty and the token, cut to 31 bytes, is the file
  // part.
  const std::size_t colon = token.find(':');
  if (colon != std::string::npos && colon >= 1 && colon <= kMaxFilePart) {
    filePart = Cut(token.substr(0, colon), kMaxFilePart);
    search = token.substr(colon + 1);
  }
  if (filePart == "!") return Invert();
  std::string tableName = filePart;
  std::string linkName;
  const std::size_t dot = filePart.find('.');
  if (dot != std::string::npos && dot >= 1) {
    tableName = filePart.substr(0, dot);
    linkName = filePart.substr(dot + 1);
  }

  Str255 name;
  ToPascal(tableName, name);
  // A real table takes precedence over a selection variable of the same name. The variable keeps
  // its own selection and a clone becomes current.
  std::int16_t table = FindTableByName(name);
  if (table < 0) {
    CSelection* variable = SelectionVariable(mNames, tableName);
    if (!variable) {
      LogMessage("[ERROR] unknown file %s", tableName.c_str());
      return Outcome::kFail;
    }
    table = variable->TableNumber();
    SetCurrent(static_cast<CSelection*>(variable->Clone()));
  }
  std::int16_t linkField = -1;
  if (!linkName.empty()) {
    ToPascal(linkName, name);
    linkField = FindFieldIndex(table, name);
    if (linkField < 0) {
      LogMessage("[ERROR] unknown field %s", linkName.c_str());
      return Outcome::kFail;
    }
  }

  // There is nothing to join from at the start or after "^". The new selection is made current
  // before the search, so a failing search leaves it to the destructor. Storing a link of -1
  // clears an older one.
  if (!mCurrent) {
    CSelection* fresh = NewSelection(table);
    SetCurrent(fresh);
    if (search.empty())
      fresh->SelectAll();
    else if (!ApplySearch(fresh, search, false))
      return Outcome::kFail;
    mPendingLink = linkField;
    return Outcome::kGoOn;
  }

  const bool sameTable = mCurrent->TableNumber() == table;
  if (sameTable && mPendingLink < 0 && linkField >= 0) {
    mPendingLink = linkField;
    return Outcome::kGoOn;
  }
  CSelection* joined = nullptr;
  // Without links no join is needed within one table: a copy replaces the current selection and
  // the search narrows it. A pending link rules this out, so "[A.f][A.g]" takes the join branch.
  if (sameTable && mPendingLink < 0) {
    joined = static_cast<CSelection*>(mCurrent->Clone());
  } else {
    std::vector<RelatedFindStep> steps;
    if (!FindStep(table, linkField, steps)) {
      gRelationalFailure = "Can't do implicit Related Find from " + TableName(mCurrent->TableNumber()) + " to " +
                           TableName(table) +
                           " - please supply explicit linking fields in the form [File.linkField:search]";
      LogMessage("[ERROR] %s", gRelationalFailure.c_str());
      SetCurrent(nullptr);
      return Outcome::kFail;
    }
    // The source is kept because mCurrent still owns it: SetCurrent releases it after success, the
    // destructor after a refused join.
    joined = JoinAlongPath(mCurrent, steps.data(), int(steps.size()), false);
    if (!joined) return Outcome::kFail;
  }
  SetCurrent(joined);
  mPendingLink = -1;
  if (!search.empty() && !ApplySearch(joined, search, true)) return Outcome::kFail;
  return Outcome::kGoOn;
}

}  // namespace

const std::vector<RelatedFindPath>& RelationPaths() {
  static const std::vector<RelatedFindPath> paths = ReadRelationPaths();
  return paths;
}

bool NextSelectionToken(std::string& text, std::string& token) {
  // Operators are recognised only at the very start of the text. Otherwise whatever stands before
  // the next "[" is dropped, so in "[A] *[B]" the "*" after the blank is skipped.
  if (!text.empty() && (text[0] == '^' || text[0] == '*' || text[0] == '+')) {
    token.assign(1, text[0]);
    text.erase(0, 1);
    return true;
  }
  const std::size_t open = text.find('[');
  if (open == std::string::npos) return false;
  std::size_t close = open + 1;
  for (; close < text.size(); ++close) {
    if (text[close] == ']' && text[close - 1] != '\\') break;
  }
  if (close >= text.size()) return false;
  token = text.substr(open + 1, close - open - 1);
  text.erase(0, close + 1);
  return true;
}

CSelection* JoinAlongPath(CSelection* source, const RelatedFindStep* steps, int count, bool disposeSource) {
  if (count < 1) return source;
  if (count == 1 && source->TableNumber() == kDetailTable && steps[0].toTable == kDetailTable) {
    CSelection* copy = static_cast<CSelection*>(source->Clone());
    if (disposeSource) source->Dispose();
    return copy;
  }
  CSelection* from = source;
  bool fromOwned = disposeSource;
  for (int k = 0; k < count; ++k) {
    CSelection* to = NewSelection(steps[k].toTable);
    const std::int16_t fromField = steps[k].fromField <= kLastHeaderField ? kSequenceNumberField : steps[k].fromField;
    const OSErr joined = to->Join(from, true, fromField, steps[k].toField);
    // Released before the result is checked, so a refused join leaves neither from nor to behind.
    if (fromOwned) from->Dispose();
    if (joined != noErr) {
      to->Dispose();
      return nullptr;
    }
    from = to;
    fromOwned = true;
  }
  return from;
}

CSelection* ApplySelectionOperation(const std::string& operationText, std::string* remaining, CNameTable* names) {
  std::string text = operationText;
  std::string token;
  OperationRun run(names);
  bool any = false;
  while (NextSelectionToken(text, token)) {
    any = true;
    OperationRun::Outcome outcome = OperationRun::Outcome::kGoOn;
    if (token == "^")
      outcome = run.Push();
    else if (token == "*" || token == "+")
      outcome = run.Combine(token == "*");
    else
      outcome = run.Bracketed(token);
    // A failure leaves remaining untouched; a stop goes on to fill it with the text after the
    // token that stopped.
    if (outcome == OperationRun::Outcome::kFail) return nullptr;
    if (outcome == OperationRun::Outcome::kStop) break;
  }
  if (remaining) *remaining = text;
  return any ? run.TakeCurrent() : nullptr;
}

std::string CachedSearchName(const std::string& text) {
  // The 33 characters are cut to 31, so the name keeps the first 30 digits.
  return ("_" + MD5Hex(text)).substr(0, kCachedNameLength);
}

CSelection* FindCachedSelection(CNameTable* names, const std::string& text) {
  return SelectionVariable(names, CachedSearchName(text));
}

void JoinSelections(CSelection* source, CSelection* target) { target->Join(source, true, -1, -1); }
