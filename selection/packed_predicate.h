// PackedPredicate: a search expression compiled once to a predicate over packed records.
// It takes the expression's tree when every leaf is a field of the searched record (not a
// header field, not a long text) or a literal, every comparison is of such a field with a
// literal of a kind it compares without conversion (a text field with a text, a number
// field with a number, a date field with a date), and the rest is "and", "or" and "not".
// Each test walks the record's packed entries once, keeps where the named fields' entries
// lie and compares their values as the expression language would after the record's decode:
// texts where they lie, money from its digits (against a literal of whole cents, digit by
// digit without building its cents), dates from their raw bytes, other numbers
// through the field codec. Nothing is allocated per record. What it cannot answer exactly
// (an expression of any other form; a record without the magic or with damaged entries) it
// declines, and the caller evaluates the expression the general way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/text_search.h"
#include "storage/packed_record.h"

class CRecord;
struct ScriptValue;
struct TableDescriptor;

class PackedPredicate {
 public:
  enum class Answer { kTrue, kFalse, kUndecided };

  // Compiles the tree read against the fields of record (whose table is searched); false
  // when the expression is not of the predicate's form (the predicate then declines).
  bool Compile(const ScriptValue& root, const CRecord* record);
  // The expression's truth for one packed record (header and entries).
  Answer Test(const unsigned char* packed) const;

 private:
  enum class Op : std::uint8_t {
    kAnd, kOr, kNot, kCompareText, kContains, kCompareMoney, kCompareNumber, kCompareDate, kNumber, kField
  };
  struct Node {
    Op op = Op::kNumber;
    std::uint8_t holds = 0;       // a comparison's operator: by order + 1 (less, equal, greater), whether it holds
    bool fieldLeft = true;        // the field is the comparison's left side
    std::int16_t slot = -1;       // the named field's place in the entries found
    std::int32_t left = -1;       // operands (node indexes)
    std::int32_t right = -1;
    double number = 0;            // a number or date literal
    std::string text;             // a text literal
    std::size_t cut = 0;          // a compared text literal's length before its first '@'
    std::size_t search = 0;       // a contains pattern's search, in mSearches
    PackedMoneyLiteral money;     // a money comparison's literal, in whole cents
    // Whether a comparison's order (-1, 0, 1) satisfies its operator.
    bool Holds(std::int16_t order) const { return (holds >> (order + 1)) & 1u; }
  };
  struct Field {
    std::int16_t number = 0;
    const struct FieldDescriptor* def = nullptr;
  };
  // One named field's entry in a record: its text, or none (the field is zero).
  // Left uninitialised: a test marks the ones it uses unseen first.
  struct Entry {
    const unsigned char* text;
    std::size_t length;
    bool seen;
  };

  std::int32_t Add(const ScriptValue& node, const CRecord* record);
  std::int16_t FieldSlot(const ScriptValue& leaf, const CRecord* record);
  // A node's truth, as a search condition or an operand of "and", "or" and "not" takes it.
  bool Truth(std::int32_t node, const Entry* entries, std::uint16_t flags) const;
  // The truth of a node other than "and" and "or" (node is mNodes[index]).
  bool LeafTruth(const Node& node, std::int32_t index, const Entry* entries, std::uint16_t flags) const;
  // The number of a number literal or a bare field.
  double Number(std::int32_t node, const Entry* entries) const;
  // CompareTexts(text, node's literal), the literal's cut found once.
  static std::int16_t CompareWithLiteral(std::string_view text, const Node& node);
  double FieldNumber(const Field& field, const Entry& entry) const;
  std::uint32_t FieldDate(const Field& field, const Entry& entry, std::uint16_t flags) const;

  const TableDescriptor* mTable = nullptr;
  std::vector<Node> mNodes;            // the root last
  std::vector<Field> mFields;          // the fields named, each once
  std::vector<std::int16_t> mSlotOf;   // by field number: its place in mFields, -1 none
  std::uint8_t mByteSlot[256] = {};    // the same for one-byte field numbers, plus 1 (0 none)
  static constexpr std::uint8_t kEndOfEntries = 0xFF;  // mByteSlot[0]: the entries' padding
  std::vector<TextSearchContext> mSearches;
};
