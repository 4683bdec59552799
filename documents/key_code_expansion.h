// Key codes that outgrow their field once their texts become UTF-8: the check made before
// a document whose texts are in an older encoding (the Windows code page of documents
// before version 26, Mac Roman in 'BVD6' documents) is converted. Texts that are valid
// UTF-8 already are taken as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "records/schema_tables.h"

struct FieldDescriptor;
struct TableDescriptor;

// The code keys checked before texts are converted: (table, key number among the table's
// indexed fields) - the codes of accounts, general records, departments, department
// groups, names, products, jobs, off-ledger records, lists (two keys) and log-ins.
struct CodeKey {
  std::int16_t table;
  std::int16_t key;
};
constexpr CodeKey kCodeKeys[] = {{kAccountTable, 1}, {kGeneralTable, 1},   {kDepartmentTable, 1}, {kLinkTable, 2},
                                 {kNameTable, 1},    {kProductTable, 1},   {kJobTable, 1},        {kOffLedgerTable, 2},
                                 {kListsTable, 1},   {kListsTable, 2},     {kLoginTable, 1}};

// The older encoding's text as UTF-8.
using TextToUTF8 = std::string (*)(const void* bytes, std::size_t count);

// Walks key keyNumber (0-based among the table's indexed fields) of table in the open
// document's file and calls overflow for every value that, converted, no longer leaves
// room for its length byte in the field. The number of such values; 0 for a key that is
// not a text key, an unknown table or key, or no open file.
std::int32_t CountKeyOverflows(
    std::int16_t table, std::int16_t keyNumber, TextToUTF8 convert,
    const std::function<void(const TableDescriptor& table, const FieldDescriptor& field, const std::string& converted)>&
        overflow);

// The check of a 'BVD6' document's code keys: no value of the key outgrows its field once
// converted from Mac Roman.
bool KeyCodesFitUnicode(std::int16_t table, std::int16_t keyNumber);
