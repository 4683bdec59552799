// Operand-tree nodes, leaf references and parameter arrays.
#include "script/operand_node.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/memory.h"
#include "platform/thread_annotations.h"
#include "script/foreach_iterator.h"
#include "script/identifier.h"
#include "script/fast_paths.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "foundation/pstring.h"
#include "script/token_kinds.h"

namespace {

// The auxiliary bytes of a node: left and right operand (as NodeLeft and NodeRight read them).
struct NodeLinks {
  ScriptValue* left;
  ScriptValue* right;
};
static_assert(sizeof(NodeLinks) <= sizeof(ScriptValue::Auxiliary));
static_assert(offsetof(NodeLinks, right) == sizeof(ScriptValue*));

NodeLinks Links(const ScriptValue& node) {
  NodeLinks links;
  std::memcpy(&links, node.auxiliary.bytes, sizeof links);
  return links;
}

void SetLinks(ScriptValue& node, const NodeLinks& links) {
  std::memcpy(node.auxiliary.bytes, &links, sizeof links);
}

}  // namespace

ScriptValue MakeNode(std::int32_t op, ScriptValue* left, ScriptValue* right) {
  ScriptValue node;
  node.kind = kValueTreeNode;
  node.payload.integer = op;
  SetLinks(node, {left, right});
  return node;
}

void SetNodeLeft(ScriptValue& node, ScriptValue* left) {
  NodeLinks links = Links(node);
  links.left = left;
  SetLinks(node, links);
}

void SetNodeRight(ScriptValue& node, ScriptValue* right) {
  NodeLinks links = Links(node);
  links.right = right;
  SetLinks(node, links);
}

namespace {

// The name of a reference leaf and where it was last found: one per spelling, shared by
// every leaf of that name, made when a tree is built and kept for the whole process (as
// interned literals are). A search of a chain depends only on the chain's tables, their
// parent links and what they hold, so a binding is good while the tables' generation is
// the one it was made in and the parent links from its first table up to the holder are
// the ones it passed. Two ways: a name read alternately from two chains (the records of
// two tables) keeps both.
constexpr std::int32_t kMaxBoundDepth = 8;  // tables above the first one a binding passes

struct NameBinding {
  struct Way {
    const CNameTable* start = nullptr;
    std::uint64_t generation = 0;
    CIdentifier* found = nullptr;
    std::int32_t depth = 0;                       // the holder's place: 0 is start itself
    CNameTable* path[kMaxBoundDepth + 1] = {};    // start's parent, its parent ... the holder
  };
  Way ways[2];
  std::uint32_t nextWay = 0;
  unsigned char name[kMaxIdentifierName + 1] = {};
};

CMutex sBindingLock;  // trees may be built on any thread; bindings are used on the main one
std::unordered_map<std::string, NameBinding*>* sBindings GUARDED_BY(sBindingLock) = nullptr;  // never freed

NameBinding* InternBinding(ConstStr255Param name) {
  const CMutexLock guard(sBindingLock);
  if (!sBindings) sBindings = new std::unordered_map<std::string, NameBinding*>;
  NameBinding*& binding = (*sBindings)[PStrToString(name)];
  if (!binding) {
    binding = new NameBinding;
    PStrCopyMax(name, binding->name, sizeof binding->name);
  }
  return binding;
}

// Auxiliary bytes 4 to 11 of a reference leaf: its name binding.
constexpr std::size_t kBindingByte = 4;
static_assert(kBindingByte + sizeof(NameBinding*) <= sizeof(ScriptValue::Auxiliary));

NameBinding* BindingOf(const ScriptValue& reference) {
  NameBinding* binding;
  std::memcpy(&binding, reference.auxiliary.bytes + kBindingByte, sizeof binding);
  return binding;
}

bool SamePath(const CNameTable* table, const NameBinding::Way& way) {
  for (std::int32_t i = 0; i < way.depth; ++i) {
    table = table->mParent;
    if (table != way.path[i]) return false;
  }
  return true;
}

// Remembers where a search from names found identifier. Chains through an array (whose
// changes the generation does not count) and very long chains are searched every time.
void Bind(NameBinding& binding, CNameTable* names, CIdentifier* identifier, CNameTable* holder) {
  NameBinding::Way way;
  way.start = names;
  way.generation = gNameTablesGeneration;
  way.found = identifier;
  for (CNameTable* table = names;; table = table->mParent) {
    if (!table || dynamic_cast<CAssociativeArray*>(table)) return;
    if (table == holder) break;
    if (way.depth > kMaxBoundDepth) return;
    way.path[way.depth++] = table->mParent;
  }
  binding.ways[binding.nextWay++ & 1] = way;
}

// The search of a name whose binding does not hold, remembered for the next one. Kept out
// of FindReferenced, whose bound path then stays short.
[[gnu::noinline]] CIdentifier* SearchAndBind(CNameTable* names, NameBinding& binding, std::int32_t depth) {
  CNameTable* holder = nullptr;
  CIdentifier* found = CNameTable::Lookup(names, binding.name, depth, &holder);
  if (found) Bind(binding, names, found, holder);
  return found;
}

}  // namespace

