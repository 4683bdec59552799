// Transaction Info (FORM "F_GETINFO") without its window: a transaction's audit facts as the
// sheet shows them (sequence number, who entered and posted it and when, last change, security
// level, GST and aging cycles, what is paid and owing, the bank accounts its lines are
// reconciled against, the labels of its special flags) and its one setting, "Don't Show on
// Statement" (Flags 0x800). BankRecStatusText is the text of how a transaction's bank lines
// stand in the bank reconciliation; the payments history shows it too. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "records/transaction.h"

// How the bank lines of the transaction stand: for each line without a department on a bank
// account, the code and " holding account", " reconcile off", " not reconciled" or
// " statement page %d", each ended by a carriage return; at most 255 bytes.
std::string BankRecStatusText(std::uint32_t transactionSequence);

// The labels of the special flags set in Flags, in their order, joined by ", "; "" for none.
std::string TransactionFlagLabels(std::uint32_t flags);

class CGetInfo {
 public:
  // modal: opened over a modal window (the header items hidden, Close shown, and the check
  // box only kept, for the window it was opened from to take back).
  CGetInfo(std::uint32_t transactionSequence, bool modal);

  // The texts of the items, read at set-up.
  std::string ourRef = "<no reference number>";
  std::string description;
  std::string sequence;
  std::string gross;
  std::string entered;
  std::string modified;
  std::string timePosted = "<not posted>";
  std::string changedAfterPosting = "<not posted>";
  std::string bankRec = "<no bank account involved>";
  std::string gstCycle;
  std::string aging;
  std::string security;
  std::string flags = "<none>";
  std::string amountPaid = "<not an invoice>";
  std::string amountOwing = "<not an invoice>";
  std::string datePaid = "<not an invoice>";
  bool headerShown = true;        // items 15, 16, 17, 19
  bool closeShown = false;        // item 34
  bool invoicePartShown = false;  // items 24 to 32
  bool noStatementShown = false;  // C_NOSTMT
  bool noStatement = false;
  bool found = false;

  // The check box clicked to on: written at once under the transaction's lock (opened from a
  // list), or only kept in noStatement (modal). False, the box set back, when the transaction no longer
  // exists ("Transaction no longer exists") or another user holds it ("Transaction was
  // locked").
  bool NoStatementClicked(bool on);

 private:
  std::uint32_t mSequence;
  bool mModal;
};
