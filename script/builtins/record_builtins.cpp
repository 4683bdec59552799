/*
 * Lets scripts search, combine, count and change records, suggest name codes and hand out
 * reference numbers. Each built-in runs its guards first, then reads its arguments, cuts texts to
 * a fixed length and reports the first problem as a script error, leaving at once. Selections are
 * built or copied into an owner that frees them on every early return, and are released to the
 * script's result only at the end. Import alone depends on a routine installed from outside, held
 * in a process-wide pointer.
 */
#include "script/builtins/record_builtins.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "accounting/periods.h"
#include "accounting/reference_numbers.h"
#include "accounting/shared_locks.h"
#include "foundation/log.h"
#include "foundation/object.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "foundation/str_case.h"
#include "platform/startup_code.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/table_lookup.h"
#include "script/builtins/book_builtin_args.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/replace_field.h"
#include "script/builtins/selection_expression_sort.h"
#include "script/global_value_source.h"
#include "script/parser.h"
#include "script/record_evaluation.h"
#include "script/script_value.h"
#include "selection/compiled_expression.h"
#include "selection/expression_walk.h"
#include "selection/search_expression.h"
#include "storage/schema.h"

namespace {

constexpr ScriptErrorCode kErrInvalidBudget = 31;  // "Invalid budget specifier"
constexpr std::size_t kTableArgumentMax = 32;
constexpr std::size_t kSpecifierMax = 31;
constexpr std::size_t kNameCodeArgumentMax = 30;
constexpr std::size_t kReferenceArgumentMax = 32;
constexpr std::size_t kLedgerCodeMax = 31;
// Budgets are stored as 32-bit whole numbers; a limit of 1,000,000,000 stays below 2,147,483,647,
// so the rounded amount always fits.
constexpr double kBudgetLimit = 1e9;
constexpr std::size_t kMapNameMax = 255;

// While this is null, Import logs an error and answers -1 instead of raising a script error.
ScriptImportRoutine gScriptImport = nullptr;
const ProcessStateReset kResetScriptImport([] { gScriptImport = nullptr; });

// The guards of the record built-ins, in the order the rows give them: E (not during a
// per-record evaluation, 48), O and C (a document the context may use, 20), R (a document
// that may be changed, 24).
bool NotDuringRecordEvaluation(CParser* parser) {
  // The error is already reported when a guard returns false, so the caller has only to return.
  if (!gNoSideEffects) return true;
  ReportError(parser, kErrNotNow);
  return false;
}

bool Writable(CParser* parser) {
  if (!GlobalValueSource().IsReadOnly()) return true;
  ReportError(parser, kErrPrivilege);
  return false;
}

// The lookup takes a length-prefixed string. A negative number means that no table has the name,
// and callers must test for it before using the result.
std::int16_t TableNamed(const std::string& name) {
  Str255 pascal;
  StringToPStr(name, pascal);
  return FindTableByName(pascal);
}

std::int16_t FieldNamed(std::int16_t table, const std::string& name) {
  Str255 pascal;
  StringToPStr(name, pascal);
  return FindFieldIndex(table, pascal);
}

// A new selection of the table holding the records the search text finds (sub-record
// searches when the text names a companion table's fields); null when the search fails.
CSelection* SearchTable(CParser* parser, std::int16_t table, const std::string& search) {
  // The owner frees the new selection when the search fails; on success release() makes the caller
  // responsible for it. The last search argument is false here, and true where CombineSelection
  // narrows a selection that already holds records.
  Owned<CSelection> selection(NewSelection(table));
  if (!selection || !RunBuiltinSearch(parser, search, selection.get(), NamesSubRecords(search), false)) {
    return nullptr;
  }
  return selection.release();
}

// A new selection holding the same records as source.
CSelection* CopySelection(CSelection* source) {
  // The caller owns the copy. Working on it keeps the selection held by the script's own value
  // unchanged when the result is narrowed, extended or sorted.
  CSelection* copy = NewSelection(source->TableNumber());
  copy->UseSelection(source, false);
  return copy;
}

// A selection argument, else null.
CSelection* SelectionArgument(ParameterArray* parameters, std::int32_t index) {
  // The pointer is borrowed: the argument still owns the selection, so it must be copied before
  // being changed or returned. The index is not checked here, so callers test the argument count
  // first.
  const ScriptValue& value = *(*parameters)[index];
  return value.kind == kValueSelection ? value.payload.selection : nullptr;
}

// The optional sort text and direction of the selection built-ins, applied to selection:
// by a field of that name, else by the text as an expression.
bool SortByArguments(CParser* parser, ParameterArray* parameters, CSelection& selection) {
  // No sort argument, or an empty one, keeps the order as it is and counts as success. False means
  // that an error was raised and the caller must give up its selection.
  if (parameters->Count() < 3) return true;
  std::string sort;
  if (!TextArgument(parser, parameters, 2, sort)) return false;
  if (sort.empty()) return true;
  double descending = 0;
  if (parameters->Count() >= 4 && !NumberArgument(parser, parameters, 3, descending)) return false;
  // Any non-zero number sorts downwards, so 1 and -1 mean the same; a missing fourth argument
  // leaves 0, which is ascending.
  const std::uint32_t direction = descending != 0 ? kDirectionDescending : kDirectionAscending;
  const std::int16_t field = FieldNamed(selection.TableNumber(), sort);
  // A field name takes precedence, so text that is both a field name and a valid expression sorts
  // by the field.
  if (field >= 0) {
    selection.VSortByField(1, &field, &direction);
  } else {
    SortSelectionByExpression(selection, sort.c_str(), std::int16_t(direction));
  }
  return true;
}

// A two-character transaction-type code: first byte high, a lone byte padded with a space.
std::uint16_t TypeCode(const std::string& text) {
  // "SI" gives 0x5349 and "S" gives 0x5320, the blank filling the low byte. Characters after the
  // second are ignored, and empty text gives 0.
  if (text.empty()) return 0;
  return TwoCharCode(text[0], text.size() > 1 ? text[1] : ' ');
}

// The ledger code of SetBudget: a "-" appended when the code has none among its first
// seven characters and is at most eight long (a code that ends in its "-" stays as it is).
std::string BudgetLedgerCode(std::string code) {
  // "1000" becomes "1000-", while "1000-" already has its dash and stays. "123456789" is nine
  // characters long and is left alone.
  const std::size_t dash = code.substr(0, 7).find('-');
  if (dash == std::string::npos && code.size() <= 8) code += '-';
  return code;
}

enum class Combine { kIntersect, kUnion };

// The first argument must be a selection; the second may be a selection or search text. All work
// is done on a copy of the first, and the result is set only after the optional sort has
// succeeded.
void CombineSelection(CParser* parser, ParameterArray* parameters, ScriptValue* result, Combine how) {
  CSelection* first = SelectionArgument(parameters, 0);
  if (!first) return ReportError(parser, kErrTypeConversion);
  Owned<CSelection> combined(CopySelection(first));
  if (CSelection* second = SelectionArgument(parameters, 1)) {
    // Record sets of different tables cannot be merged or compared, so this is refused before the
    // copy is touched.
    if (second->TableNumber() != first->TableNumber()) return ReportError(parser, kErrCannotAdd);
    if (how == Combine::kIntersect) {
      combined->IntersectWith(second);
    } else {
      combined->UnionWith(second);
    }
  } else {
    std::string search;
    if (!TextArgument(parser, parameters, 1, search)) return;
    search = CutUTF8(search, kBookArgumentMax);
    if (how == Combine::kIntersect) {
      // An intersection needs no second set: the search runs inside the copy and leaves only the
      // records that match. A union has to search the whole table separately and then add what it
      // found.
      if (!RunBuiltinSearch(parser, search, combined.get(), NamesSubRecords(search), true))
        return ReportError(parser, kErrBadSearch);
    } else {
      Owned<CSelection> found(SearchTable(parser, first->TableNumber(), search));
      if (!found) return ReportError(parser, kErrBadSearch);
      combined->UnionWith(found.get());
    }
  }
  if (!SortByArguments(parser, parameters, *combined)) return;
  result->SetSelection(combined.release());
}

}  // namespace

