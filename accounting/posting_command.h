// PostSelectedTransactions: the one entry point through which every part of the program
// posts transactions.
#pragma once

#include <cstdint>

#include "accounting/progressive_posting.h"

class CSelection;

// Posting modes.
constexpr std::int32_t kPostSilently = 0;      // no pre-scan, script veto or confirmation
constexpr std::int32_t kPostInteractively = 1;  // pre-scan, script veto, refusals, confirmation
constexpr std::int32_t kPostScreened = -1;      // as interactive without the confirmation

// Posts the selection's transactions in slices; cancelSequence is the SequenceNumber of a
// receipt or payment being reversed, or -1. True when every transaction of the selection
// was posted by this call.
bool PostSelectedTransactions(CSelection& selection, std::int32_t mode, std::int32_t cancelSequence);

// The end of a posting run: the last posting time, the report of what was posted (over
// selection, narrowed to the posted ones; none when null), the skipped transactions'
// messages, the tables' change notices, and the run's messages shown.
void EndPostingRun(SPostingCounts& run, CSelection* selection);
// A helper script reports on the transactions each run posted.
bool PostedReportWanted();