ScriptValue MakeIdentifierReference(CIdentifier* identifier) {
  ScriptValue reference;
  reference.kind = identifier->IdentifierClass();
  reference.payload.identifier = identifier;
  SetReferenceName(reference, identifier);
  return reference;
}

void SetReferenceName(ScriptValue& reference, const CIdentifier* identifier) {
  NameBinding* binding = identifier ? InternBinding(identifier->mName) : nullptr;
  std::memcpy(reference.auxiliary.bytes + kBindingByte, &binding, sizeof binding);
}

ConstStr255Param ReferenceName(const ScriptValue& reference) {
  const NameBinding* binding = BindingOf(reference);
  return binding ? binding->name : reference.payload.identifier->mName;
}

CIdentifier* FindReferenced(CNameTable* names, const ScriptValue& reference, std::int32_t depth) {
  NameBinding* binding = BindingOf(reference);
  if (!binding) return CNameTable::Lookup(names, reference.payload.identifier->mName, depth);
  if (!gFastPaths.script) return CNameTable::Lookup(names, binding->name, depth);
  if (!names || depth <= 0) return nullptr;
  for (const NameBinding::Way& way : binding->ways) {
    if (way.start != names || way.generation != gNameTablesGeneration || way.depth >= depth) continue;
    if (way.depth > 0 && !SamePath(names, way)) continue;
    // What the search would do on finding it: mark the holding table.
    (way.depth > 0 ? way.path[way.depth - 1] : names)->mReferenced = true;
    return way.found;
  }
  return SearchAndBind(names, *binding, depth);
}

void SetReferenceSlot(ScriptValue& reference, std::int32_t slot) {
  std::memcpy(reference.auxiliary.bytes, &slot, sizeof slot);
}

ScriptValue MakeCalleeDescriptor(std::int32_t kind, CIdentifier* identifier, BuiltinRoutine routine) {
  ScriptValue callee;
  callee.kind = kind;
  callee.payload.identifier = identifier;
  callee.auxiliary.routine = reinterpret_cast<void*>(routine);
  return callee;
}

BuiltinRoutine CalleeRoutine(const ScriptValue& callee) {
  return reinterpret_cast<BuiltinRoutine>(callee.auxiliary.routine);
}

CIdentifier* CalleeIdentifier(const ScriptValue& callee) { return callee.payload.identifier; }

void StoreParameterList(ParameterArray* parameters, ScriptValue* first) {
  for (ScriptValue* cell = first; cell; cell = NodeRight(*cell)) {
    if (!IsNode(*cell) || NodeOperator(*cell) != kTokenComma) {
      LogMessage("[FAIL]  %s (%s, %d)", "not an argument cell", "StoreParameterList", __LINE__);
      throw Exception(0, "StoreParameterList");
    }
    parameters->values.push_back(NodeLeft(*cell));
  }
}

bool IsLiteralOperand(const ScriptValue& value) {
  switch (value.kind) {
    case kValueText:
    case kValueNumber:
    case kValueDate:
      return true;
    case kValueConst: {
      CIdentifier* constant = value.payload.identifier;
      if (!constant) return false;
      const std::int32_t kind = constant->mValue.kind;
      return kind == kValueText || kind == kValueNumber || kind == kValueDate;
    }
    default:
      return false;
  }
}

