/*
 * Decides whether a server version may be sent a request, from a table of minimum versions by op
 * and variant. The yes-or-no answer rests on the lookup: an empty minimum accepts every version,
 * anything else is compared.
 */
#include "server/server_op_code.h"

#include <cstdlib>
#include <string>

#include "foundation/version.h"
#include "platform/tsv_table.h"
#include "server/data/minimum_server_versions_table.h"

using server_data::kMinimumServerVersionsTable;

bool ServerAcceptsRequest(std::int32_t op, std::string_view variant, std::string_view serverVersion) {
  const std::string minimum = MinimumServerVersion(op, variant);
  return minimum.empty() || CompareVersions(serverVersion, minimum) >= 0;
}

std::string MinimumServerVersion(std::int32_t op, std::string_view variant) {
  const TsvTable& table = kMinimumServerVersionsTable;
  const std::size_t opColumn = table.Column("op");
  const std::size_t variantColumn = table.Column("variant");
  const std::size_t versionColumn = table.Column("version");
  std::string minimum;
  for (std::size_t row = 0; row < table.rows; ++row) {
    if (std::atoi(table.Cell(row, opColumn)) != op) continue;
    const std::string_view rowVariant = table.Cell(row, variantColumn);
    // A row without a variant applies to every variant, so "history" of op 109 meets both rows and
    // the higher minimum wins.
    if (!rowVariant.empty() && rowVariant != variant) continue;
    const char* version = table.Cell(row, versionColumn);
    if (minimum.empty() || CompareVersions(version, minimum.c_str()) > 0) minimum = version;
  }
  return minimum;
}
