// Deleting a used name by merging it into another: the names it may merge into (of at
// least its customer and supplier types, Kind 1, the same Currency, itself left out),
// whether it has an outstanding overpayment (which neither delete nor merge may lose), and
// the merge itself: the target takes the name's aging amounts and sticky notes, and the
// transactions, jobs and items that name it are changed to the target's code. The names
// list deletes the name afterwards. Main thread, on the open document.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The codes of the names the name may merge into, sorted.
std::vector<std::string> EligibleMergeNames(const std::string& deleted);

// A Payments record holds an overpayment for the name (by its code or its SequenceNumber).
bool HasOutstandingOverpayment(const std::string& code);
bool NameHasOverpayment(std::uint32_t nameSequence);

// Merges the name into target: DCurrent, D30Plus, D60Plus, D90Plus (the debtor balance
// following) and CCurrent are added to the target's, read with a lock ("Priority Update");
// the notes move; the codes change through ConvertTransNames; a "MERN" log entry; Name and
// Transaction announced as changed. A lock another user holds throws DieException
// "ReadWithLock failed to get write lock". False (nothing changed) when either name is
// missing or both are the same.
bool MergeNameInto(const std::string& deleted, const std::string& target);
