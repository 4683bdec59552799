#include "selection/search_expression.h"
#include "selection/selection_specifier.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "foundation/byte_order.h"
#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/money.h"
#include "foundation/object.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/progress.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/name_table.h"
#include "script/operand_node.h"
#include "script/parser.h"
#include "script/record_evaluation.h"
#include "script/token_kinds.h"
#include "script/value_conversions.h"
#include "selection/kept_search_names.h"
#include "selection/record_field_names.h"
#include "selection/search_fast_paths.h"
#include "selection/selection_operation.h"
#include "storage/field_codec.h"
#include "storage/schema.h"

SearchTrace gLastSearchTrace;
std::string gRelationalFailure;
const ProcessStateReset kResetSearchState([] {
  gLastSearchTrace = SearchTrace();
  gRelationalFailure.clear();
});

namespace {

constexpr std::int16_t kSearchingMessage = 51;  // "Searching…"
constexpr std::size_t kValueBytes = 256;


// Whether an identifier is named "<table name>." followed by anything: it is evaluated per
// record like the table's own fields.
bool NamesSearchTable(const CIdentifier& identifier, std::int16_t table) {
  const TableDescriptor& descriptor = CurrentSchema().tables[table];
  if (!descriptor.name) return false;
  const std::string prefix = PStrToString(descriptor.name) + ".";
  const std::string name = PStrToString(identifier.mName);
  return name.size() > prefix.size() && strncasecmp(name.c_str(), prefix.c_str(), prefix.size()) == 0;
}

// Replaces every reference to a name of the caller's context by its value now: only the
// record fields (and names of the search table's form "Table.x") stay names.
void FreezeOuterNames(ScriptValue* node, std::int16_t table) {
  if (!node) return;
  if (IsIdentifierReference(*node)) {
    CIdentifier* identifier = node->payload.identifier;
    if (dynamic_cast<CRecordFieldIdent*>(identifier) || NamesSearchTable(*identifier, table)) return;
    CVariable* variable = identifier->AsVariable();
    if (!variable) return;
    ScriptValue value;
    variable->GetValue(value);
    if (value.kind != kValueText && value.kind != kValueNumber && value.kind != kValueDate) {
      value.Clear();
      return;
    }
    value.MoveTo(*node);
    return;
  }
  if (!IsNode(*node)) return;
  FreezeOuterNames(NodeLeft(*node), table);
  FreezeOuterNames(NodeRight(*node), table);
}

// A tree read against names in search form: outer names frozen, constants folded. False
// when the text does not parse.
bool ReadSearchTree(CParser& parser, const std::string& text, CNameTable* names, std::int16_t table,
                    ScriptValue& root) {
  parser.mBuildTree = true;
  const bool parsed = parser.ParseExpression(text.c_str(), root, names) && !root.IsError();
  parser.mBuildTree = false;
  if (!parsed) return false;
  FreezeOuterNames(&root, table);
  parser.FoldConstants(&root);
  return parser.mError == kScriptNoError && !root.IsError();
}

// A field comparison: operator 12-17 with a record field on the left and a literal on the
// right.
bool FieldTerm(CParser& parser, ScriptValue& node, SearchTerm& term) {
  if (!IsNode(node)) return false;
  const std::int32_t op = NodeOperator(node);
  if (op < kTokenEqual || op > kTokenGreater) return false;
  ScriptValue* left = NodeLeft(node);
  ScriptValue* right = NodeRight(node);
  if (!left || !right || !IsIdentifierReference(*left)) return false;
  auto* field = dynamic_cast<CRecordFieldIdent*>(left->payload.identifier);
  if (!field || field->FieldIndex() < 0) return false;
  if (right->kind != kValueText && right->kind != kValueNumber && right->kind != kValueDate) return false;
  term.table = field->Record()->TableNumber();
  term.field = field->FieldIndex();
  term.op = op;
  term.literalKind = right->kind;
  term.number = right->kind == kValueNumber ? right->payload.number
                : right->kind == kValueDate ? double(right->payload.date) : 0;
  term.value = ValueToStdString(parser.Modes(), *right).substr(0, kMaxSearchText);
  return true;
}

// A left-leaning chain of at most limit field comparisons; 0 when the tree is none.
int TermChain(CParser& parser, ScriptValue& node, std::vector<SearchTerm>& terms, int limit) {
  SearchTerm term;
  if (FieldTerm(parser, node, term)) {
    terms.push_back(std::move(term));
    return 1;
  }
  if (!IsNode(node) || limit < 2) return 0;
  const std::int32_t op = NodeOperator(node);
  if (op != kTokenAnd && op != kTokenOr) return 0;
  ScriptValue* left = NodeLeft(node);
  ScriptValue* right = NodeRight(node);
  if (!left || !right) return 0;
  const int n = TermChain(parser, *left, terms, limit - 1);
  if (n < 1 || n + 1 > limit || !FieldTerm(parser, *right, term)) return 0;
  term.conjunction = op == kTokenAnd ? kSearchNarrow : kSearchAdd;
  terms.push_back(std::move(term));
  return n + 1;
}

// The term's literal in the field's stored form; false for a field type the key searches
// do not take.
bool StoredTermValue(const FieldDescriptor& def, const SearchTerm& term, unsigned char (&out)[kValueBytes]) {
  std::memset(out, 0, sizeof out);
  double number = term.number;
  if (term.literalKind == kValueText && def.type != kTextField) {
    char* end = nullptr;
    number = std::strtod(term.value.c_str(), &end);
    if (end == term.value.c_str()) return false;
  }
  switch (def.type) {
    case kTextField: {
      const std::string text = term.value.substr(0, std::size_t(std::min<int>(def.length - 1, 255)));
      out[0] = static_cast<unsigned char>(text.size());
      std::memcpy(out + 1, text.data(), text.size());
      return true;
    }
    case kLongField:
    case kDateField:
    case kDateTimeField:
      if (def.type != kLongField && term.literalKind == kValueText) return false;
      WriteLittle32(out, std::uint32_t(std::int64_t(number)));
      return true;
    case kShortField:
    case kBooleanField:
      WriteLittle16(out, std::uint16_t(std::int32_t(number)));
      return true;
    case kByteField:
      out[0] = static_cast<unsigned char>(std::int32_t(number));
      return true;
    case kMoneyField: {
      Money48 money;
      if (!CentsToMoney(std::llround(number * 100), money)) return false;
      StoreMoneyValue(out, money);
      return true;
    }
    case kDoubleField:
      std::memcpy(out, &number, sizeof number);
      return true;
    default:
      return false;
  }
}

// Names for one search: the record fields of the search table under the caller's names,
// and the subcontext that takes the companion's fields.
// Whether a search text may name anything: every name begins with a letter or an
// underscore, so a text without one (a constant such as "1") needs no names of fields.
bool MayName(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  });
}

