// CDuplicate: the modal window "Duplicate Multiple" (FORM 6618 "F_DUPLICATE") in which the
// user picks the debtors that get a copy of the highlighted sales invoice. The list holds
// the debtors (credit customers), in a document with several currencies only those in the
// invoice's currency; Find All shows them all again after the list was narrowed. Duplicate
// is enabled while debtors are highlighted and makes the copies through the engine
// (invoice_duplicates.h). Main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "records/owned_record.h"
#include "ui/framework/form.h"

class CRecList;
class CSelection;

constexpr std::int16_t kDuplicateMultipleForm = 6618;

// What the window is opened on and what it made.
struct DuplicateRequest {
  CSelection* invoices = nullptr;  // its first record is the invoice to copy
  std::vector<std::int32_t> made;  // the copies written
};

class CDuplicate : public CForm {
 public:
  // parameter: a DuplicateRequest.
  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void AdjustControls() override;
  void After() override;

  CRecList* Debtors() const { return mDebtors; }

 private:
  void ShowAllDebtors();
  DuplicateRequest* mRequest = nullptr;
  std::int32_t mInvoice = 0;
  std::string mCurrency;
  OwnedRecord mName;
  CRecList* mDebtors = nullptr;
};

// Runs the window on the first transaction of the selection; the copies' sequence numbers
// (none when cancelled).
std::vector<std::int32_t> RunDuplicateMultiple(CSelection& invoices);
