// Deleting a used account by merging it into another: the accounts it may merge into (the
// same System and Currency, itself left out), whether Merge is available for the code the
// user typed ("CODE" or "CODE-DEPT") with the reason when it is not, and the merge itself
// (the history, ledgers and references move through the code change entry, the sticky
// notes follow). The caller deletes the account afterwards. Main thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

// The codes of the accounts the account may merge into, sorted.
std::vector<std::string> EligibleMergeAccounts(const std::string& deleted);

// Why Merge is not available for the typed code: the first failing check's text ("" when
// Merge waits for a department without saying so); nothing when it is available.
std::optional<std::string> AccountMergeRefusal(const std::string& deleted, const std::string& typed);

// Merges the account into the typed code and moves its sticky notes to the target.
void MergeAccountInto(const std::string& deleted, const std::string& typed);
