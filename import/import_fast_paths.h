// The switch of the transaction import's fast path: the records its checks and worked-out
// fields find by code (accounts, names, departments, jobs, each account's currency, the
// control account of a currency) are found once in a pass and kept, instead of searched
// and loaded again for every transaction. With the switch off every lookup searches, so
// tests can run both ways and compare.
#pragma once

#include "foundation/path_switches.h"

// On unless the environment says BV_IMPORT_FAST_PATHS=0 when the process starts or its
// state is reset.

// Sets the switch for the scope and puts the earlier setting back on the way out.
using StImportFastPaths = StPathSwitch<&SFastPaths::import>;
