#include "script/error_codes.h"

#include <cstdlib>

#include "foundation/pstring.h"
#include "platform/tsv_table.h"
#include "script/data/error_messages_table.h"

using script_data::kErrorMessagesTable;

std::string_view ScriptErrorText(std::int32_t code) {
  const std::size_t codeColumn = kErrorMessagesTable.Column("code");
  const std::size_t messageColumn = kErrorMessagesTable.Column("message");
  for (std::size_t row = 0; row < kErrorMessagesTable.rows; ++row) {
    const std::int32_t rowCode = std::atoi(kErrorMessagesTable.Cell(row, codeColumn));
    // The table holds the language's list (codes 1 to 67) and the automation list (codes
    // 500 to 519, read by code - 499); a code outside both has no text.
    if (rowCode == code)
      return kErrorMessagesTable.Cell(row, messageColumn);
  }
  return {};
}

void ScriptErrorMessage(std::int32_t code, Str255 out) {
  const std::string text(ScriptErrorText(code));
  CToPStr(text.c_str(), out, 255);
}
