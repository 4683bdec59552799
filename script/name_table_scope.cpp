#include "script/name_table_scope.h"

#include "foundation/process_state.h"
#include "script/name_table.h"
#include "script/parser.h"

namespace {

CNameTable* sCurrent = nullptr;
CNameTable* sFollower = nullptr;
// The tables belong to the parser and the script tables, which dispose them; a reset only
// forgets the follower, as its owner's shutdown does.
const ProcessStateReset kResetFollower([] { sFollower = nullptr; });

}  // namespace

CNameTable* const& gNameTable = sCurrent;

void SetCurrentNameTable(CNameTable* table) {
  sCurrent = table;
  if (sFollower) sFollower->mParent = table;
}

void SetNameTableFollower(CNameTable* follower) {
  sFollower = follower;
  if (follower) follower->mParent = sCurrent;
}

StNameTableScope::StNameTableScope(CNameTable* table) : mSaved(sCurrent) { SetCurrentNameTable(table); }

StNameTableScope::~StNameTableScope() { SetCurrentNameTable(mSaved); }
