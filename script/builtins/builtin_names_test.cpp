// The built-in names taken one at a time: every name the global table's fill inserts
// resolves to the identifier the fill makes, whatever order the names are asked in, and a
// user's names shadow, replace, move into or remove built-ins as in the filled table.
#include "script/builtins/builtin_names.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <typeinfo>

#include "foundation/pstring.h"
#include "script/builtins/builtin_table.h"
#include "script/global_variables.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/operand_node.h"
#include "script/parser.h"

namespace {

constexpr Date1904 kStatementDate = 3'900'000'000u;

// The global table both ways: filled as MakeParser's fill does, or taking its names from
// the index.
CNameTable* FilledTable() {
  auto* table = new CNameTable(nullptr, "filled");
  AddBuiltinsWithFunctions(table);
  InstallGlobalVariables(table, kStatementDate);
  return table;
}

CNameTable* IndexedTable() {
  auto* table = new CNameTable(nullptr, "indexed");
  table->TakeNamesFrom(NewBuiltinNames(kStatementDate));
  return table;
}

CIdentifier* Find(CNameTable* table, const std::string& text) {
  Str255 name;
  CToPStr(text.c_str(), name);
  return CNameTable::Lookup(table, name, kWholeChain);
}

// What a script can tell of an identifier: its name, class, marks and value.
std::string Described(CIdentifier* identifier) {
  if (!identifier) return "none";
  std::string shown = PStrToString(identifier->mName) + " " + typeid(*identifier).name() + " class " +
                      std::to_string(identifier->IdentifierClass()) + (identifier->mFixed ? " fixed" : "") +
                      (identifier->mBound ? " bound" : "") + " kind " + std::to_string(identifier->mValue.kind);
  const ScriptValue& value = identifier->mValue;
  if (value.kind == kValueFunction)
    shown += " routine " + std::to_string(reinterpret_cast<std::uintptr_t>(CalleeRoutine(value)));
  else if (value.IsText())
    shown += " text '" + std::string(value.Text()) + "'";
  else
    shown += " payload " + std::to_string(value.payload.bits);
  return shown;
}

TEST(BuiltinNamesTest, EveryNameResolvesToWhatTheFillMakesInAnyOrder) {
  CNameTable* filled = FilledTable();
  ASSERT_GT(filled->Count(), 500);
  ASSERT_EQ(std::size_t(filled->Count()), kBuiltinNameCount);

  // Asked one by one in the filled table's order, in reverse, and in another letter case.
  for (int pass = 0; pass < 3; ++pass) {
    CNameTable* indexed = IndexedTable();
    for (std::int32_t i = 1; i <= filled->Count(); ++i) {
      CIdentifier* expected = filled->IdentifierAt(pass == 1 ? filled->Count() + 1 - i : i);
      std::string name = PStrToString(expected->mName);
      if (pass == 2) {
        for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
      }
      CIdentifier* found = Find(indexed, name);
      EXPECT_EQ(Described(found), Described(expected)) << name;
      EXPECT_EQ(Find(indexed, name), found) << name << ": made once";
    }
    EXPECT_TRUE(indexed->FillPending()) << "searches alone never fill the whole table";
    indexed->DisposeAll();
  }

  // Read as a whole at once, and after a few names were taken: the filled table's order.
  for (const char* taken : {"", "Round", "omit_zero"}) {
    CNameTable* indexed = IndexedTable();
    if (*taken) {
      ASSERT_NE(Find(indexed, taken), nullptr);
    }
    ASSERT_EQ(indexed->Count(), filled->Count()) << taken;
    for (std::int32_t i = 1; i <= filled->Count(); ++i)
      EXPECT_EQ(Described(indexed->IdentifierAt(i)), Described(filled->IdentifierAt(i))) << taken << " " << i;
    EXPECT_FALSE(indexed->FillPending());
    indexed->DisposeAll();
  }

  CNameTable* indexed = IndexedTable();
  for (const char* missing : {"NoSuchBuiltin", "Roun", "Rounds", "", "zzzz"})
    EXPECT_EQ(Find(indexed, missing), nullptr) << missing;
  indexed->DisposeAll();
  filled->DisposeAll();
}

// One change a user's names make, done on a table of each kind.
struct Change {
  const char* what;
  void (*apply)(CNameTable* global, CNameTable* scope);
  const char* name;  // then looked up from the global table and from the scope
};

CVariable* UserNumber(const char* text, double number) {
  Str255 name;
  CToPStr(text, name);
  return NewIdentifier(name, kValueNumber, number);
}

const Change kChanges[] = {
    {"a local namesake shadows a function", [](CNameTable*, CNameTable* scope) { scope->Insert(UserNumber("round", 5)); },
     "Round"},
    {"a global namesake of a function is refused, after a name before it was found",
     [](CNameTable* global, CNameTable*) {
       Find(global, "Abs");
       global->Insert(UserNumber("ROUND", 5));
     },
     "Round"},
    {"a global namesake replaces a statement variable",
     [](CNameTable* global, CNameTable*) { global->Insert(UserNumber("omit_zero", 5)); }, "Omit_Zero"},
    {"a definition moves its value into the statement variable",
     [](CNameTable*, CNameTable* scope) { scope->Define(UserNumber("Include_Remit", 7)); }, "Include_Remit"},
    {"a definition's value lands in a named constant",
     [](CNameTable*, CNameTable* scope) { scope->Define(UserNumber("true", 9)); }, "true"},
    {"a removed built-in stays removed",
     [](CNameTable* global, CNameTable*) {
       CIdentifier* removed = Find(global, "Omit_Credit");
       global->Remove(removed);  // handed back to the caller, who disposes of it
       removed->Dispose();
       global->Count();
     },
     "Omit_Credit"},
    {"a new global name sorts among the built-ins",
     [](CNameTable* global, CNameTable*) { global->Insert(UserNumber("RoundMe", 3)); }, "RoundMe"},
};

TEST(BuiltinNamesTest, AUsersNamesChangeTheBuiltinsAsInTheFilledTable) {
  for (const Change& change : kChanges) {
    std::string seen[2];
    for (int way = 0; way < 2; ++way) {
      CNameTable* global = way == 0 ? FilledTable() : IndexedTable();
      auto* scope = new CNameTable(global, "scope");
      change.apply(global, scope);
      Str255 name;
      CToPStr(change.name, name);
      // In this order: the searches before whatever reads the whole table.
      seen[way] = Described(Find(global, change.name));
      seen[way] += " / " + Described(Find(scope, change.name));
      seen[way] += " / " + std::to_string(global->Count());
      seen[way] += " at " + std::to_string(global->IndexOf(name));
      scope->DisposeAll();
      global->DisposeAll();
    }
    EXPECT_EQ(seen[1], seen[0]) << change.what;
  }
}

}  // namespace
