// Replace: one field of every record of a selection set to the value of an expression
// evaluated for that record (with sub-records, once for each of its companion records:
// a transaction's detail lines, a name's memos, an item's build lines). The script
// built-in ReplaceField calls it quietly; the Replace window asks first and tells.
//
// Only fields the schema lets Replace change are changed, and only with values the field
// accepts: each record is locked, written and released before the next is read, and the
// run stops at the first refused value or failing expression, keeping what it wrote.
#pragma once

#include <cstdint>
#include <string>

class CNameTable;
class CSelection;

// Results of ReplaceFieldInSelection.
constexpr std::int32_t kReplaceDone = 0;
constexpr std::int32_t kReplaceDeclined = -1;       // the user declined the confirmation
constexpr std::int32_t kReplaceSomeLocked = -2;     // done, but records other users hold were left
constexpr std::int32_t kReplaceValueRefused = -3;   // stopped: the field may not be replaced, not
                                                    // with that value, or a record's write failed
constexpr std::int32_t kReplaceNumberRange = 23;    // stopped: a whole number beyond the field's range
constexpr std::int32_t kReplaceBadExpression = 30;  // stopped: the expression failed

// A field of the companion table is given as its index in that table plus this.
constexpr std::int32_t kCompanionFieldFlag = 0x4000;

// Sets field (of the selection's table, or kCompanionFieldFlag + a companion field) to the
// expression in every record of a copy of selection. Who may change what:
//   - in the support debug mode any field after the four header fields;
//   - quiet (a script): fields flagged Mutable, MutableIf or ScriptOnly;
//   - otherwise (the window): Mutable or MutableIf, not ScriptOnly.
// A MutableIf field takes only what the record's AcceptsFieldText accepts; a MultiLine
// field of the record no control character but line feed, vertical tab and carriage return
// (line feeds and carriage returns are stored as vertical tabs); any other field no byte
// below 32; a long, short or byte field no number beyond its range (signed or unsigned by
// the schema), which the field would otherwise keep only the low bits of. Unless quiet the user confirms first and is told of a refused value, a failed
// expression, a failed write or locked records. The expression reads the record's fields
// (and, with withSubRecords, the companion's) under outerNames (null: the global names), with
// side-effect built-ins refused. *changed (when given) receives the records written.
std::int32_t ReplaceFieldInSelection(std::int32_t field, const std::string& expression, CSelection& selection,
                                     bool withSubRecords, bool quiet, std::int32_t* changed,
                                     CNameTable* outerNames = nullptr);