class SearchContext {
 public:
  // The fields' names are made only for a text that may name one (see MayName), and kept
  // from one search of the table to the next (StKeptSearchNames).
  SearchContext(CSelection* target, const std::string& text, bool withSubRecords, CNameTable* outerNames)
      : mTable(target->TableNumber()) {
    CNameTable* outer = outerNames ? outerNames : gNameTable;
    if (!gFastPaths.search || MayName(text)) {
      mRecord.reset(NewRecordForTable(mTable));
      mRecord->AttachSelection(target);
      const std::int16_t companion = SearchCompanionTable(mTable);
      if (withSubRecords && companion >= 0) {
        mCompanionSelection.reset(NewSelection(companion));
        mCompanion.reset(NewRecordForTable(companion));
        mCompanion->AttachSelection(mCompanionSelection.get());
      }
      if (gFastPaths.keptSearchNames) {
        mKept.emplace(mRecord.get(), mCompanion.get(), outer);
        if (mKept->Names()) return;
        mKept.reset();
      }
    }
    mFields.reset(new CNameTable(outer, "fields"));
    mSubcontext.reset(new CNameTable(mFields.get(), "subcontext"));
    if (mRecord) AddRecordFields(mFields.get(), mRecord.get(), false);
    if (mCompanion) AddRecordFields(mSubcontext.get(), mCompanion.get(), true);
  }
  CNameTable* Names() const { return mKept ? mKept->Names() : mSubcontext.get(); }
  bool CompanionUsed() const { return mCompanion && Names()->mReferenced; }
  std::int16_t Table() const { return mTable; }

