// What the two halves of the server selection proxy share (server/client_selection.cpp, its
// requests, searches, sorts and cursor; server/client_selection_records.cpp, its records and
// read-ahead): the proxy's request, the read-ahead's size and switch. Internal to those files.
#pragma once

#include <cstdint>
#include <string>

#include "documents/global_preferences.h"
#include "foundation/pstring.h"
#include "server/server_operation.h"

namespace {

constexpr int kReadAheadSlots = 300;

std::string PStrText(ConstStr255Param text) { return std::string(reinterpret_cast<const char*>(text + 1), text[0]); }

bool ReadAheadPreference() {
  return BooleanPreference("ra  ");
}

// A request of this proxy: "op_code", then "id".
struct ProxyOp : ServerOperation {
  ProxyOp(std::int32_t code, std::uint32_t id) : ServerOperation(code) { AddParamInt("id", std::int32_t(id)); }
};

}  // namespace
