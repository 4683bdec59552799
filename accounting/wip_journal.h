// The work-in-progress journal of a period end: the cost of the job sheet entries still
// pending moves from their expense accounts into their jobs' WIP accounts, and a one-off
// recurring message reverses the journal on the next day. The Job WIP Journal window
// drives it.
#pragma once

#include <cstdint>

// Writes the journal of period (dated at its end) and the message that reverses it; the
// journal's SequenceNumber, 0 when no pending entry had both of its ledgers (nothing is
// written then). Entries whose expense or WIP ledger does not exist are left out. The
// journal is written unposted, as a recurring template of its own reversal. On a server
// document whose server is recent enough the server makes it on its copy (op 119, "per";
// the reply's "seq").
std::int32_t CreateWIPJournal(std::int16_t period);