 private:
  std::int16_t mTable;
  Owned<CRecord> mRecord;
  Owned<CSelection> mCompanionSelection;
  Owned<CRecord> mCompanion;
  OwnedNames mFields;
  OwnedNames mSubcontext;
  std::optional<StKeptSearchNames> mKept;
};

bool AllIndexedOnTable(const std::vector<SearchTerm>& terms, std::int16_t table) {
  int unindexed = 0;
  for (const SearchTerm& term : terms) {
    if (term.table != table) return false;
    const FieldDescriptor& def = CurrentSchema().tables[table].fields[term.field];
    if (def.type == kFloatField || def.type == kCharField || def.type == kFourCharField || def.type == kTwoCharField ||
        def.type == kBinaryField)
      return false;
    if (!def.IsIndexed()) ++unindexed;
  }
  return unindexed <= 1;
}

bool RunFieldSearch(CSelection* target, std::vector<SearchTerm>& terms, bool constrict) {
  terms[0].conjunction = constrict ? kSearchNarrow : kSearchNew;
  Owned<CSelection> before;
  if (constrict && terms.size() > 1)
    before.reset(static_cast<CSelection*>(target->Clone()));
  else if (constrict)
    target->SortByKey(0, kDirectionAscending);
  bool anyOr = false;
  const TableDescriptor& table = CurrentSchema().tables[target->TableNumber()];
  for (const SearchTerm& term : terms) {
    unsigned char value[kValueBytes];
    if (!StoredTermValue(table.fields[term.field], term, value)) {
      LogMessage("[ERROR] bad search value %s", term.value.c_str());
      if (before) target->UseSelection(before.get(), false);
      return false;
    }
    target->SearchField(std::int16_t(term.conjunction), term.field, TokenToRelop(term.op), value, nullptr);
    anyOr = anyOr || term.conjunction == kSearchAdd;
  }
  if (anyOr && before) target->IntersectWith(before.get());
  return true;
}

// Whether a key search answers the term as the expression does: a comparison other than
// "not equal" of an indexed field of the table, of a type the field road takes.
bool KeyAnswers(const SearchTerm& term, std::int16_t table) {
  if (term.table != table || term.op == kTokenNotEqual) return false;
  std::vector<SearchTerm> one{term};
  return CurrentSchema().tables[table].fields[term.field].IsIndexed() && AllIndexedOnTable(one, table);
}

// The comparisons a key answers among the operands of the "and" chain at the top of the
// tree (at most kMaxSimpleTerms): every record the expression finds meets each of them.
void KeyedConjuncts(CParser& parser, ScriptValue& node, std::int16_t table, std::vector<SearchTerm>& terms) {
  if (terms.size() >= std::size_t(kMaxSimpleTerms)) return;
  SearchTerm term;
  if (FieldTerm(parser, node, term)) {
    if (KeyAnswers(term, table)) terms.push_back(std::move(term));
    return;
  }
  if (!IsNode(node) || NodeOperator(node) != kTokenAnd) return;
  if (ScriptValue* left = NodeLeft(node)) KeyedConjuncts(parser, *left, table, terms);
  if (ScriptValue* right = NodeRight(node)) KeyedConjuncts(parser, *right, table, terms);
}

