// CTransRateForm: the modal window "Currrency Rate" (FORM "F_TRANSRATE") over CSetTransRate:
// the system rate of the transaction's period beside the rate of the transaction itself,
// typed, or left to the system rate at posting time with the box checked. Main thread.
#pragma once

#include <cstdint>
#include <memory>

#include "dialogs/transaction_rate.h"
#include "ui/framework/form.h"

constexpr std::int16_t kTransactionRateForm = 15591;

class CTransRateForm : public CForm {
 public:
  enum Item : std::int16_t {
    T_CURRENT = 1, T_THIS = 2, E_NEWRATE = 3, T_OLDRATE = 4, T_NEW = 5, T_OLD = 6, B_OK = 7, B_CANCEL = 8,
    T_PROMPT = 9, C_SYS = 10
  };
  // parameter: the TransactionRateRecord.
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void AdjustControls() override;
  void After() override;

 private:
  std::unique_ptr<CSetTransRate> mRate;
};

// Opens the window on the record; true when OK left the chosen rate in it (0: the system's).
bool RunTransactionRate(TransactionRateRecord& record);
