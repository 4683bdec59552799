// Built-ins that look at or change the document's master codes and settings: renaming an
// account, name, item or tax code everywhere (ChangePrimaryKeyCode), whether an open
// window edits a code (CodeUsedInOpenRecord), creating or updating a tax rate
// (SetTaxRate), the name of a currency (CurrencyName), whether a picture exists
// (HavePicture) and the name of a privilege row (GetPrivilegeNameByIndex). Registered from
// data/intrinsics/record_code.tsv. Main thread.
#pragma once

#include <string>

#include "script/operand_node.h"

class CParser;

// ChangePrimaryKeyCode(table, oldCode, newCode): 1 when the Accounts, Names, Products or
// TaxRate record of oldCode now has newCode and every record holding the code followed;
// otherwise 0 with the refusal logged ("[ERROR] bad code", "codes the same", "code too
// long", "new code exists", ...). Codes are upper-cased and may not hold "@". The record
// and the records that hold its code change as one (a name's transactions, jobs and items;
// an item's detail lines, job sheet items and builds, always; an account's through the
// code change entry): a record another user holds logs "[ERROR] ReadWithLock failed to get
// write lock" and changes nothing.
void IntrinsicChangePrimaryKeyCode(CParser* parser, ParameterArray* parameters, ScriptValue* result);
// CodeUsedInOpenRecord(table, code, [window]): 1 when another window shows a record using
// the code (never in a run without windows); error 29 for an unknown table.
void IntrinsicCodeUsedInOpenRecord(CParser* parser, ParameterArray* parameters, ScriptValue* result);
// SetTaxRate(code, rate1, date, rate2, [type], [name]): updates the rates and date (and a
// given name) of an existing simple tax rate, or appends a new one with the control
// accounts of the first rate that has both (else the GP and GR system accounts). Errors
// 17 (date), 23 (type), 41 (empty or "*" code). 1 when done; 0 with "[ERROR] SetTaxRate
// requires single user mode" without exclusive use, and for an existing rate of another
// type (left unchanged).
void IntrinsicSetTaxRate(CParser* parser, ParameterArray* parameters, ScriptValue* result);
// CurrencyName([isoCode], [bLongForm]): the currency's name from the currency list ("Euro",
// "US Dollars"), or in the short form its last word ("Dollars"); the document's base
// currency without a code; "" for an unknown code.
void IntrinsicCurrencyName(CParser* parser, ParameterArray* parameters, ScriptValue* result);
// HavePicture(mnemonic): 1 when the picture of "logo", "transaction:<number>",
// "key:<key>" or "product:<code>" exists, else 0. Error 6 without an argument.
void IntrinsicHavePicture(CParser* parser, ParameterArray* parameters, ScriptValue* result);
// GetPrivilegeNameByIndex(num): the stored name of privilege row num (0 to 114), "?"
// outside.
void IntrinsicGetPrivilegeNameByIndex(CParser* parser, ParameterArray* parameters, ScriptValue* result);

// Where HavePicture looks: the kinds of record picture a document keeps.
enum class PictureKind { kTransaction, kUser, kProduct };
// Whether the open document holds the picture of the kind and key (a transaction's
// sequence number as text). Installed at start-up; without one no picture exists.
using PictureProbe = bool (*)(PictureKind kind, const std::string& key);
void SetPictureProbe(PictureProbe probe);