// The records that meet every keyed conjunct, found through the keys (within target's when
// constricting), for the expression to be evaluated on them alone; null when there is no
// such conjunct or a literal does not fit its field.
Owned<CSelection> KeyedCandidates(const std::vector<SearchTerm>& terms, CSelection* target, bool constrict) {
  if (terms.empty()) return nullptr;
  Owned<CSelection> candidates(NewSelection(target->TableNumber()));
  const TableDescriptor& table = CurrentSchema().tables[target->TableNumber()];
  bool first = true;
  for (const SearchTerm& term : terms) {
    unsigned char value[kValueBytes];
    if (!StoredTermValue(table.fields[term.field], term, value)) return nullptr;
    candidates->SearchField(first ? kSearchNew : kSearchNarrow, term.field, TokenToRelop(term.op), value, nullptr);
    first = false;
  }
  if (constrict) candidates->IntersectWith(target);
  candidates->SortByKey(0, kDirectionAscending);
  return candidates;
}

// The general road: the optimised expression evaluated per record in slices; with the
// search fast paths, only on the records an indexed comparison the whole expression needs
// (one "and"-ed at its top) finds through its key, instead of on every record.

bool RunExpressionSearch(const std::string& text, CSelection* target, SearchContext& context, bool quiet,
                         bool constrict) {
  CParser parser;
  ScriptValue root;
  const bool read = ReadSearchTree(parser, text, context.Names(), context.Table(), root);
  char optimised[1000] = {};
  if (read) parser.NodeToText(&root, optimised, false);
  std::vector<SearchTerm> keyed;
  if (read && gFastPaths.search) KeyedConjuncts(parser, root, context.Table(), keyed);
  root.Clear();
  parser.ReleaseOperands();
  if (!read) {
    LogMessage("[ERROR] Bad search expression. Expression optimisation failed.");
    return false;
  }
  gLastSearchTrace.road = SearchRoad::kExpression;
  gLastSearchTrace.optimised = optimised;

  Owned<CSelection> result(NewSelection(context.Table()));
  Owned<CSelection> details;
  CSelection* start = target;
  if (context.Table() == kTransactionTable && context.CompanionUsed()) {
    details.reset(NewSelection(kDetailTable));
    if (constrict)
      details->Join(target, true, -1, -1);
    else
      details->SelectAll();
    details->SortByKey(1, kDirectionAscending);
    start = details.get();
  }
  result->Clear();
  result->SortByKey(0, kDirectionAscending);
  // The records as they were: a failed or stopped search leaves them.
  Owned<CSelection> before(static_cast<CSelection*>(target->Clone()));
  Owned<CSelection> candidates = start == target ? KeyedCandidates(keyed, target, constrict) : nullptr;
  if (candidates) {
    gLastSearchTrace.terms = keyed;
    start = candidates.get();
  } else if (!constrict && start == target) {
    target->SelectAll();
  }

  if (!quiet) {
    StartProgress(kSearchingMessage, start->Count(), 0);
    if (gProgress) gProgress->mStoppable = true;
  }
  std::int32_t next = 0;
  bool stopped = false;
  do {
    next = result->SearchWithExpression(start, optimised, next, kSearchSliceMs);
    if (next == -2) {
      LogMessage("[ERROR] bad search: optimised expr is %s", optimised);
      break;
    }
    if (!quiet && gProgress) {
      gProgress->SetValue(next < 0 ? start->Count() : next);
      stopped = gProgress->mStop;
    }
  } while (next >= 0 && !stopped);
  if (!quiet) EndProgress();

  if (next != -1 || stopped) {
    target->UseSelection(before.get(), false);
    return false;
  }
  if (constrict && (start == target || candidates)) {
    target->IntersectWith(result.get());
    return true;
  }
  target->UseSelection(result.release(), true);
  return true;
}

}  // namespace

