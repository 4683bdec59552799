/*
 * Makes built-in identifiers on demand from a sorted index. A search by name finds the index
 * entry, whose source and row select the factory that builds the identifier; a request for the
 * rest walks the whole index and inserts what is left. Both ways share one set of marks, so an
 * entry is handed out at most once.
 */
#include "script/builtins/builtin_names.h"

#include <algorithm>
#include <vector>

#include "foundation/pstring.h"
#include "script/builtins/builtin_named_constants.h"
#include "script/builtins/builtin_table.h"
#include "script/global_variables.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/parser.h"

namespace {

ConstStr255Param NameOf(const BuiltinName& entry) { return kBuiltinNameText + entry.name; }

CIdentifier* MakeIdentifier(const BuiltinName& entry, Date1904 statementDate) {
  switch (entry.source) {
    case BuiltinSource::kConstant:
      return NewBuiltinConstant(entry.row);
    case BuiltinSource::kNamedConstant:
      return NewNamedConstant(false, entry.row);
    case BuiltinSource::kCurlConstant:
      return NewNamedConstant(true, entry.row);
    case BuiltinSource::kFunction:
      return NewGeneralFunction(entry.row);
    case BuiltinSource::kGlobal:
      // Rows count from 0 and NewGlobalVar's numbers from 1, so row 0 becomes 1.
      return NewGlobalVar(NameOf(entry), static_cast<std::int16_t>(entry.row + 1));
    case BuiltinSource::kStatementVariable:
      return NewStatementVariable(entry.row, statementDate);
  }
  return nullptr;
}

class CBuiltinNames : public CNameSource {
 public:
  explicit CBuiltinNames(Date1904 statementDate) : mStatementDate(statementDate), mGiven(kBuiltinNameCount) {}

  CIdentifier* Take(ConstStr255Param name) override {
    const BuiltinName* end = kBuiltinNames + kBuiltinNameCount;
    // The comparison has to agree with the order in which the index was sorted, or the binary
    // search misses names.
    const BuiltinName* found = std::lower_bound(
        kBuiltinNames, end, name, [](const BuiltinName& entry, ConstStr255Param sought) {
          return PStrCompare(NameOf(entry), sought) < 0;
        });
    // lower_bound gives the first entry not below the name, which may be a longer one: "Roun" can
    // land on "Round", so equality is tested too.
    if (found == end || PStrCompare(NameOf(*found), name) != 0) return nullptr;
    return Give(std::size_t(found - kBuiltinNames));
  }

  void GiveRest(CNameTable* table) override {
    for (std::size_t i = 0; i < kBuiltinNameCount; ++i)
      if (CIdentifier* made = Give(i)) table->Insert(made);
  }

 private:
  CIdentifier* Give(std::size_t index) {
    // A mark outlasts the identifier, so a built-in that was removed from the table does not come
    // back with GiveRest.
    if (mGiven[index]) return nullptr;
    mGiven[index] = true;
    return MakeIdentifier(kBuiltinNames[index], mStatementDate);
  }

  Date1904 mStatementDate;
  std::vector<bool> mGiven;
};

}  // namespace

CNameSource* NewBuiltinNames(Date1904 statementDate) { return new CBuiltinNames(statementDate); }
