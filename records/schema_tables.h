// The schema of the documents of this version: the 31 record tables and their fields,
// built from the generated schema rows and laid out by InitSchema. The storage engine
// reaches it through gCurrentSchema, which start-up points at CurrentSchema().
#pragma once

#include <cstdint>

#include "storage/schema.h"

// The table numbers of the current schema.
enum TableNumber : std::int16_t {
  kAccountTable = 0,
  kLedgerTable = 1,
  kGeneralTable = 2,
  kDepartmentTable = 3,
  kLinkTable = 4,
  kTransactionTable = 5,
  kDetailTable = 6,
  kLogTable = 7,
  kTaxRateTable = 8,
  kMessageTable = 9,
  kNameTable = 10,
  kPaymentsTable = 11,
  kContactsTable = 12,
  kProductTable = 13,
  kInventoryTable = 14,
  kJobTable = 15,
  kAssetLogTable = 16,
  kBuildTable = 17,
  kJobSheetTable = 18,
  kBankRecsTable = 19,
  kAssetTable = 20,
  kAssetCatTable = 21,
  kAutoSplitTable = 22,
  kMemoTable = 23,
  kUserTable = 24,
  kOffLedgerTable = 25,
  kFilterTable = 26,
  kStickiesTable = 27,
  kListsTable = 28,
  kLoginTable = 29,
  kUser2Table = 30,
};
constexpr std::int16_t kCurrentTableCount = 31;

// The current schema, built and laid out on first use (thread-safe) and read-only after.
// Names are interned literals.
SchemaDescriptor& CurrentSchema();

// The schema of older documents (types 'BVD6' and 'BVD7'), which only their conversion
// reads: 31 tables with 98 keys, shorter records, and in place of Contacts, Inventory,
// AssetLog, Asset and AssetCat the string tables of Transaction, Product, Name, JobSheet
// and Job, where the continuations of their long texts lie. Built and laid out on first
// use (thread-safe), read-only after.
SchemaDescriptor& LegacySchema();
constexpr std::int16_t kLegacyTableCount = 31;
// The string table of each owner table in the legacy schema.
enum LegacyStringTable : std::int16_t {
  kLegacyTransactionStrings = 12,
  kLegacyProductStrings = 14,
  kLegacyNameStrings = 16,
  kLegacyJobSheetStrings = 20,
  kLegacyJobStrings = 21,
};

// Start-up: lays out the current schema and makes it the one the storage engine uses.
void InstallCurrentSchema();