std::int16_t SearchCompanionTable(std::int16_t table) {
  switch (table) {
    case kTransactionTable: return kDetailTable;
    case kDetailTable: return kTransactionTable;
    case kNameTable: return kMemoTable;
    case kProductTable: return kBuildTable;
    default: return -1;
  }
}

std::int16_t TokenToRelop(std::int32_t op) {
  switch (op) {
    case kTokenEqual: return kRelationEqual;
    case kTokenNotEqual: return kRelationNotEqual;
    case kTokenLessEqual: return kRelationAtMost;
    case kTokenLess: return kRelationLess;
    case kTokenGreaterEqual: return kRelationAtLeast;
    case kTokenGreater: return kRelationGreater;
    default: FailUnrecoverable("bad tToken", "TokenToRelop", __LINE__);
  }
}

std::int16_t TextToRelop(const std::string& text) {
  if (text.empty()) return -1;
  const unsigned char first = static_cast<unsigned char>(text[0]);
  const char second = text.size() > 1 ? text[1] : 0;
  switch (first) {
    case '<': return second == '>' ? kRelationNotEqual : second == '=' ? kRelationAtMost : kRelationLess;
    case '>': return second == '=' ? kRelationAtLeast : kRelationGreater;
    case '=': return kRelationEqual;
    case 0xAD: return kRelationNotEqual;
    case 0xB2: return kRelationAtMost;
    case 0xB3: return kRelationAtLeast;
    case 0xB1: return kRelationBetween;
    default: return -1;
  }
}

std::string EvaluateSearchText(const std::string& text) {
  if (text.empty() || text[0] != '=') return text;
  if (!gNameTable) MakeParser();
  CParser parser;
  ScriptValue value;
  parser.ParseExpression(text.c_str() + 1, value, gNameTable);
  std::string out = ValueToStdString(parser.Modes(), value).substr(0, 1020);
  value.Clear();
  const auto* bytes = reinterpret_cast<const unsigned char*>(out.data());
  out.resize(UTF8CutLength(bytes, std::min(out.size(), kMaxSearchText)));
  return out;
}

namespace {

// A whole number written in at most 15 digits is a constant, -1 (true) or -2 (0, false) as
// its parse reads it; 0 for any other text.
int DigitsConstant(const std::string& expression) {
  if (expression.size() > 15) return 0;
  bool zero = true;
  for (const char c : expression) {
    if (c < '0' || c > '9') return 0;
    zero = zero && c == '0';
  }
  return zero ? -2 : -1;
}

// The selection of a constant search (-2 false, -1 true): none, or all unless constricting.
void SelectConstant(CSelection* selection, int constant, bool constrict) {
  gLastSearchTrace.road = SearchRoad::kConstant;
  if (constant == -2)
    selection->Clear();
  else if (!constrict)
    selection->SelectAll();
}

}  // namespace

int ExtractSimpleTerms(const std::string& expression, CNameTable* names, std::int16_t searchTable,
                       std::vector<SearchTerm>& terms, int maxTerms) {
  terms.clear();
  if (expression.empty()) return 0;
  {
    OwnedNames overflow(new CNameTable(names, "oflowNT"));
    CParser collector;
    collector.mCollectUnknownNames = true;
    ScriptValue ignored;
    const bool parsed = collector.ParseExpression(expression.c_str(), ignored, overflow.get());
    ignored.Clear();
    collector.ReleaseOperands();
    if (overflow->Count() > 0) {
      for (std::int32_t i = 1; i <= overflow->Count(); ++i) {
        std::string name = PStrToString(overflow->IdentifierAt(i)->mName);
        LogMessage("[ERROR] unknown ident %s", name.c_str());
      }
      return 0;
    }
    if (!parsed) return 0;
  }
  CParser parser;
  ScriptValue root;
  int count = 0;
  if (ReadSearchTree(parser, expression, names, searchTable, root)) {
    if (root.kind == kValueNumber) {
      count = root.payload.number == 0 ? -2 : -1;
    } else if (maxTerms == 1) {
      SearchTerm term;
      if (FieldTerm(parser, root, term)) {
        terms.push_back(std::move(term));
        count = 1;
      }
    } else {
      count = TermChain(parser, root, terms, maxTerms);
      if (count < 1) terms.clear();
    }
  }
  root.Clear();
  parser.ReleaseOperands();
  return count;
}

