// The vocabulary the transaction importer's assembly, working out and checks share: the
// sides and kinds of transaction types, the code cleaning, and the lookups of accounts,
// names, products and jobs by code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/object.h"

class CRecord;

// Types by their two letters (first letter high): CR, DI, QU and SO are the sales side;
// CP, CI and PO the purchase side; PO, QU and SO orders.
bool IsSalesSideType(std::uint16_t type);
bool IsPurchaseSideType(std::uint16_t type);
bool IsOrderType(std::uint16_t type);

// Upper case of UTF-8 text as a whole.
std::string UpperText(const std::string& text);

// The record of the table whose text field equals the code exactly, on a selection of its
// own; null unless exactly one record has it.
Owned<CRecord> FindOneByCode(std::int16_t table, std::int16_t field, const std::string& code);

// The account's two-letter System code as text ("" for none).
std::string AccountSystem(CRecord& account);
