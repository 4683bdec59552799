// The display names of the 55 transaction kinds, by number.
#include "storage/transaction_kinds.h"

namespace {

const char* const kKindNames[kLastTransactionKind] = {
    "Open Document",                       // 1
    "Close Document",                      // 2
    "Add Record",                          // 3
    "Modify Record",                       // 4
    "Delete Record(s)",                    // 5
    "Import Information",                  // 6
    "Delete/Merge Accounts",               // 7
    "Delete/Merge Names",                  // 8
    "Save Bank Reconciliation",            // 9
    "Finalise Bank Reconciliation",        // 10
    "Process Creditor Payments",           // 11
    "Creditor Invoice: Mark for Payment",  // 12
    "",                                    // 13
    "Contra Invoices",                     // 14
    "Cancel Transaction",                  // 15
    "Write Off Invoice",                   // 16
    "Send Refund to Debtor",               // 17
    "Receive Refund from Creditor",        // 18
    "Open/Close/Purge Period",             // 19
    "Print Invoices",                      // 20
    "Age Balances",                        // 21
    "Process Debtor Receipts",             // 22
    "editRecords",                         // 23
    "Change Tax Codes",                    // 24
    "Post Transactions",                   // 25
    "Finalise GST",                        // 26
    "Change Tax Rates",                    // 27
    "Change Year Names",                   // 28
    "Change Preferences",                  // 29
    "Add Transaction",                     // 30
    "Modify Transaction",                  // 31
    "Delete Transaction(s)",               // 32
    "Set Colour",                          // 33
    "Tax Invoice Printed",                 // 34
    "Banking",                             // 35
    "Make Job Invoice",                    // 36
    "Electronic Payments",                 // 37
    "Process Orders",                      // 38
    "Priority Update",                     // 39
    "Work-in-Progress journal",            // 40
    "Add Product",                         // 41
    "Modify Product",                      // 42
    "Delete Product(s)",                   // 43
    "Change Password settings",            // 44
    "Modify Chart of Accounts",            // 45
    "Special operation",                   // 46
    "Complete Job billing",                // 47
    "Atomic search",                       // 48
    "Funds Transfer",                      // 49
    "Exchange Rate Change",                // 50
    "Cheque number update",                // 51
    "Address Book import",                 // 52
    "Stocktake processing",                // 53
    "Create filters",                      // 54
    "Build Product",                       // 55
};

}  // namespace

const char* TransactionKindName(int kind) { return IsTransactionKind(kind) ? kKindNames[kind - 1] : nullptr; }
