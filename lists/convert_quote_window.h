// CConvertQuote: the modal window "Create Job" (FORM 6619 "F_CONVQUOTE") that Accept Quotes as
// Jobs in the Transactions window opens before the quotes are accepted (quote_jobs.h): the
// quotes go to one existing job, whose code the user types (only when one quote is chosen),
// or each makes a new job. OK is enabled while "Create new job" is on or a code is typed; the
// code must name a job (the job code check, which offers the jobs). Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "ui/framework/form.h"

constexpr std::int16_t kConvertQuoteForm = 6619;

struct ConvertQuoteRequest {
  std::int32_t quotes = 0;  // how many quotes are accepted
  std::string jobCode;      // out: the existing job, empty for new jobs
};

class CConvertQuote : public CForm {
 public:
  enum : std::int16_t { B_CANCEL = 1, B_OK = 2, E_CODE = 3, R_ADD = 4, R_NEW = 5 };
  // parameter: a ConvertQuoteRequest.
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void AdjustControls() override;
  bool ValidateField(std::int16_t item) override;
  void After() override;

 private:
  ConvertQuoteRequest* mRequest = nullptr;
};

// Runs the window; false when cancelled (or without windows).
bool RunConvertQuote(ConvertQuoteRequest& request);
