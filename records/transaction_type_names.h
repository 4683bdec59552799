// The text under which a transaction type is shown in a list column or popup of a given
// width: a full name, a shorter one, an abbreviation or the two letters of the code. The
// names are data (records/data/tables/transaction_type_names.tsv); transaction lists, the
// reconciliation list, the statement facsimile and the transaction window call this.
#pragma once

#include <cstdint>

#include "foundation/types.h"

// Sets name to the text of the two-character type code (first character in the high
// byte) that fits a column of width pixels: a step's name is used when the width is above
// floor(threshold x InterfaceScale()) for the thresholds 90, 70 and 40 in turn; a code
// without a name in a step falls through to the next; at last the code itself.
void TransactionTypeName(std::uint16_t code, StringPtr name, std::int16_t width);
