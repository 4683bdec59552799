// CTransExpOptForm: the modal window "Export Transactions" (FORM 11823 "F_EXPTRANSOPT") in
// which the user chooses the shape of a transactions export (transactions_export.h) before
// naming its file: a separate record for each detail line (with "Omit system lines"), the
// detail lines as repeating fields, or XML. "Omit system lines" is offered only with
// separate records. Export... in the Transactions window opens it. Main thread.
#pragma once

#include <cstdint>

#include "ui/framework/form.h"

constexpr std::int16_t kTransactionExportForm = 11823;

class CTransExpOptForm : public CForm {
 public:
  enum : std::int16_t { B_OK = 1, B_CANCEL = 2, R_SEP = 3, R_REPEATING = 5, C_SKIPSYSTEM = 8, R_XML = 10 };
  // parameter: the mode byte (TransactionExportMode), the first choice and the answer.
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void After() override;

 private:
  void OfferOmitSystemLines();
  std::uint8_t* mMode = nullptr;
};

// Runs the window from mode; false when cancelled (or without windows), else mode is the
// shape chosen.
bool RunTransactionExportOptions(std::uint8_t& mode);
