// CWriteOffConf: the modal window "Write Off Invoices" (FORM 28041 "F_WRITEOFF") in which
// Write Off... asks for the credit notes' period, date, analysis, description and the
// write-off account of each side (debtors, creditors) its highlighted invoices hold. An
// account must name exactly one ledger that is not a control account's ("1000" and "1000-"
// both name the ledger "1000-"); WriteOff stays disabled until every side present has one.
// WriteOff fills the details and remembers both accounts for next time; a "*"-rated account
// while the document accounts for tax is refused with the window left open. Cancel leaves
// the details and the remembered accounts as they were. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "ui/framework/form.h"

struct WriteOffDetails;

constexpr std::int16_t kWriteOffForm = 28041;

class CWriteOffConf : public CForm {
 public:
  bool Before(void* parameter) override;
  void After() override;
  bool ValidateField(std::int16_t item) override;
  void ItemHit(std::int16_t item) override;
  void AdjustControls() override;

 private:
  std::string AccountText(std::int16_t item);
  bool Refused(std::int16_t item);

  WriteOffDetails* mDetails = nullptr;
};

// Opens the window over the details; true when WriteOff filled them. A run without windows
// leaves them as they are and answers true, so that the operation goes on with them.
bool RunWriteOffWindow(WriteOffDetails& details);

// Makes the window the confirmation of Write Off... (start-up).
void InstallWriteOffWindow();