void IntrinsicReplaceField(CParser* parser, ParameterArray* parameters, ScriptValue* result) {
  if (!NotDuringRecordEvaluation(parser) || !CheckExactCount(parser, parameters, 3) ||
      !RequireDocumentAccess(parser) || !Writable(parser)) {
    return;
  }
  std::string target, expression;
  if (!TextArgument(parser, parameters, 0, target)) return;
  // The target is written as table and field joined by a dot. A missing dot and an unknown table
  // raise the same error, an unknown field a different one.
  const FileDotField where = ParseFileDotField(CutUTF8(target, kTableArgumentMax));
  if (!where.hasDot || where.table < 0) return ReportError(parser, kErrUnknownFile);
  const std::int16_t field = FieldNamed(where.table, where.field);
  if (field < 0) return ReportError(parser, kErrUnknownIdentifier);
  Owned<CSelection> selection;
  bool subRecords = false;
  if (CSelection* given = SelectionArgument(parameters, 1)) {
    // The field index belongs to the target's table, so a selection of another table cannot be
    // used with it.
    if (given->TableNumber() != where.table) return ReportError(parser, kErrUnknownFile);
    selection.reset(CopySelection(given));
  } else {
    std::string search;
    if (!TextArgument(parser, parameters, 1, search)) return;
    search = CutUTF8(search, kBookArgumentMax);
    // Only search text can ask for sub-records; a selection passed in leaves the flag false.
    subRecords = NamesSubRecords(search);
    selection.reset(SearchTable(parser, where.table, search));
    if (!selection) return ReportError(parser, kErrBadSearch);
  }
  if (!TextArgument(parser, parameters, 2, expression)) return;
  // Quiet: a field that may not be replaced, or a refused value, changes nothing more and
  // answers the count written; a failing expression, or a whole number beyond the field's
  // range, is an error.
  std::int32_t changed = 0;
  const std::int32_t outcome = ReplaceFieldInSelection(field, CutUTF8(expression, kBookArgumentMax), *selection,
                                                       subRecords, true, &changed, parser->mNames);
  // These two outcomes raise an error in place of the count, so the script does not learn how many
  // records were changed before the stop.
  if (outcome == kReplaceBadExpression) return ReportError(parser, kErrBadEmbeddedExpression);
  if (outcome == kReplaceNumberRange) return ReportError(parser, kErrNumberRange);
  result->SetNumber(changed);
}

