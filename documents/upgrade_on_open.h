// Upgrade on open and ledger repair: brings a document written by an older version up to
// date in numbered step sets, notes the program version in the document, and makes sure a
// profit-and-loss account exists, rebuilding every ledger from the posted transactions
// when one had to be made. The open sequence calls these after the table objects exist.
#pragma once

#include <cstdint>
#include <string>

// Step sets: 18 for documents below version 26, 19 for documents below version 27.
constexpr std::int16_t kUpgradeStepsUTF8 = 18;
constexpr std::int16_t kUpgradeStepsTaxStamps = 19;

// The version text written into lastUsedAppVersion: the edition letter, "/", "9.2.3".
constexpr const char kProgramVersion[] = "9.2.3";
std::string AppVersionText();

// The version of documents that still need the tax-stamp step set.
constexpr std::int16_t kTaxStampRepairVersion = 26;

// Runs one step set; true when it ran. A conversion that fails logs why and raises
// Exception(0). A step set whose work cannot run here (the tax-stamp repair without its
// routine) logs it, answers false and holds the document's version below it.
bool UpgradeDocumentOnOpen(std::int16_t stepSet);
// The version the open document may be stamped with when it closes: the current one, or
// kTaxStampRepairVersion while its tax-stamp repair is pending. ClearPendingUpgrades
// forgets the hold (the document closed).
std::int16_t StampableDocumentVersion();
void ClearPendingUpgrades();
// Compares the program version with lastUsedAppVersion; when it differs, logs an 'aver'
// entry (activity log on) and runs MissingPLRepair; then stores it.
void NoteAppVersion();
// Makes a profit-and-loss account when none exists and rebuilds the ledgers, in one
// database transaction. A document whose ledgers cannot be rebuilt (unbalanced) keeps its
// data: the transaction is rolled back, "[ERROR] Missing PL - please call technical
// support" is logged and false returned; the process goes on.
bool MissingPLRepair();
// Adds the receivables and payables control accounts "ACCREC" and "ACCPAY" (a code in use
// moves its last character on) with their ledgers, and makes them every name's receivable
// and payable accounts: for documents that had none (edition level 2, converted documents
// of file version 2). False, names unchanged, when no free code was found (logged). A name
// that cannot be locked raises DieException "ReadWithLock failed to get write lock".
bool CreateControlAccounts();
// Rebuilds every ledger's period balances from the first period of the ledger window and
// re-posts the posted transactions from the following period on. False (ledgers untouched
// apart from detail periods) when the ledgers do not balance at that first period.
bool TryRepostAll();
// Adds amount to the current Ledger record's balance of period and every later period up
// to the current one, stopping at a new financial year for profit-and-loss types. Returns
// the first year-start period passed, or 9999.
std::int16_t PostLineSpecial(double amount, std::int16_t period);
// The net (debits less credits) of the posted detail lines of the current Ledger record's
// account-department code in period.
double PostedDetailTotal(std::int16_t period);

// ---- Services of other subsystems (installed by them; the defaults say what they do) ----

// Re-encodes every text field to UTF-8 and rebuilds the keys, writing problem codes to
// the log; false when it could not. Default: none installed, false.
using ConvertToUTF8Routine = bool (*)();
// Repairs tax-cycle stamps written by faulty older versions. Default: nothing to repair.
using FixBrokenTaxStampsRoutine = void (*)();
// Re-posts the posted transactions dated from period on into the ledgers. Default: the
// detail lines posted here through the ledger posting rules.
using RePostTransactionsRoutine = void (*)(std::int16_t fromPeriod);
void SetConvertToUTF8Routine(ConvertToUTF8Routine routine);
void SetFixBrokenTaxStampsRoutine(FixBrokenTaxStampsRoutine routine);
void SetRePostTransactionsRoutine(RePostTransactionsRoutine routine);
