#include "export/sql_export.h"

CTextFile* ExportSelectionAsSQL(CSelection&, CTextFile*, std::int32_t, std::int32_t, std::uint32_t) { return nullptr; }
