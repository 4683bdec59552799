// Accepting a coded bank statement: its lines become the document's receipts and payments.
// A line that repeats a transaction already in the document (the same reference and
// amount, with one line on the statement's bank account) is skipped, and with
// auto-reconcile that bank line is marked for the next reconciliation when it is still
// open. Every other line becomes an unposted receipt ("CR") or payment ("CP") on the bank
// account, flagged as made by a statement import, coded to the default income or expense
// account with its tax and "?" in Flag (not yet coded by the user); with auto-reconcile its
// bank line is marked too. The lines are checked first and nothing is created unless all
// pass; everything happens in one database transaction.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script/builtins/accounting_action_builtins.h"

// Transaction Flags bit of a transaction a statement import made.
constexpr std::uint32_t kTransactionFromStatement = 0x1000000;

struct StatementAcceptOptions {
  std::string bankAccount;     // the account the statement is for
  std::string incomeAccount;   // default account of money received
  std::string expenseAccount;  // default account of money paid
  bool autoReconcile = false;
};

struct StatementAcceptResult {
  // 0 when accepted; -1 when the bank account does not exist; n >= 1 when line n failed its
  // check (message says why) and nothing was created.
  std::int32_t failedLine = 0;
  std::string message;
  std::int32_t matched = 0;  // lines that repeat a transaction of the document
  std::int32_t marked = 0;   // bank lines marked for the next reconciliation
  std::int32_t created = 0;  // transactions written
};

StatementAcceptResult AcceptStatement(const std::vector<StatementLine>& lines, const StatementAcceptOptions& options);
