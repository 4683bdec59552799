// ServerOpCode: the number in the "op_code" parameter of every request. The server
// dispatches on it; each caller builds its request with exactly the parameters its op
// takes, in that order, and reads only the reply names the op gives.
//
// Selection proxy ops (1-56, 58, 91, 92, 101, 104, 110) carry "id" (the server selection)
// and, unless noted, end with "ra_next". Op 2 is both the release of a server selection
// (parameter id) and the opening of a document (parameter document); op 3 both the copy of
// a selection and a document upload; the server tells them apart by their parameters.
// Chunked downloads (65, 74, 84) send "offset" (int64), "bytes" and, with a path, "#path".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/server_op_codes.h"

// Whether a server of serverVersion (the log-in reply's "#server_vers") answers op in the
// caller's variant ("" for the op as such; "evaluate" for op 83, "open" for op 117, ...).
// True for ops without a minimum version.
bool ServerAcceptsRequest(std::int32_t op, std::string_view variant, std::string_view serverVersion);

// The lowest server version that answers op in the variant ("" when any version does): the
// highest minimum among the rows that apply.
std::string MinimumServerVersion(std::int32_t op, std::string_view variant);
