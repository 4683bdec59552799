// CGetInfoForm: the window "Transaction Info" (FORM 19001 "F_GETINFO") over a transaction's
// audit facts (transaction_info.h). Opened from a list it stands on its own beside the list,
// and its "Don't Show on Statement" box writes the transaction at once; opened while a modal
// window runs it shows Close and only hands the box's state back. Main thread.
#pragma once

#include <cstdint>
#include <memory>

#include "dialogs/transaction_info.h"
#include "ui/framework/form.h"

constexpr std::int16_t kTransactionInfoForm = 19001;

// What the window that holds a transaction (the transaction window) asks Transaction Info
// for and takes back.
struct TransactionInfoRequest {
  std::uint32_t sequence = 0;
  bool noStatement = false;  // in: the holding window's state; out: the state the user left
};

class CGetInfoForm : public CForm {
 public:
  // held: the request of the window holding the transaction, which the box's state goes
  // back to; none when opened from a list.
  explicit CGetInfoForm(TransactionInfoRequest* held = nullptr) : mHeld(held) {}
  // parameter: the transaction's sequence number (std::uint32_t*).
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;

  const CGetInfo* Info() const { return mInfo.get(); }

 private:
  std::unique_ptr<CGetInfo> mInfo;
  TransactionInfoRequest* mHeld;
};

// Opens the window on the transaction: modeless, or modal while a modal window runs. The
// window, or null when the transaction is not there.
CGetInfoForm* OpenTransactionInfo(std::uint32_t transactionSequence);
// Runs the window modally for the window that holds the transaction; request.noStatement
// then holds the state the user left. True when accepted (closed by Close).
bool RunHeldTransactionInfo(TransactionInfoRequest& request);
