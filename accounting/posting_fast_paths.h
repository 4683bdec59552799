// The switch of the posting's fast paths: a transaction posted before its write keeps only
// the fields the posting sets to give back (not its whole image), found once a layout; its
// lines are read as the caller holds them, where it hands them over, instead of lent the
// rows' bytes; its rows' item codes are read where they lie; a posting run takes the name
// and ledgers the transaction before found where a line names them again; a plain receipt
// or payment completed straight marks its two lines as the stock pass would, without
// walking the list; a transaction posted as written inside the caller's unit of work (an
// import's transaction for each it writes) opens no database transaction of its own; a
// slice carries what its transactions of earlier years move into the later years once, as
// it ends, looking up each account's P&L account once; an import hands out its references
// from one copy of the sequences (StReferenceBatch). With the switch off each is done the
// general way, so tests can run both ways and compare.
#pragma once

#include "foundation/path_switches.h"

// On unless the environment says BV_POSTING_FAST_PATHS=0 when the process starts or its
// state is reset.

// Sets the switch for the scope and puts the earlier setting back on the way out.
using StPostingFastPaths = StPathSwitch<&SFastPaths::posting>;