bool IsConstantArgumentList(ScriptValue* first) {
  for (ScriptValue* cell = first; cell; cell = NodeRight(*cell)) {
    if (!IsNode(*cell) || NodeOperator(*cell) != kTokenComma) return false;
    ScriptValue* argument = NodeLeft(*cell);
    if (!argument || !IsLiteralOperand(*argument)) return false;
  }
  return true;
}

void ExpandArguments(ParameterArray* parameters) {
  std::vector<ScriptValue*> expanded;
  expanded.reserve(parameters->values.size());
  for (ScriptValue* value : parameters->values) {
    if (!value || value->kind != kValueList || !value->payload.handle || !*value->payload.handle) {
      expanded.push_back(value);
      continue;
    }
    auto* elements = reinterpret_cast<ScriptValue*>(*value->payload.handle);
    const std::size_t count = static_cast<std::size_t>(GetHandleSize(value->payload.handle)) / sizeof(ScriptValue);
    for (std::size_t i = 0; i < count; ++i) expanded.push_back(&elements[i]);
  }
  parameters->values.swap(expanded);
}

void FreeArgumentArray(ParameterArray* parameters) {
  for (ScriptValue* value : parameters->values)
    if (value) value->Clear();
  parameters->values.clear();
}

StNesting::StNesting(CParser* parser) : mParser(parser), mEntered(++parser->mNesting <= kMaxExpressionNesting) {
  if (mEntered) return;
  // A compiler's SetError throws, and then no destructor gives the level back: it would stay
  // counted for every later run of the parser.
  try {
    parser->SetError(kErrTooComplex);
  } catch (...) {
    --parser->mNesting;
    throw;
  }
}

StNesting::~StNesting() { --mParser->mNesting; }

ScriptValue* RecordedErrorOperand(CParser* parser) {
  return parser->MakeOperand(kOperandError, parser->mError ? parser->mError : kErrSyntax, nullptr);
}

ScriptValue* ElementOfValue(CParser* parser, ScriptValue* operand, ScriptValue* index) {
  if (operand->kind != kValueArray || !operand->payload.array) return operand;
  // The element is reached through a variable that holds one more reference to the array.
  ScriptValue array;
  operand->CopyTo(array);
  CVariable* holder = NewIdentifier(PStrConstant("subscript"), kValueArray, static_cast<void*>(array.payload.array));
  CVariable* element = holder->Element(*index);
  ScriptValue value;
  element->GetValue(value);
  holder->Dispose();
  return parser->StoreOperand(value);
}

StTreeModeOff::StTreeModeOff(CParser* parser) : mParser(parser), mBuildTree(parser->mBuildTree) {
  parser->mBuildTree = false;
}

StTreeModeOff::~StTreeModeOff() { mParser->mBuildTree = mBuildTree; }

bool SameOperandTree(const ScriptValue* a, const ScriptValue* b, double tolerance) {
  if (!a || !b) return a == b;
  if (a->kind != b->kind) return false;
  switch (a->kind) {
    case kValueTreeNode:
      return NodeOperator(*a) == NodeOperator(*b) && SameOperandTree(NodeLeft(*a), NodeLeft(*b), tolerance) &&
             SameOperandTree(NodeRight(*a), NodeRight(*b), tolerance);
    case kValueText:
      return a->Text() == b->Text();
    case kValueNumber: {
      const double x = a->payload.number;
      const double y = b->payload.number;
      if (std::isnan(x) || std::isnan(y)) return std::isnan(x) && std::isnan(y);
      return x == y || std::fabs(x - y) <= tolerance * (1 + std::fabs(x));
    }
    case kValueDate:
      return a->payload.date == b->payload.date;
    case kValueError:
      return a->payload.code == b->payload.code;
    case kValueLoopFieldReference:
      return a->payload.identifier == b->payload.identifier && LoopFieldTable(*a) == LoopFieldTable(*b) &&
             LoopFieldNumber(*a) == LoopFieldNumber(*b);
    default:  // identifier references, callee descriptors and values compared by payload
      return a->payload.bits == b->payload.bits;
  }
}
