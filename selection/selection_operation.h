// Selection operations and relation paths. ApplySelectionOperation runs the small postfix
// language of bracketed relational searches: "[Table.linkField:search]" selects records of
// a table (a search, or all of them) and joins the current result into that table along a
// relation path; "^" pushes the current result, "*" and "+" intersect or unite it with the
// pushed one, "[!]" inverts it. The relation paths (data/relation_paths.tsv) list, per
// source table, the ways from its records to related records of other tables; the Find
// Related window offers the same paths.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CNameTable;
class CSelection;

// One step of a path: from a field of the step's source table (a value of 3 or less stands
// for the record's SequenceNumber) to a field of another table.
struct RelatedFindStep {
  std::int16_t fromField = 0;
  std::int16_t toTable = 0;
  std::int16_t toField = 0;
};

// One way from a source table's records to related records.
struct RelatedFindPath {
  std::int16_t source = 0;
  std::string title;             // empty: the final table's name is shown
  std::int16_t condition = 0;    // bits the Find Related window matches
  std::vector<RelatedFindStep> steps;
  std::int32_t command = 0;      // the list window of the final table
  std::int32_t view = 0;         // its default view, 0 none
};

// A table of the current version's schema by name (the paths belong to it, whatever document
// is open), or -1.
std::int16_t SchemaTable(const std::string& name);

// Every path in table order, read from the data on first use. A step naming a table or field
// the schema lacks is a broken invariant.
const std::vector<RelatedFindPath>& RelationPaths();

// Takes the next token from text: a leading "^", "*" or "+" alone, else the text between the
// first "[" and the next "]" not preceded by "\" (the backslash stays); everything up to and
// including that "]" leaves text. False when there is no token.
bool NextSelectionToken(std::string& text, std::string& token);

// The selection at the end of the steps, each step a new selection of its to-table filled by
// CSelection::Join from the previous one. Intermediate selections are disposed of, and the
// source too when disposeSource is set. Fewer than one step: the source itself; a single
// Detail-to-Detail step: a copy of it. Null when a join is refused.
CSelection* JoinAlongPath(CSelection* source, const RelatedFindStep* steps, int count, bool disposeSource);

// Runs an operation text. Returns a new selection owned by the caller, or null after an
// "[ERROR] " log line (an unresolvable implicit step also stores its message in
// gRelationalFailure). remaining, when given, receives the text after the last token. names:
// the caller's names, for selection variables and cached results (null: none).
CSelection* ApplySelectionOperation(const std::string& operationText, std::string* remaining, CNameTable* names);

// "_" followed by the 32 lower-case hexadecimal digits of the MD5 digest of the text, the
// whole cut to 31 bytes: the name under which "^" caches a search's result.
std::string CachedSearchName(const std::string& text);
// The selection cached under that name in names or its parents, or null (not owned).
CSelection* FindCachedSelection(CNameTable* names, const std::string& text);
// Selects in target the records related to the source's (clearing first, no link fields).
void JoinSelections(CSelection* source, CSelection* target);
