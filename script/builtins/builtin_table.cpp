// Registration of the built-in tables into name tables, and the parser's built-ins adder
// that this library installs before main runs.
#include "script/builtins/builtin_table.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "foundation/pstring.h"
#include "platform/startup_code.h"
#include "platform/tsv_table.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/builtin_named_constants.h"
#include "script/builtins/builtin_names.h"
#include "script/builtins/data/handler_templates_table.h"
#include "script/error_codes.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/parser.h"

using script_builtins_data::kHandlerTemplatesTable;

namespace {

// A record method bound to its loop identifier and record (neither owned). The loop
// identifier's name is kept too: the identifier may be replaced (and disposed) while the
// method lives on in its table, so the loop is found again by name.
class CObjectFunctionVariable : public CVariable {
 public:
  CIdentifier* mLoopIdentifier = nullptr;
  Str255 mLoopName = {0};
  CRecord* mRecord = nullptr;
};

void MakeCallable(CVariable* function, IntrinsicHandler handler) {
  function->mValue = MakeCalleeDescriptor(kValueFunction, function, handler);
  function->mFixed = true;
}

// The menu function in a headless run does nothing (its result stays as preset).
void HeadlessMenuStub(CParser*, IntrinsicArgs*, ScriptValue*) {}

bool RowsEnd(const IntrinsicRow& row) { return row.name == nullptr; }

std::size_t RowCount(const IntrinsicRow* rows) {
  std::size_t n = 0;
  while (!RowsEnd(rows[n])) ++n;
  return n;
}

// The handler of a general-table row by exact name; null when absent.
IntrinsicHandler GeneralHandler(const char* name) {
  for (const IntrinsicRow* row = gGeneralIntrinsics; !RowsEnd(*row); ++row)
    if (std::strcmp(row->name, name) == 0) return row->handler;
  return nullptr;
}

// The general table, sorted by its first user (once, whichever threads ask at once).
const IntrinsicRow* SortedGeneralIntrinsics() {
  static const IntrinsicRow* const rows = [] {
    SortIntrinsicTable(gGeneralIntrinsics);
    return gGeneralIntrinsics;
  }();
  return rows;
}

CVariable* NewRowVariable(const IntrinsicRow& row, IntrinsicHandler substitute) {
  Str255 name;
  CToPStr(row.name, name, 255);
  return NewVariable(name, substitute ? substitute : row.handler);
}

void AddRowsWithHandler(CNameTable* table, const IntrinsicRow* rows, IntrinsicHandler substitute) {
  for (const IntrinsicRow* row = rows; !RowsEnd(*row) && row->handler; ++row)
    table->Insert(NewRowVariable(*row, substitute));
}

}  // namespace

CVariable* NewVariable(ConstStr255Param name, IntrinsicHandler handler) {
  CVariable* function = NewIdentifier(name, kValueFunction);
  MakeCallable(function, handler);
  return function;
}

CVariable* NewObjectFunctionVariable(ConstStr255Param name, IntrinsicHandler handler,
                                     CIdentifier* loopIdentifier, CRecord* record) {
  auto* function = new CObjectFunctionVariable;
  function->SetName(name);
  MakeCallable(function, handler);
  function->mLoopIdentifier = loopIdentifier;
  if (loopIdentifier) std::memcpy(function->mLoopName, loopIdentifier->mName, std::size_t(loopIdentifier->mName[0]) + 1);
  function->mRecord = record;
  return function;
}

CIdentifier* ObjectFunctionLoopIdentifier(CIdentifier* identifier) {
  auto* method = dynamic_cast<CObjectFunctionVariable*>(identifier);
  return method ? method->mLoopIdentifier : nullptr;
}

const unsigned char* ObjectFunctionLoopName(CIdentifier* identifier) {
  auto* method = dynamic_cast<CObjectFunctionVariable*>(identifier);
  return method && method->mLoopName[0] != 0 ? method->mLoopName : nullptr;
}

CRecord* ObjectFunctionRecord(CIdentifier* identifier) {
  auto* method = dynamic_cast<CObjectFunctionVariable*>(identifier);
  return method ? method->mRecord : nullptr;
}

void SortIntrinsicTable(IntrinsicRow* rows) {
  // strcmp compares as unsigned bytes, and a proper prefix sorts first.
  std::sort(rows, rows + RowCount(rows),
            [](const IntrinsicRow& a, const IntrinsicRow& b) { return std::strcmp(a.name, b.name) < 0; });
}

void AddIntrinsicRows(CNameTable* table, const IntrinsicRow* rows) { AddRowsWithHandler(table, rows, nullptr); }

void AddBuiltinsWithFunctions(CNameTable* table) {
  // And, Or, Not, NULL and PATH_SEP come from the language's own list; the named constants
  // share no name with them, so the order of insertion changes nothing.
  AddBuiltinConstants(table);
  AddNamedConstantTables(table);
  AddIntrinsicRows(table, SortedGeneralIntrinsics());
}

CVariable* NewGeneralFunction(std::size_t row) { return NewRowVariable(SortedGeneralIntrinsics()[row], nullptr); }

BV_STARTUP_CODE void InstallBuiltinFunctions() { SetAddBuiltinsHook(&AddBuiltinsWithFunctions, &NewBuiltinNames); }

void RegisterIntrinsics(CNameTable* table, bool headless) {
  AddIntrinsicRows(table, gScriptTableIntrinsics);
  AddRowsWithHandler(table, gWindowIntrinsics, headless ? &HeadlessWindowFunctionStub : nullptr);
  AddRowsWithHandler(table, gMenuIntrinsics, headless ? &HeadlessMenuStub : nullptr);
  IntrinsicHandler sysLog = headless ? GeneralHandler("SysLog") : nullptr;
  AddRowsWithHandler(table, gProgressIntrinsics, sysLog);
}

void HeadlessWindowFunctionStub(CParser* parser, IntrinsicArgs*, ScriptValue*) {
  parser->SetError(kErrNotInCommandLine);
}

const char* GetHandlerTemplate(const char* name) {
  Str255 wanted;
  CToPStr(name, wanted, 255);
  // A name both an event handler and a built-in gets the handler's template.
  for (std::size_t row = 0; row < kHandlerTemplatesTable.rows; ++row)
    if (PStrMatchC(wanted, kHandlerTemplatesTable.Cell(row, 0)) == 0) return kHandlerTemplatesTable.Cell(row, 1);
  const IntrinsicRow* tables[] = {gGeneralIntrinsics, gScriptTableIntrinsics, gWindowIntrinsics, gMenuIntrinsics,
                                  gProgressIntrinsics};
  for (const IntrinsicRow* rows : tables) {
    for (const IntrinsicRow* row = rows; !RowsEnd(*row); ++row)
      if (PStrMatchC(wanted, row->name) == 0) return row->signature;
  }
  return nullptr;
}

std::vector<std::string> ExpressionFunctionList() {
  std::vector<std::string> list;
  for (const IntrinsicRow* row = SortedGeneralIntrinsics(); !RowsEnd(*row); ++row) {
    const char* text = row->signature;
    if (!text || !*text || *text == '_') continue;
    Str255 cut;
    CToPStr(text, cut, 255);
    list.push_back(PStrToString(cut));
  }
  for (const char* extra : {"(-", "ExpandDetail(exprText, searchFunctionText, rangeStart, rangeEnd)",
                            "ExpandList(listName, expressionText)", "SubTotal(ListName.colNameText)"})
    list.emplace_back(extra);
  return list;
}
