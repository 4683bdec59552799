// Placeholder until the posting command lands: posts nothing and claims success.
#include "accounting/posting_command.h"

bool PostSelectedTransactions(CSelection&, std::int32_t, std::int32_t) { return true; }