// The latest routine replaces the one before, and passing null turns Import off again.
BV_STARTUP_CODE void SetScriptImportRoutine(ScriptImportRoutine routine) { gScriptImport = routine; }

void IntrinsicImport(CParser* parser, ParameterArray* parameters, ScriptValue* result) {
  if (!NotDuringRecordEvaluation(parser) || !CheckArgumentCount(parser, parameters, 1) ||
      !RequireDocumentAccess(parser) || !Writable(parser)) {
    return;
  }
  std::string data, map;
  if (!TextArgument(parser, parameters, 0, data)) return;
  // The map name is optional and reaches the routine as empty text when it is left out.
  if (parameters->Count() >= 2 && !TextArgument(parser, parameters, 1, map)) return;
  std::string output;
  const std::string error =
      gScriptImport ? gScriptImport(data, CutUTF8(map, kMapNameMax), output) : std::string("no import in this program");
  if (!error.empty()) {
    LogMessage("[ERROR] Import error: %s", error.c_str());
    result->SetNumber(-1);
    return;
  }
  // Only the leading number of the output counts: "12 records" gives 12, and text that starts with
  // no number gives 0.
  result->SetNumber(double(std::strtol(output.c_str(), nullptr, 10)));
}

void IntrinsicSetBudget(CParser* parser, ParameterArray* parameters, ScriptValue* result) {
  if (!NotDuringRecordEvaluation(parser) || !CheckArgumentCount(parser, parameters, 4) ||
      !RequireDocumentAccess(parser) || !Writable(parser)) {
    return;
  }
  std::string letter, code;
  if (!TextArgument(parser, parameters, 0, letter)) return;
  const ScriptValue& date = *(*parameters)[2];
  if (date.kind != kValueDate) return ReportError(parser, kErrDateRequired);
  CPeriods* periods = CPeriods::Installed();
  // Without installed periods the number is -1, and the test below stops at the null pointer
  // before it can call IsValidPeriod on it.
  const std::int16_t period = periods ? periods->DateToPeriodExtended(date.payload.date) : -1;
  if (!periods || !periods->IsValidPeriod(period)) return ReportError(parser, kErrInvalidPeriod);
  double amount = 0;
  if (!NumberArgument(parser, parameters, 3, amount)) return;
  // The comparison is negated so that a NaN amount fails too: NaN <= limit is false, which raises
  // the range error. Writing it as > would let NaN through to the integer conversion.
  if (!(std::fabs(amount) <= kBudgetLimit)) return ReportError(parser, kErrNumberRange);
  // Only the first character is looked at, and its case matters: "Budget" selects B, while "b" is
  // refused.
  const char budget = letter.empty() ? 0 : letter[0];
  if (budget != 'A' && budget != 'B') return ReportError(parser, kErrInvalidBudget);
  if (!TextArgument(parser, parameters, 1, code)) return;
  code = BudgetLedgerCode(CutUTF8(code, kLedgerCodeMax));

  OwnedRecord record = NewRecordOnSelection(kLedgerTable);
  CSelection& ledgers = *record->Selection();
  Str255 key;
  StringToPStr(code, key);
  // The key travels as an address inside an integer, so it has to stay alive until the search
  // returns. Anything but exactly one ledger is an error, which keeps an ambiguous code from
  // changing the wrong account.
  if (ledgers.Search(kSearchNew, LedgerFields::Concat, kRelationEqual, reinterpret_cast<std::intptr_t>(key)) !=
          noErr ||
      ledgers.Count() != 1) {
    return ReportError(parser, kErrBadSearch);
  }
  ledgers.GoToFirst();
  // The lock is declared after the record, so it is released before the record is destroyed. It is
  // held through the change and the write below.
  StSharedRecordLock lock(*record);
  if (!lock.Held()) return ReportError(parser, kErrPrivilege);
  // Adding 0.5 and taking the floor rounds halves upwards: 2.5 becomes 3 and -2.5 becomes -2. The
  // last argument is true for budget B and false for A.
  static_cast<CLedger&>(*record).WBudget(period, std::int32_t(std::floor(amount + 0.5)), budget == 'B');
  if (record->Write() != noErr) return ReportError(parser, kErrPrivilege);
  result->SetNumber(0);
}

