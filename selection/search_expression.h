// Search expressions: RunSearchExpression turns a search text into the contents of a
// selection by the cheapest road that answers it, in this order: a bracketed relational
// chain (selection_operation.h), a selection variable of the caller's names, a record-set
// specifier, a constant, up to kMaxSimpleTerms comparisons of indexed fields answered as
// key searches (CSelection::SearchField), and otherwise the optimised expression evaluated
// record by record in slices of kSearchSliceMs (CSelection::SearchWithExpression): on the
// records the keys find for the indexed comparisons "and"-ed at its top, where it has any.
//
// Search texts are stored in documents, so they run with the record-evaluation flag set
// (script/record_evaluation.h): built-ins with side effects refuse to run inside them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CNameTable;
class CSelection;

constexpr int kMaxSimpleTerms = 9;
constexpr std::int32_t kSearchSliceMs = 250;
constexpr std::size_t kMaxSearchText = 255;

// One comparison of a field with a literal value.
struct SearchTerm {
  std::int16_t table = 0;
  std::int16_t field = 0;
  std::int32_t op = 0;            // expression operator 12-17
  std::string value;              // the literal as text
  std::int32_t literalKind = 0;   // the literal's kind: text, number or date
  double number = 0;              // a number literal, or a date's seconds
  std::int32_t conjunction = 0;   // 0 new, 1 and, 2 or
};

// Which road the last RunSearchExpression took, for tests and diagnostics.
enum class SearchRoad { kNone, kRelational, kVariable, kSpecifier, kConstant, kFieldSearch, kExpression };
struct SearchTrace {
  SearchRoad road = SearchRoad::kNone;
  std::vector<SearchTerm> terms;   // the field-search road's terms, or the expression road's keyed ones
  std::string optimised;           // the expression road's optimised text
};
extern SearchTrace gLastSearchTrace;

// The message of the last relational chain that had no implicit link; emptied by every
// RunSearchExpression.
extern std::string gRelationalFailure;

// The companion table whose fields a search of table may also name (Transaction and
// Detail, Name and Memo, Product and Build, each way where the pair allows), or -1.
std::int16_t SearchCompanionTable(std::int16_t table);

// Fills the selection from the search text. constrict: search within the current records
// (the result is intersected with them); otherwise the result replaces them. withSubRecords
// lets the expression name the companion table's fields (Transaction and Detail, Name and
// Memo, Product and Build). quiet: no progress window. outerNames: the caller's names (null:
// the global names); their variables stand for their values at the start of the search.
// False when the text is bad, a relational chain fails or the user stops the search; the
// selection then holds the records it held before.
bool RunSearchExpression(const char* expression, CSelection* selection, bool withSubRecords, bool quiet,
                         CNameTable* outerNames, bool constrict);

// Expression operator code 12-17 to the relation code of field searches; any other code is
// a broken invariant.
std::int16_t TokenToRelop(std::int32_t op);
// A relation typed as text ("<", ">", "=", "<>", "<=", ">=", or the Mac Roman bytes 0xAD,
// 0xB2, 0xB3, 0xB1) to its relation code; -1 for anything else.
std::int16_t TextToRelop(const std::string& text);
// A text beginning "=" evaluated against the global names, its value as text cut to 255
// bytes; any other text as it is.
std::string EvaluateSearchText(const std::string& text);

// The simple form of an expression read against names (searchTable: the table searched,
// whose "Table.x" names stay names): -2 the constant false, -1 the
// constant true, 0 no simple form, n >= 1 the number of terms written (a left-leaning
// chain of at most maxTerms field comparisons joined by "and" and "or"). Names that no
// table holds are logged ("[ERROR] unknown ident %s") and give 0.
int ExtractSimpleTerms(const std::string& expression, CNameTable* names, std::int16_t searchTable,
                       std::vector<SearchTerm>& terms, int maxTerms);
