// Renaming a tax code throughout a document: the tax table's entry and the aliases that
// name it, then every account, detail line, name and item that carries it - by one request
// to a server that does the rewrite itself, or record by record here.
#pragma once

#include "foundation/types.h"

class CTaxTab;

// Renames old to new in one database transaction of kind 46 and announces the TaxRate
// table as changed. Refused (false, logged "[ERROR] ...", nothing changed) when the old
// code does not exist, either code begins with '*', the new code exists or is longer than
// 5 characters, or a composite names the old code.
bool ChangeTaxCode(CTaxTab& table, ConstStr255Param oldCode, ConstStr255Param newCode);

// The record rewrite of a local rename: accounts' TaxCode, detail lines' TaxCode, names'
// TaxCode, items' SellTaxCodeOverride and BuyTaxCodeOverride, each record read with a
// write lock (a refusal ends the operation). The number of records rewritten.
int RewriteTaxCodeLocally(ConstStr255Param oldCode, ConstStr255Param newCode);
