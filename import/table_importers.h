// The importer of each table that has one, for the callers that pick it by table number
// (the shared import operation, the XML import).
#pragma once

#include <cstdint>

class CImport;
class CFixedLayoutImport;

// The map-driven importer of transactions (5), names (10), payments on invoices (11),
// items (13), jobs (15), job sheet items (18) or fixed assets (20); null
// for any other table. The caller disposes it.
CImport* NewMappedImporter(std::int16_t table);
// The importer of a table read in fixed columns: contact persons (12), recipes (17), memos
// (23), user records (24, 30); null for any other table.
CFixedLayoutImport* NewFixedLayoutImporter(std::int16_t table);
