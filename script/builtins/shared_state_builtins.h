// The built-ins through which scripts that several users run against one document share
// state: named mutexes and the document's single-user mode (GetMutex, ReleaseMutex, over
// accounting/shared_locks.h, so two processes on one local document see each other's),
// small records kept by one or two keys (GetPersistent, SetPersistent) and counters kept
// in the User table (IncrementUserSeq). Registered from data/intrinsics/shared_state.tsv
// (scripts only).
#pragma once

#include "script/operand_node.h"

class CParser;

// GetMutex(name): 1 when this client now holds the mutex "_user_" + name (name cut to 32
// bytes), else 0; "__single_user_mode" (any letter case) asks for single-user mode.
void IntrinsicGetMutex(CParser* parser, ParameterArray* parameters, ScriptValue* result);
// ReleaseMutex(name): gives the mutex (or single-user mode) back. No result.
void IntrinsicReleaseMutex(CParser* parser, ParameterArray* parameters, ScriptValue* result);

// GetPersistent(table, key1, key2): an array of the fields of the one record of the table
// (Contacts, Asset, AssetCat, User, OffLedger, Lists, User2) that the keys find, with its
// SequenceNumber and LastModifiedTime; empty when none or several match. Errors: 20 before
// the count (6), 29 for another table.
void IntrinsicGetPersistent(CParser* parser, ParameterArray* parameters, ScriptValue* result);
// SetPersistent(table, key1, key2, [array]): writes the array's elements into the fields
// of the record the keys find (made when none), or with three arguments deletes what they
// find. 1 on success (for User: the record's previous Data text), 0 when the record is
// locked by another user (one retry after 200 ms) or cannot be deleted. Errors: 20, 6, 29
// another table, 24 read-only, 23 a User2 key of 0 to 255, 40 not an array, 24 an
// OffLedger first key other than "USR" (only the user's own kind is open to scripts).
void IntrinsicSetPersistent(CParser* parser, ParameterArray* parameters, ScriptValue* result);
// IncrementUserSeq(key): the next value of the counter kept in the User record of the key
// ("0" for a new key; the record keeps, and the search reads, the first 9 bytes of the
// key, so keys that share them share the counter), inside one database
// transaction and under the record's write lock. "" (logged) without a document or with
// several records of the key; a record another user holds raises 24.
void IntrinsicIncrementUserSeq(CParser* parser, ParameterArray* parameters, ScriptValue* result);
