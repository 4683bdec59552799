// The switch of the expression search's fast path: a search expression of comparisons of the
// searched record's own fields with literals, joined by and, or and not, is answered from
// each packed record where it lies (packed_predicate.h), reading only the fields it names,
// instead of evaluating the expression over fields decoded into a record. A record the
// predicate cannot answer exactly goes the general way; with the switch off every record
// does, so tests and fuzz targets can run both and compare.
#pragma once

#include "foundation/path_switches.h"

// On unless the environment says BV_SEARCH_FAST_PATHS=0 when the process starts or its
// state is reset.

// Sets the switch for the scope and puts the earlier setting back on the way out.
using StSearchFastPaths = StPathSwitch<&SFastPaths::search>;