void IntrinsicRecordsSelected(CParser* parser, ParameterArray* parameters, ScriptValue* result) {
  if (!NotDuringRecordEvaluation(parser) || !RequireDocumentAccess(parser)) return;
  if (parameters->Count() == 1) {
    // A lone argument has to be a selection. A table name on its own counts as a missing
    // specifier, hence the argument count error.
    CSelection* selection = SelectionArgument(parameters, 0);
    if (!selection) return ReportError(parser, kErrWrongArgumentCount);
    result->SetNumber(selection->Count());
    return;
  }
  if (!CheckArgumentCount(parser, parameters, 2)) return;
  std::string name, specifier;
  if (!TextArgument(parser, parameters, 0, name) || !TextArgument(parser, parameters, 1, specifier)) return;
  const std::int16_t table = TableNamed(CutUTF8(name, kSpecifierMax));
  specifier = CutUTF8(specifier, kSpecifierMax);
  // Set in advance as the answer for an unknown table and for a table outside the list in the
  // switch; later returns replace it with a count.
  result->SetNumber(-1);
  if (table < 0) return;
  // No list window exists in a run without windows: nothing is highlighted or found.
  if (StrCaseEqual(specifier, "**") || StrCaseEqual(specifier, "*Highlight")) return result->SetNumber(0);
  switch (table) {
    case kAccountTable: case kDepartmentTable: case kTransactionTable: case kNameTable:
    case kProductTable: case kJobTable: case kJobSheetTable:
      break;
    default:
      return;
  }
  if (StrCaseEqual(specifier, "*") || StrCaseEqual(specifier, "*FoundOrAll")) {
    // The selection is made only to ask for the size of its table; no search is run, and it is
    // freed on return.
    Owned<CSelection> all(NewSelection(table));
    return result->SetNumber(all->TableRecordCount());
  }
  // Any specifier not recognised above gives 0 for a listed table, not an error.
  result->SetNumber(0);
}

