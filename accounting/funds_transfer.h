// The funds transfer: one posted payment ("CP") that debits the destination bank account and
// credits the source bank account, with the currency delta lines and the realised exchange
// gain or loss when a foreign currency is involved. The Funds Transfer window, the script
// built-in TransferFunds and the cancellation of a posted transfer call it.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/dates.h"
#include "records/data/tables/privilege_numbers.h"

// Transaction Flags bit of a funds transfer.
constexpr std::uint32_t kTransactionFundsTransfer = 0x10000;
// The Banking privilege.

// An account as a transfer reads it: found by its code, a bank account ("BK"), its
// Currency and Description.
struct TransferAccount {
  bool found = false;
  bool bank = false;
  std::string currency;
  std::string description;
};
TransferAccount ReadTransferAccount(const std::string& code);

// What a transfer is given. amount leaves the source account in its currency, received
// reaches the destination in its currency (read only when a foreign currency is involved).
struct FundsTransfer {
  std::string from;  // source bank account, credited
  std::string to;    // destination bank account, debited
  Date1904 date = 0;
  std::int16_t period = 0;
  std::string reference;  // OurRef, cut to 11 bytes
  std::string analysis;   // cut to 9 bytes
  std::string description;
  double amount = 0;
  double received = 0;
  std::uint32_t extraFlags = 0;  // ORed into Flags (2: a cancellation)
};

// Writes the transfer and its lines and posts them silently, all in one database
// transaction of kind 49 "Funds Transfer", then announces the Transaction table changed.
// The caller passes two bank accounts and an open, unlocked period. Returns the new
// transaction's SequenceNumber; 0 with "[FAIL] funds xfer failed" logged when a line could
// not be written or posting refused it: the transfer and its lines are then deleted again,
// so nothing of it stays (the process goes on).
std::uint32_t FundsTransferPayment(const FundsTransfer& transfer);
