// CBillJobForm: the window "Bill Job" (FORM 16807 "F_BILLJOB"), modeless and one at a time,
// the controller over CJobBilling (books/job_billing.h). The user types a job code; the job's
// pending job sheet items (and those of the jobs of its project) are listed, all
// highlighted; the amount follows the highlighted items' charges until the user types
// another, when "Balance by" offers how the difference is invoiced. "Make Invoice…" makes
// the unposted sales invoice and runs it in the transaction window: accepted, the items are
// processed and linked to it and this window closes; cancelled, the invoice is deleted and
// the window stays. The income accounts and the itemise choices are remembered in the
// document. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "books/job_billing.h"
#include "dialogs/rec_list.h"
#include "ui/framework/form.h"

constexpr std::int16_t kBillJobForm = 16807;

class CBillJobForm : public CForm {
 public:
  enum Item : std::int16_t {
    C_SPECIAL = 1, E_JOB = 3, T_JOBNAME = 4, T_CLIENT = 5, L_LIST = 6, B_MAKE = 7, B_CANCEL = 8, E_CCACCT = 10,
    E_AMOUNT = 11, E_SLOP = 12, C_ITEMISE = 14, C_FINAL = 15, T_NOTQUOTED = 17, T_INVOICED = 19, T_SELECTED = 21,
    M_SLOPMETH = 22, T_QUOTED = 23, B_ENABLEJOB = 24, B_JOBDESC = 26, T_WARNING = 27, M_ITEMISE = 30
  };

  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  void Setup(void* parameter) override;
  bool ValidateField(std::int16_t item) override;
  void ItemHit(std::int16_t item) override;
  void AdjustControls() override;
  // Make Invoice… (the default button): the invoice made and shown; valid only when the
  // user accepted it, so that the window then closes.
  void After() override;
  void Dispose() override;

  // The job whose items are listed ("" while none is).
  const std::string& Job() const { return mJob; }
  CListPane* ListPane() const;
  // The total charge of the highlighted items (T_SELECTED).
  double Selected() const { return mSelected; }
  // The last invoice made (0 when none was); Complete and Undo have run on it by then.
  std::int32_t LastInvoice() const { return mLastInvoice; }
  // What Make Invoice… would bill now.
  JobBillRequest Request() const;

 private:
  // The job of E_JOB shown, its pending items listed and highlighted.
  void ShowJob(const std::string& code);
  void ClearJob();
  // The highlighted items' total, the amount following it when it was not typed.
  void HighlightChanged();
  void ShowBalanceChoice();
  void ItemiseChosen();
  void OpenJob();
  bool MakeInvoice();
  std::vector<std::int32_t> HighlightedSlots() const;

  FormRecordList mList;
  CJobBilling mBilling;
  std::string mJob;
  double mSelected = 0;
  std::int32_t mLastInvoice = 0;
  bool mBuilt = false;
};

// The Bill Job command: the open Bill Job window to the front, else a new one; null when
// none could open (no document, or no window system).
CBillJobForm* OpenBillJobWindow();
// The open Bill Job window, or null.
CBillJobForm* BillJobWindow();
