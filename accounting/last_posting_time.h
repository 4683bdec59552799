// The posting counter: a number that changes whenever transactions are posted, so that a
// long report run can tell whether postings happened while it ran. The posting code
// touches it after every posting that posted something; report runs read it at their start
// and again at their end. A local document keeps it in memory; a server document would
// share it through the server, which this version does not connect to. Main thread.
#pragma once

#include <cstdint>

// The current value (0 until the first posting of the process).
std::int64_t GetLastPostingTime();
// Adds 1: called after every posting.
void TouchLastPostingTime();