void IntrinsicSuggestNameCode(CParser* parser, ParameterArray* parameters, ScriptValue* result) {
  if (!NotDuringRecordEvaluation(parser) || !CheckExactCount(parser, parameters, 1) || !RequireDocumentAccess(parser))
    return;
  std::string name;
  if (!TextArgument(parser, parameters, 0, name)) return;
  // The stem is at most three bytes: "a b c" is cut to "a b" and becomes "A_B". Only ASCII letters
  // are raised, so the bytes of other characters pass through unchanged.
  std::string stem = CutUTF8(CutUTF8(name, kNameCodeArgumentMax), 3);
  for (char& c : stem) {
    if (c == ' ' || c == '@') c = '_';
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  std::string code;
  result->SetText(SuggestCodeForName(stem, code));
}

void IntrinsicGetNextReference(CParser* parser, ParameterArray* parameters, ScriptValue* result) {
  if (!RequireDocumentAccess(parser) || !CheckArgumentCount(parser, parameters, 1)) return;
  std::string type, bank;
  if (!TextArgument(parser, parameters, 0, type)) return;
  if (parameters->Count() >= 2 && !TextArgument(parser, parameters, 1, bank)) return;
  std::string reference;
  // The type becomes a two-character code, and a bank that was left out is passed as empty text.
  result->SetText(AllocateReferenceNumber(TypeCode(CutUTF8(type, kReferenceArgumentMax)), reference,
                                          CutUTF8(bank, kReferenceArgumentMax)));
}

void IntrinsicTryPutBackReference(CParser* parser, ParameterArray* parameters, ScriptValue* result) {
  if (!RequireDocumentAccess(parser) || !CheckArgumentCount(parser, parameters, 2)) return;
  std::string type, reference, bank;
  if (!TextArgument(parser, parameters, 0, type) || !TextArgument(parser, parameters, 1, reference)) return;
  if (parameters->Count() >= 3 && !TextArgument(parser, parameters, 2, bank)) return;
  // Type and bank are cut and coded just as in GetNextReference, so the same arguments name the
  // same number series. A refusal is answered with 0, not raised as an error.
  const bool given = GiveBackReferenceNumber(TypeCode(CutUTF8(type, kReferenceArgumentMax)),
                                             CutUTF8(reference, kReferenceArgumentMax),
                                             CutUTF8(bank, kReferenceArgumentMax));
  result->SetNumber(given ? 1 : 0);
}

void IntrinsicCreateSelection(CParser* parser, ParameterArray* parameters, ScriptValue* result) {
  if (!NotDuringRecordEvaluation(parser) || !RequireDocumentAccess(parser) ||
      !CheckArgumentCount(parser, parameters, 2)) {
    return;
  }
  std::string name, search;
  if (!TextArgument(parser, parameters, 0, name)) return;
  // The table is settled before the search text is read, so an unknown table is reported first.
  const std::int16_t table = TableNamed(CutUTF8(name, kTableArgumentMax));
  if (table < 0) return ReportError(parser, kErrUnknownFile);
  if (!TextArgument(parser, parameters, 1, search)) return;
  Owned<CSelection> selection(SearchTable(parser, table, CutUTF8(search, kBookArgumentMax)));
  if (!selection) return ReportError(parser, kErrBadSearch);
  // The sort sees only the new selection. If its arguments are bad, the owner frees the records
  // found and the result is not set.
  if (!SortByArguments(parser, parameters, *selection)) return;
  result->SetSelection(selection.release());
}

void IntrinsicIntersectSelection(CParser* parser, ParameterArray* parameters, ScriptValue* result) {
  if (!NotDuringRecordEvaluation(parser) || !RequireDocument(parser) || !CheckArgumentCount(parser, parameters, 2))
    return;
  // At least two arguments are certain here, which CombineSelection relies on when it reads the
  // first two by index.
  CombineSelection(parser, parameters, result, Combine::kIntersect);
}

void IntrinsicUnionSelection(CParser* parser, ParameterArray* parameters, ScriptValue* result) {
  if (!NotDuringRecordEvaluation(parser) || !RequireDocumentAccess(parser) ||
      !CheckArgumentCount(parser, parameters, 2)) {
    return;
  }
  // Records in either set are kept, and the optional third and fourth arguments sort the merged
  // set, not the two inputs.
  CombineSelection(parser, parameters, result, Combine::kUnion);
}

