// The shell's "export" command: its parameters table, format, search, sort, direction,
// start, limit and output become a request (script/builtins/export_operation.h) to the
// export subsystem's APIExport.
// The reply is the operation's error text when there is one, else a file reply with the
// path written when an output file was named, else the exported text.
#pragma once

#include "foundation/associative_list.h"
#include "script/builtins/export_operation.h"

// The request of an "export" command line (direction descending only when it is exactly
// "descending").
ExportRequest ExportRequestFromParameters(const AssociativeList& parameters);