bool RunSearchExpression(const char* expression, CSelection* selection, bool withSubRecords, bool quiet,
                         CNameTable* outerNames, bool constrict) {
  gRelationalFailure.clear();
  gLastSearchTrace = SearchTrace();
  if (!selection) return false;
  SavedFlagRestorer evaluating;
  if (!gNameTable) MakeParser();
  std::string text = expression ? expression : "";
  text.resize(UTF8CutLength(reinterpret_cast<const unsigned char*>(text.data()), std::min(text.size(), kMaxSearchText)));

  if (!text.empty() && text[0] == '[') {
    CSelection* found = ApplySelectionOperation(text, nullptr, outerNames);
    gLastSearchTrace = SearchTrace();
    gLastSearchTrace.road = SearchRoad::kRelational;
    if (!gRelationalFailure.empty()) {
      if (found) found->Dispose();
      return false;
    }
    if (!found) {
      LogMessage("[ERROR] bad relational search");
      return false;
    }
    if (found->TableNumber() != selection->TableNumber()) {
      found->Dispose();
      return false;
    }
    if (constrict) {
      selection->IntersectWith(found);
      found->Dispose();
    } else {
      selection->UseSelection(found, true);
    }
    selection->GoToFirst();
    return true;
  }

  const std::string working = EvaluateSearchText(text);
  if (outerNames && !working.empty()) {
    Str255 name;
    CToPStr(working.c_str(), name);
    CIdentifier* identifier = CNameTable::Lookup(outerNames, name, kWholeChain);
    if (identifier && identifier->mValue.kind == kValueSelection && identifier->mValue.payload.selection &&
        identifier->mValue.payload.selection->TableNumber() == selection->TableNumber()) {
      gLastSearchTrace.road = SearchRoad::kVariable;
      selection->UseSelection(identifier->mValue.payload.selection, false);
      selection->GoToFirst();
      return true;
    }
  }

  bool success = true;
  if (const SelectionSpecifierKind kind = ParseSelectionSpecifier(working); kind != kNotASpecifier) {
    // The records in view: what the run's context gives for the table, else none.
    gLastSearchTrace.road = SearchRoad::kSpecifier;
    if (CSelection* context = ContextSelectionFor(selection->TableNumber(), kind)) {
      if (constrict) {
        selection->IntersectWith(context);
        context->DeletingDestroy();
      } else {
        selection->UseSelection(context, true);
      }
    } else {
      selection->Clear();
    }
  } else if (const int constant = gFastPaths.search ? DigitsConstant(working) : 0) {
    // A number in digits, the commonest search a script makes on each pass of a loop ("1"):
    // all records or none, without the two parses and the fields' names made.
    SelectConstant(selection, constant, constrict);
  } else {
    SearchContext context(selection, working, withSubRecords, outerNames);
    std::vector<SearchTerm> terms;
    const int n = ExtractSimpleTerms(working, context.Names(), context.Table(), terms, kMaxSimpleTerms);
    if (n == -2 || n == -1) {
      SelectConstant(selection, n, constrict);
    } else if (n >= 1 && AllIndexedOnTable(terms, context.Table())) {
      gLastSearchTrace.road = SearchRoad::kFieldSearch;
      gLastSearchTrace.terms = terms;
      success = RunFieldSearch(selection, terms, constrict);
    } else {
      success = RunExpressionSearch(working, selection, context, quiet, constrict);
    }
  }
  selection->GoToFirst();
  return success;
}
