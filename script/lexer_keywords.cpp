// The keyword lists and the record-method list, built from their data tables.
#include "script/lexer_keywords.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/pstring.h"
#include "foundation/str_case.h"
#include "platform/tsv_table.h"
#include "script/data/keywords_table.h"
#include "script/data/object_functions_table.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/script_value.h"

using script_data::kKeywordsTable;
using script_data::kObjectFunctionsTable;

namespace {

// One list of the keyword table: its words (null-ended) and tokens, in table order.
struct KeywordList {
  std::vector<ConstStr255Param> words;
  std::vector<std::int32_t> tokens;
};

KeywordList BuildList(std::string_view group) {
  const TsvTable& rows = kKeywordsTable;
  const std::size_t groupColumn = rows.Column("group");
  const std::size_t wordColumn = rows.Column("word");
  const std::size_t tokenColumn = rows.Column("token");
  KeywordList list;
  for (std::size_t row = 0; row < rows.rows; ++row) {
    if (group != rows.Cell(row, groupColumn)) continue;
    // PStrConstant skips a leading 'p' (literals are written "pText"): the word gets one,
    // or "property", "public" and the other p-words would be interned without it.
    list.words.push_back(PStrConstant((std::string("p") + rows.Cell(row, wordColumn)).c_str()));
    list.tokens.push_back(std::atoi(rows.Cell(row, tokenColumn)));
  }
  list.words.push_back(nullptr);
  return list;
}

// Built on first use (thread-safe): a run that compiles no script builds none.
const KeywordList& List(std::string_view group) {
  static const KeywordList statement = BuildList("statement");
  static const KeywordList declaration = BuildList("declaration");
  static const KeywordList loopType = BuildList("loop_type");
  if (group == "statement") return statement;
  if (group == "declaration") return declaration;
  return loopType;
}

}  // namespace

const ConstStr255Param* StatementWords() { return List("statement").words.data(); }
const std::int32_t* StatementWordTokens() { return List("statement").tokens.data(); }
const ConstStr255Param* DeclarationWords() { return List("declaration").words.data(); }
const std::int32_t* DeclarationWordTokens() { return List("declaration").tokens.data(); }
const ConstStr255Param* LoopTypeWords() { return List("loop_type").words.data(); }
const std::int32_t* LoopTypeWordTokens() { return List("loop_type").tokens.data(); }

void AddKeywordsToNameTable(CNameTable* table, const ConstStr255Param* words, const std::int32_t* tokens) {
  for (std::size_t i = 0; words[i]; ++i) table->Insert(NewIdentifier(words[i], kValueKeyword, tokens[i]));
}

const char* FindObjectFunction(std::int16_t table, ConstStr255Param method) {
  const TsvTable& rows = kObjectFunctionsTable;
  const std::size_t tableColumn = rows.Column("table");
  const std::size_t nameColumn = rows.Column("name");
  for (std::size_t row = 0; row < rows.rows; ++row) {
    if (std::atoi(rows.Cell(row, tableColumn)) != table) continue;
    const std::string_view name(reinterpret_cast<const char*>(method + 1), method[0]);
    if (StrCaseEqual(name, rows.Cell(row, nameColumn))) return rows.Cell(row, nameColumn);
  }
  return nullptr;
}
