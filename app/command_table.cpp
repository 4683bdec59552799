/*
 * Parses the built-in command table into typed rows on first use, then answers lookups from that
 * one list. Cells are fetched by column name as text, so a blank number becomes 0 through atoi.
 * Title cleaning is separate and works on any string.
 */
#include "app/command_table.h"

#include <cstdlib>

#include "app/data/app_commands_table.h"
#include "platform/tsv_table.h"

using app_data::kAppCommandsTable;

namespace {

std::string Cell(std::size_t row, const char* column) {
  const TsvTable& table = kAppCommandsTable;
  std::string text = table.Cell(row, table.Column(column));
  return text == "-" ? std::string() : text;
}

std::vector<AppCommandRow> LoadRows() {
  std::vector<AppCommandRow> rows;
  for (std::size_t r = 0; r < kAppCommandsTable.rows; ++r) {
    AppCommandRow row;
    row.command = std::atoi(Cell(r, "command").c_str());
    row.title = Cell(r, "title");
    const std::string guard = Cell(r, "guard");
    row.anyPrivilege = guard.find('|') != std::string::npos;
    // "3|14" yields privileges 3 and 14 with anyPrivilege set; "3,14" yields the same two with it
    // clear. An empty guard adds none.
    for (std::size_t at = 0; at < guard.size();) {
      std::size_t end = guard.find_first_of(",|", at);
      if (end == std::string::npos) end = guard.size();
      row.privileges.push_back(static_cast<std::int16_t>(std::atoi(guard.substr(at, end - at).c_str())));
      at = end + 1;
    }
    const std::string order = Cell(r, "order");
    // A blank or unknown word falls through to kNone.
    row.order = order == "front"    ? EGuardOrder::kFront
                : order == "guard"  ? EGuardOrder::kGuard
                : order == "action" ? EGuardOrder::kAction
                                    : EGuardOrder::kNone;
    row.action = Cell(r, "action");
    row.form = static_cast<std::int16_t>(std::atoi(Cell(r, "form").c_str()));
    row.windowClass = Cell(r, "window");
    row.how = Cell(r, "how");
    row.windowMissing = Cell(r, "missing") == "yes";
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

const std::vector<AppCommandRow>& AppCommandRows() {
  static const std::vector<AppCommandRow> rows = LoadRows();
  return rows;
}

// Scans in table order, so the first of duplicate numbers wins. The pointer stays valid because
// the static list never changes.
const AppCommandRow* FindAppCommand(std::int32_t command) {
  for (const AppCommandRow& row : AppCommandRows())
    if (row.command == command) return &row;
  return nullptr;
}

std::string PlainCommandTitle(const std::string& title) {
  std::string plain;
  for (std::size_t i = 0; i < title.size() && title[i] != '\t'; ++i) {
    // In "A && B" the first "&" is kept and the second dropped, giving "A & B"; a final "&" stays.
    if (title[i] == '&' && i + 1 < title.size() && title[i + 1] != '&') continue;
    plain += title[i];
  }
  // Cutting the parenthesis first exposes dots before it: "Import... (old)" becomes "Import".
  if (const std::size_t open = plain.find(" ("); open != std::string::npos) plain.resize(open);
  while (!plain.empty() && plain.back() == '.') plain.pop_back();
  return plain;
}
