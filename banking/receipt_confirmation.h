// CReceiveConf: the modal window "Create Receipts" (FORM 3584 "F_RECCONF") that the Debtor
// Receipts window opens when a batch is accepted. It asks for the bank account the cheques
// are deposited into, the period, an analysis code and, when the batch has them, the
// accounts for write-offs and prompt-payment discounts. An account must name exactly one
// ledger that is not a control account's; OK stays disabled until every account asked for
// does. OK completes the confirmation block and remembers the bank account and the two
// accounts in the document for next time; a "*"-rated account while the document accounts
// for tax is confirmed first. Cancel leaves the block as it was. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/framework/form.h"

struct PaymentPostingInfo;

constexpr std::int16_t kReceiptConfirmationForm = 3584;

class CReceiveConf : public CForm {
 public:
  bool Before(void* parameter) override;
  void After() override;
  bool ValidateField(std::int16_t item) override;
  void ItemHit(std::int16_t item) override;
  void AdjustControls() override;

 private:
  std::string AccountText(std::int16_t item);
  bool StarRatedRefused(std::int16_t item, const char* what);

  PaymentPostingInfo* mInfo = nullptr;
  std::vector<std::string> mBanks;
};

// Opens the window over the block; true when OK completed it.
bool RunReceiptConfirmation(PaymentPostingInfo& info);
