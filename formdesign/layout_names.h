// The names the expressions of a form layout may use besides the built-in ones: the fields
// of the records its kind prints (a transaction layout: the transaction's and its name's),
// and the variables its own items declare (named calculated fields and lists). The form
// options and list options windows check and edit expressions against them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/types.h"

struct FormLayout;

// The tables whose fields a layout of that kind reads: 'ASST' Asset, 'INVC' Transaction
// and Name, 'STMT' and 'REMT' Name, 'JOB_' Job, 'PROD' Product; none for others.
std::vector<std::int16_t> FormKindTables(FourCharCode kind);
// The table's fields a user picks from, in field order (the record header left out;
// hidden fields only in debug mode); none for a table the schema lacks.
std::vector<std::string> TableFieldList(std::int16_t table);
// The fields of the kind's tables (and a remittance's own names of its payment), then the
// names of the layout's calculated fields and lists.
std::vector<std::string> LayoutNames(const FormLayout& layout);
