#include "script/name_table_scope.h"

#include "foundation/process_state.h"
#include "script/name_table.h"
#include "script/parser.h"

namespace {

CNameTable* sCurrent = nullptr;
CNameTable* sGlobal = nullptr;  // what the parser's start-up made current
CNameTable* sFollower = nullptr;
// The tables belong to the parser and the script tables, which dispose them; a reset only
// forgets the follower, as its owner's shutdown does.
const ProcessStateReset kResetFollower([] { sFollower = nullptr; });

void MakeCurrent(CNameTable* table) {
  sCurrent = table;
  if (sFollower) sFollower->mParent = table;
}

}  // namespace

CNameTable* const& gNameTable = sCurrent;

void SetCurrentNameTable(CNameTable* table) {
  sGlobal = table;
  MakeCurrent(table);
}

CNameTable* GlobalNameTable() { return sGlobal; }

void SetNameTableFollower(CNameTable* follower) {
  sFollower = follower;
  if (follower) follower->mParent = sCurrent;
}

StNameTableScope::StNameTableScope(CNameTable* table) : mSaved(sCurrent) { MakeCurrent(table); }

StNameTableScope::~StNameTableScope() { MakeCurrent(mSaved); }
